/*
 * Tests the data manager against a fresh temporary data directory for each test. It covers saving
 * game results, the per-question progress and per-mode overall mastery derived from them in the
 * background, the notifications posted for those updates, uploads of locally made results and
 * cloud record names. Each test saves, calls TemporaryDataDirectory::settle so background updates
 * finish, and then reads back. init registers observers and a counting uploader, and cleanup
 * settles again before removing them and the directory. The process runs in a zone far from UTC so
 * that day boundaries taken in the wrong zone show up.
 */
#include "persistence/DataManager.h"
#include "TemporaryDataDirectory.h"
#include "model/LearningDataProvider.h"
#include "platform/CloudRecordFile.h"
#include "platform/NotificationCenter.h"

#include <QSet>
#include <QTest>

#include <ctime>

#include <memory>

namespace {

// Noon of a day counted from today; noon leaves twelve hours on either side, so the day it falls
// on is never in doubt.
QDateTime noon(int daysFromToday) { return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(12, 0)); }

// Builds a result and sets its local creation date, which defaults to now.
GameResult makeResult(TrainingMode mode, std::optional<qint64> day, const CorrectFractions& tallies,
    const QDateTime& created = QDateTime::currentDateTime())
{
    GameResult result(tallies, mode, day);
    result.localCreationDate = created;
    return result;
}

// A result whose overall percentage is exactly `correct` / 10.
GameResult scored(
    TrainingMode mode, std::optional<qint64> day, int correct, const QDateTime& created = QDateTime::currentDateTime())
{
    return makeResult(mode, day, CorrectFractions { { QStringLiteral("x"), { correct, 10 } } }, created);
}

}

class DataManagerTest : public QObject {
    Q_OBJECT

private slots:
    // Day boundaries follow the local zone; one far from UTC shows a day taken in the wrong zone.
    void initTestCase()
    {
        qputenv("TZ", "Pacific/Kiritimati");
        // tzset makes the C library reread TZ, so local time uses the new zone straight away.
        tzset();
    }
    void init();
    void cleanup();

    void practicePostsLabelsInScoreOrder();
    void curriculumPostsMasteryAfterLabels();
    void oneMasteryPerModeAndDay();
    void progressAddsUpPerLabelAndDay_data();
    void progressAddsUpPerLabelAndDay();
    void bestScore_data();
    void bestScore();
    void saveStartsUploadOnlyWithoutRecordName_data();
    void saveStartsUploadOnlyWithoutRecordName();
    void saveInsideOpenWriteJoinsIt_data();
    void saveInsideOpenWriteJoinsIt();
    void overallMasteryMatchesSameDayOnly();
    void masteryCountsResultsUpToItsDay();
    void masteryTakesBestOfEachDay();
    void fetchedRecordAlreadyStoredIsNotStoredAgain();
    void setRecordStoresNameAndDate();
    void progressUpdateCountsAResultOnce();
    void interruptedUpdateIsResumed();
    void resultsStoredBeforeRecordNamesWereChosenGetTheirsWhenOpened();

private:
    // Returns a copy of the notifications seen, as name and object-as-string pairs in posting
    // order.
    [[nodiscard]] QList<std::pair<QString, QString>> posted() const { return *posted_; }
    std::unique_ptr<TemporaryDataDirectory> data_;
    // Shared so that each observer lambda holds the list through its own pointer.
    std::shared_ptr<QList<std::pair<QString, QString>>> posted_;
    QList<NotificationCenter::Token> tokens_;
    // Counts calls to the uploader installed in init.
    int uploads_ = 0;
};

void DataManagerTest::init()
{
    data_ = std::make_unique<TemporaryDataDirectory>();
    posted_ = std::make_shared<QList<std::pair<QString, QString>>>();
    // Only these two notifications are recorded.
    for (const QString& name : { NotificationName::questionProgressUpdated, NotificationName::overallMasteryUpdated }) {
        tokens_ << NotificationCenter::defaultCenter().addObserver(
            name, [posted = posted_](const Notification& notification) {
                // Every observed notification must arrive on the application's main thread, even
                // though the updates run in the background.
                QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
                posted->append({ notification.name, notification.object.toString() });
            });
    }
    uploads_ = 0;
    // Counts uploads instead of sending them.
    DataManager::shared().setUploader([this](const GameResult&) { ++uploads_; });
}

void DataManagerTest::cleanup()
{
    // Settling first lets background updates finish before the uploader and observers are removed
    // and the directory is deleted.
    TemporaryDataDirectory::settle();
    DataManager::shared().setUploader({});
    for (auto token : tokens_)
        NotificationCenter::defaultCenter().removeObserver(token);
    tokens_.clear();
    data_.reset();
}

void DataManagerTest::practicePostsLabelsInScoreOrder()
{
    // The ratios are 1/2, 3/3 and 0/1, so the labels are expected in descending order of ratio: B
    // (1.0), then A (0.5), then C (0.0).
    GameResult result = makeResult(TrainingMode::solvane, std::nullopt,
        { { QStringLiteral("A"), { 1, 2 } }, { QStringLiteral("B"), { 3, 3 } }, { QStringLiteral("C"), { 0, 1 } } });
    DataManager::shared().save(result);
    // Nothing is posted until settle lets the background update run.
    QVERIFY(posted().isEmpty());
    TemporaryDataDirectory::settle();

    const QList<std::pair<QString, QString>> expected { { NotificationName::questionProgressUpdated, "B" },
        { NotificationName::questionProgressUpdated, "A" }, { NotificationName::questionProgressUpdated, "C" } };
    QCOMPARE(posted(), expected);
    // A result with no learning day yields no mastery.
    QVERIFY(DataManager::shared().overallMasteries(TrainingMode::solvane).isEmpty());
}

void DataManagerTest::curriculumPostsMasteryAfterLabels()
{
    // P5 at 2/2 is posted before m3 at 1/2. Because the result has a day, a mastery notification
    // with an empty object follows the labels.
    GameResult result = makeResult(
        TrainingMode::intervals, 1, { { QStringLiteral("m3"), { 1, 2 } }, { QStringLiteral("P5"), { 2, 2 } } });
    DataManager::shared().save(result);
    TemporaryDataDirectory::settle();

    const QList<std::pair<QString, QString>> expected { { NotificationName::questionProgressUpdated, "P5" },
        { NotificationName::questionProgressUpdated, "m3" }, { NotificationName::overallMasteryUpdated, "" } };
    QCOMPARE(posted(), expected);
}

void DataManagerTest::oneMasteryPerModeAndDay()
{
    // Day 2 is kept at index 1 of the day percentages.
    GameResult first = scored(TrainingMode::chords, 2, 4);
    DataManager::shared().save(first);
    TemporaryDataDirectory::settle();
    QCOMPARE(DataManager::shared().overallMasteries(TrainingMode::chords).size(), 1);

    // Same mode and day, so the existing mastery is updated to 0.7 rather than joined by a second
    // one. The other mode gets a mastery of its own.
    GameResult second = scored(TrainingMode::chords, 2, 7);
    DataManager::shared().save(second);
    GameResult otherMode = scored(TrainingMode::solvane, 2, 9);
    DataManager::shared().save(otherMode);
    TemporaryDataDirectory::settle();

    const QList<OverallMastery> masteries = DataManager::shared().overallMasteries(TrainingMode::chords);
    QCOMPARE(masteries.size(), 1);
    QCOMPARE(masteries.first()._dayPercentages.at(1), 0.7f);
    QCOMPARE(masteries.first().date, startOfDay(QDateTime::currentDateTime()));
    QCOMPARE(DataManager::shared().overallMasteries(TrainingMode::solvane).size(), 1);
    // One mastery notification is expected for each of the three saves that had a day.
    QCOMPARE(posted().count({ NotificationName::overallMasteryUpdated, "" }), 3);
}

void DataManagerTest::progressAddsUpPerLabelAndDay_data()
{
    // secondGameDay is the second result's server day, counted from today.
    QTest::addColumn<int>("secondGameDay");
    QTest::addColumn<int>("expectedRecords");
    QTest::newRow("same day adds up in one record") << 0 << 1;
    QTest::newRow("another day gives a record of its own") << -1 << 2;
}

void DataManagerTest::progressAddsUpPerLabelAndDay()
{
    QFETCH(int, secondGameDay);
    QFETCH(int, expectedRecords);

    GameResult first = makeResult(TrainingMode::solvane, std::nullopt, { { QStringLiteral("F♯"), { 2, 3 } } }, noon(0));
    // Stored today, but its cloud record was made on the other day: that day counts.
    GameResult second = makeResult(TrainingMode::solvane, std::nullopt, { { QStringLiteral("F♯"), { 1, 4 } } });
    second.recordId = QStringLiteral("from-another-machine");
    second.serverCreationDate = noon(secondGameDay);
    DataManager::shared().save(first);
    DataManager::shared().save(second);
    TemporaryDataDirectory::settle();

    const QList<QuestionProgress> progresses = DataManager::shared().questionProgresses();
    QCOMPARE(progresses.size(), expectedRecords);
    qint64 asked = 0;
    qint64 correct = 0;
    for (const QuestionProgress& progress : progresses) {
        QCOMPARE(progress.question, QStringLiteral("F♯"));
        asked += progress.numQuestionsAsked;
        correct += progress.numQuestionsCorrect;
    }
    // The totals add the first members (2 + 1 = 3) and the second members (3 + 4 = 7) of the two
    // tallies, whether they share one record or are split by day.
    QCOMPARE(asked, 3);
    QCOMPARE(correct, 7);
    QSet<QDateTime> days;
    for (const QuestionProgress& progress : progresses)
        days.insert(*progress.date);
    // Record days are stored as the start of the day; with secondGameDay 0 the set holds a single
    // entry.
    QCOMPARE(days, (QSet<QDateTime> { startOfDay(noon(0)), startOfDay(noon(secondGameDay)) }));
    // progress looks a question up in the given list and gives nothing for a question absent from
    // it.
    QVERIFY(DataManager::progress(QStringLiteral("F♯"), progresses).has_value());
    QVERIFY(!DataManager::progress(QStringLiteral("G"), progresses).has_value());
}

void DataManagerTest::bestScore_data()
{
    // Percentages, in tenths, of the intervals results for learning day 3.
    QTest::addColumn<QList<int>>("tenthsOfDay3");
    QTest::addColumn<int>("askedDay");
    QTest::addColumn<int>("upToDaysFromToday"); // 1 means no date
    QTest::addColumn<float>("expected"); // negative means none

    QTest::newRow("no result of the day") << QList<int> {} << 3 << 1 << -1.0f;
    QTest::newRow("best of 0.5 and 0.9") << QList<int> { 5, 9 } << 3 << 1 << 0.9f;
    QTest::newRow("another learning day does not count") << QList<int> { 5, 9 } << 4 << 1 << -1.0f;
    QTest::newRow("a date before all results leaves none") << QList<int> { 5, 9 } << 3 << -3 << -1.0f;
    QTest::newRow("up to the day before today: only the earlier result") << QList<int> { 5, 9 } << 3 << -1 << 0.5f;
    QTest::newRow("up to today counts today's result") << QList<int> { 5, 9 } << 3 << 0 << 0.9f;
}

void DataManagerTest::bestScore()
{
    QFETCH(QList<int>, tenthsOfDay3);
    QFETCH(int, askedDay);
    QFETCH(int, upToDaysFromToday);
    QFETCH(float, expected);

    // The first result was made two days ago, every later one today.
    for (qsizetype i = 0; i < tenthsOfDay3.size(); ++i) {
        // Index 0 is made at noon two days ago and the rest at noon today.
        GameResult result = scored(TrainingMode::intervals, 3, tenthsOfDay3.at(i), noon(i == 0 ? -2 : 0));
        DataManager::shared().save(result);
    }
    // A perfect score in another mode on the same day must not count.
    GameResult otherMode = scored(TrainingMode::chords, 3, 10);
    DataManager::shared().save(otherMode);

    // upTo is the start of the chosen day, yet the up-to-today row expects today's noon result to
    // count, so the limit takes in that whole day. With -1 only the result from two days ago
    // counts, and -3 is before both.
    const std::optional<QDateTime> upTo
        = upToDaysFromToday == 1 ? std::nullopt : std::optional(startOfDay(noon(upToDaysFromToday)));
    // There is no settle before this call, so bestScore must see results that save stored before
    // returning.
    const std::optional<float> best = DataManager::shared().bestScore(askedDay, TrainingMode::intervals, upTo);
    if (expected < 0) {
        QVERIFY(!best.has_value());
    } else {
        QVERIFY(best.has_value());
        QCOMPARE(*best, expected);
    }
}

void DataManagerTest::saveStartsUploadOnlyWithoutRecordName_data()
{
    QTest::addColumn<bool>("hasRecordName");
    QTest::addColumn<int>("expectedUploads");
    QTest::newRow("made here: one upload") << false << 1;
    QTest::newRow("from the cloud: none") << true << 0;
}

void DataManagerTest::saveStartsUploadOnlyWithoutRecordName()
{
    QFETCH(bool, hasRecordName);
    QFETCH(int, expectedUploads);
    // A result made here has no record id, so save uploads it at once and it stays unsynced.
    GameResult result = scored(TrainingMode::solvane, 1, 5);
    if (hasRecordName)
        result.recordId = QStringLiteral("cloud-7");
    QVERIFY(DataManager::shared().save(result));
    QCOMPARE(uploads_, expectedUploads);
    QCOMPARE(DataManager::shared().unsyncedResults().size(), hasRecordName ? 0 : 1);
}

void DataManagerTest::saveInsideOpenWriteJoinsIt_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed with the caller's write") << true;
    QTest::newRow("cancelled with the caller's write") << false;
}

void DataManagerTest::saveInsideOpenWriteJoinsIt()
{
    QFETCH(bool, commit);
    {
        // Scoped so this reference to the handle is dropped before settling.
        const std::shared_ptr<Database> handle = DataManager::database();
        handle->beginWrite();
        GameResult result = scored(TrainingMode::chords, 1, 6);
        // save returns true while the caller's write is still open on the same thread.
        QVERIFY(DataManager::shared().save(result));
        // The same thread's handle is the caller's, so the result is visible inside the write.
        QCOMPARE(DataManager::shared().gameResults(TrainingMode::chords).size(), 1);
        if (commit)
            handle->commitWrite();
        else
            handle->cancelWrite();
    }
    TemporaryDataDirectory::settle();
    QCOMPARE(DataManager::shared().gameResults(TrainingMode::chords).size(), commit ? 1 : 0);
    // In neither case did a background update run: there is no progress and no notification.
    QVERIFY(DataManager::shared().questionProgresses().isEmpty());
    QVERIFY(posted().isEmpty());
}

void DataManagerTest::overallMasteryMatchesSameDayOnly()
{
    GameResult result = scored(TrainingMode::solvane, 1, 8, noon(-1));
    DataManager::shared().save(result);
    TemporaryDataDirectory::settle();

    // Eleven hours either side of yesterday's noon gives 01:00 and 23:00 of that same day, so both
    // match. Today, two days ago and another mode do not match.
    QVERIFY(DataManager::shared().overallMastery(noon(-1).addSecs(-11 * 3600), TrainingMode::solvane).has_value());
    QVERIFY(DataManager::shared().overallMastery(noon(-1).addSecs(11 * 3600), TrainingMode::solvane).has_value());
    QVERIFY(!DataManager::shared().overallMastery(noon(0), TrainingMode::solvane).has_value());
    QVERIFY(!DataManager::shared().overallMastery(noon(-2), TrainingMode::solvane).has_value());
    QVERIFY(!DataManager::shared().overallMastery(noon(-1), TrainingMode::intervals).has_value());
}

void DataManagerTest::masteryCountsResultsUpToItsDay()
{
    GameResult yesterday = scored(TrainingMode::intervals, 3, 5, noon(-1));
    DataManager::shared().save(yesterday);
    // Settling between the saves lets yesterday's mastery be made before today's result exists.
    TemporaryDataDirectory::settle();
    GameResult today = scored(TrainingMode::intervals, 3, 9, noon(0));
    DataManager::shared().save(today);
    TemporaryDataDirectory::settle();

    const std::optional<OverallMastery> old = DataManager::shared().overallMastery(noon(-1), TrainingMode::intervals);
    const std::optional<OverallMastery> current
        = DataManager::shared().overallMastery(noon(0), TrainingMode::intervals);
    QVERIFY(old && current);
    // Day 3 is at index 2. Yesterday's mastery keeps 0.5, even though today's result scored 0.9.
    QCOMPARE(old->_dayPercentages.at(2), 0.5f);
    QCOMPARE(current->_dayPercentages.at(2), 0.9f);
}

void DataManagerTest::masteryTakesBestOfEachDay()
{
    for (int tenths : { 4, 8 }) {
        GameResult result = scored(TrainingMode::chords, 2, tenths);
        DataManager::shared().save(result);
    }
    TemporaryDataDirectory::settle();

    const std::optional<OverallMastery> mastery
        = DataManager::shared().overallMastery(QDateTime::currentDateTime(), TrainingMode::chords);
    QVERIFY(mastery.has_value());
    // There is one entry per learning day of the mode; day 1 has no result and stays 0.
    QCOMPARE(mastery->_dayPercentages.size(), LearningDataProvider::days(TrainingMode::chords).size());
    QCOMPARE(mastery->_dayPercentages.at(1), 0.8f);
    QCOMPARE(mastery->_dayPercentages.at(0), 0.0f);
    QCOMPARE(mastery->trainingMode(), TrainingMode::chords);

    // make builds an unstored mastery sized for the days of its mode.
    const OverallMastery made = OverallMastery::make(TrainingMode::solvane, noon(0));
    QCOMPARE(made._dayPercentages.size(), LearningDataProvider::days(TrainingMode::solvane).size());
    QVERIFY(!made.isStored());
}

void DataManagerTest::fetchedRecordAlreadyStoredIsNotStoredAgain()
{
    GameResult first = scored(TrainingMode::solvane, 1, 6);
    // The record id makes it look fetched, and the copy made next carries the same id.
    first.recordId = QStringLiteral("same-record");
    GameResult again = first;
    QVERIFY(DataManager::shared().save(first));
    // The copy is refused and is not marked stored.
    QVERIFY(!DataManager::shared().save(again));
    QVERIFY(!again.isStored());
    // The same object handed in twice is not stored twice either.
    QVERIFY(!DataManager::shared().save(first));
    TemporaryDataDirectory::settle();

    QCOMPARE(DataManager::shared().gameResults(TrainingMode::solvane).size(), 1);
    const QList<QuestionProgress> progresses = DataManager::shared().questionProgresses();
    QCOMPARE(progresses.size(), 1);
    // Progress counts the stored result once: the tally {6, 10} gives 6 and 10.
    QCOMPARE(progresses.first().numQuestionsAsked, 6);
    QCOMPARE(progresses.first().numQuestionsCorrect, 10);
}

void DataManagerTest::setRecordStoresNameAndDate()
{
    GameResult result = scored(TrainingMode::solvane, std::nullopt, 6);
    DataManager::shared().save(result);
    // It has no record id yet, so it is unsynced.
    QCOMPARE(DataManager::shared().unsyncedResults().size(), 1);

    const QDateTime server = noon(-4);
    // Setting a record name and a server date takes it off the unsynced list.
    DataManager::shared().setRecord(result, QStringLiteral("rec-1"), server);
    QVERIFY(DataManager::shared().unsyncedResults().isEmpty());
    const std::optional<GameResult> stored = DataManager::shared().resolve(result.threadSafeReference());
    QCOMPARE(stored->recordId, std::optional<QString>(QStringLiteral("rec-1")));
    QCOMPARE(stored->serverCreationDate, std::optional<QDateTime>(server));

    // Clearing both puts it back on the list and removes the date.
    DataManager::shared().setRecord(result, std::nullopt, std::nullopt);
    QCOMPARE(DataManager::shared().unsyncedResults().size(), 1);
    QVERIFY(!DataManager::shared().resolve(result.threadSafeReference())->serverCreationDate.has_value());
}

void DataManagerTest::progressUpdateCountsAResultOnce()
{
    GameResult result = scored(TrainingMode::solvane, 1, 3);
    DataManager::shared().save(result);
    TemporaryDataDirectory::settle();
    // Drops the notifications from the first update, so only those of the repeats are checked.
    posted_->clear();

    // This result was already counted, so updating it again adds nothing.
    DataManager::shared().updateProgressInBackground(result.threadSafeReference());
    // This test stores only one result, so a row id 100 past it names no result and the call is
    // ignored.
    DataManager::shared().updateProgressInBackground(ThreadSafeReference<GameResult>(*result.rowId() + 100));
    TemporaryDataDirectory::settle();

    const QList<QuestionProgress> progresses = DataManager::shared().questionProgresses();
    QCOMPARE(progresses.size(), 1);
    QCOMPARE(progresses.first().numQuestionsAsked, 3);
    // Neither call posts anything.
    QVERIFY(posted().isEmpty());
}

void DataManagerTest::interruptedUpdateIsResumed()
{
    {
        const std::shared_ptr<Database> handle = DataManager::database();
        // Saving inside the database's write leaves the progress update undone, as if it had been
        // interrupted.
        handle->write([] {
            GameResult result = scored(TrainingMode::intervals, 2, 7);
            DataManager::shared().save(result);
        });
    }
    TemporaryDataDirectory::settle();
    QVERIFY(DataManager::shared().questionProgresses().isEmpty());

    // Picks up results whose progress was not yet counted and runs their updates.
    DataManager::shared().resumeInterruptedUpdates();
    TemporaryDataDirectory::settle();
    QCOMPARE(DataManager::shared().questionProgresses().size(), 1);
    QCOMPARE(DataManager::shared().overallMasteries(TrainingMode::intervals).size(), 1);
    QCOMPARE(posted().last(), std::make_pair(NotificationName::overallMasteryUpdated, QString()));
}

void DataManagerTest::resultsStoredBeforeRecordNamesWereChosenGetTheirsWhenOpened()
{
    // The file as an earlier version left it: no record names chosen ahead of the upload.
    {
        // Schema version 1, with a progressCounted flag that defaults to 1, and three rows, two of
        // them without a record id.
        const DatabaseSchema earlier {
            1,
            {
                "CREATE TABLE GameResult (id INTEGER PRIMARY KEY, learningDayNumber INTEGER,"
                " trainingMode INTEGER NOT NULL, overallPercentage REAL NOT NULL, recordId TEXT,"
                " serverCreationDate INTEGER, localCreationDate INTEGER NOT NULL,"
                " progressCounted INTEGER NOT NULL DEFAULT 1)",
                "INSERT INTO GameResult (trainingMode, overallPercentage, recordId, localCreationDate)"
                " VALUES (1, 0.5, NULL, 0), (2, 0.25, 'uploaded-before', 0), (0, 1.0, NULL, 0)",
            },
            {},
        };
        const QString path = data_->path() + QStringLiteral("/earlier.sqlite");
        // Everything in the main file before it moves to where the program looks for it.
        Database::open(path, earlier)->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        QVERIFY(QFile::rename(path, Database::defaultPath()));
    }
    // Only the two rows without a record id are unsynced, and each must have been given a valid
    // planned record name.
    const QList<GameResult> unsynced = DataManager::shared().unsyncedResults();
    QCOMPARE(unsynced.size(), 2);
    QSet<QString> names;
    for (const GameResult& result : unsynced) {
        QVERIFY(result.plannedRecordId);
        QVERIFY(CloudRecordFile::isValidRecordName(*result.plannedRecordId));
        names.insert(*result.plannedRecordId);
    }
    // The two planned names differ from each other.
    QCOMPARE(names.size(), 2);
    // recordNames holds both planned names plus the one that was already uploaded.
    QCOMPARE(DataManager::shared().recordNames(), names + QSet<QString> { QStringLiteral("uploaded-before") });
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(DataManagerTest)
#include "DataManagerTest.moc"
