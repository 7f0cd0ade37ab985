/*
 * Tests the stored records. It covers a GameResult built from per-question tallies, the float
 * average of scores, the stable ordering of question results by score, and a creation date that
 * prefers the server date both before and after a save and reload through DataManager. It also
 * checks QuestionProgress's start-of-day date. Each test gets a fresh temporary data folder.
 */
#include "persistence/DataManager.h"
#include "persistence/GameResult.h"
#include "persistence/QuestionProgress.h"
#include "TemporaryDataDirectory.h"

#include <QTest>

#include <memory>

class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { data_ = std::make_unique<TemporaryDataDirectory>(); }
    void cleanup() { data_.reset(); }

    void resultFromTallies_data();
    void resultFromTallies();
    void averageScoreDividesEachEntryInFloat();
    void sortIsByScoreAndStable_data();
    void sortIsByScoreAndStable();
    void creationDate_data();
    void creationDate();
    void progressStartsAtStartOfDay();

private:
    std::unique_ptr<TemporaryDataDirectory> data_;
};

void RecordsTest::resultFromTallies_data()
{
    QTest::addColumn<CorrectFractions>("tallies");
    QTest::addColumn<QList<QuestionResult>>("expected");
    // The percentage is the mean of each question's first counter over its second: 3/4 and 0/2
    // average to 0.375.
    QTest::addColumn<float>("percentage");

    // The tally pair is (correct, asked): correct goes into numQuestionsAsked.
    QTest::newRow("C♯ 3 of 4, E 0 of 2 gives 0.375")
        << CorrectFractions { { QStringLiteral("C♯"), { 3, 4 } }, { QStringLiteral("E"), { 0, 2 } } }
        << QList<QuestionResult> { { QStringLiteral("C♯"), 3, 4 }, { QStringLiteral("E"), 0, 2 } } << 0.375f;
    // With no questions the mean has nothing to divide, and the result is 0.
    QTest::newRow("empty tallies score 0, not the default 1")
        << CorrectFractions {} << QList<QuestionResult> {} << 0.0f;
    QTest::newRow("one perfect question") << CorrectFractions { { QStringLiteral("P5"), { 5, 5 } } }
                                          << QList<QuestionResult> { { QStringLiteral("P5"), 5, 5 } } << 1.0f;
}

void RecordsTest::resultFromTallies()
{
    QFETCH(CorrectFractions, tallies);
    QFETCH(QList<QuestionResult>, expected);
    QFETCH(float, percentage);

    // Taken before construction so the creation date can be bracketed between this time and the
    // time after it.
    const QDateTime before = QDateTime::currentDateTime();
    // A new result has no learning day, no record id and no server date until it is synced.
    const GameResult result(tallies, TrainingMode::solvane, std::nullopt);

    QCOMPARE(result._questionResults, expected);
    QCOMPARE(result.overallPercentage, percentage);
    // The mode is kept as a raw integer, and solvane gives 0 here.
    QCOMPARE(result._trainingMode, 0);
    QVERIFY(!result._learningDayNumber.has_value());
    QVERIFY(!result.recordId.has_value());
    QVERIFY(!result.serverCreationDate.has_value());
    QVERIFY(result.localCreationDate >= before);
    QVERIFY(result.localCreationDate <= QDateTime::currentDateTime());
}

void RecordsTest::averageScoreDividesEachEntryInFloat()
{
    // 1, 1 and 0.5: each score divided by three and then summed in float gives 0.833333373; summing
    // first and dividing once gives 0.833333313, and so does any sum taken in double.
    const QList<QuestionResult> results { { QStringLiteral("a"), 1, 1 }, { QStringLiteral("b"), 2, 2 },
        { QStringLiteral("c"), 1, 2 } };
    const float average = GameResult::averageScore(results);
    QVERIFY2(average == 0.833333373f, qPrintable(QString::number(average, 'g', 9)));
    // Both alternative summing orders give a different float, so this check fails if averageScore
    // sums first or works in double.
    QVERIFY(average != (1.0f + 1.0f + 0.5f) / 3.0f);
    QVERIFY(average != static_cast<float>(2.5 / 3.0));
    // An empty list averages to 0.
    QCOMPARE(GameResult::averageScore({}), 0.0f);
}

void RecordsTest::sortIsByScoreAndStable_data()
{
    QTest::addColumn<QList<QuestionResult>>("input");
    QTest::addColumn<QStringList>("expected");
    // Scores are A 1/2 = 0.5, B 3/3 = 1 and C 2/4 = 0.5, so B comes first and A stays ahead of C
    // as in the input.
    QTest::newRow("0.5 A, 1.0 B, 0.5 C sorts to B, A, C") << QList<QuestionResult> {
        { QStringLiteral("A"), 1, 2 }, { QStringLiteral("B"), 3, 3 }, { QStringLiteral("C"), 2, 4 }
    } << QStringList { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C") };
    // Taking the second counter as the numerator would give 4/1 and 4/3 and put low first, so high
    // first shows that the first counter is divided by the second.
    QTest::newRow("the first counter is the correct one") << QList<QuestionResult> { { QStringLiteral("low"), 1, 4 },
        { QStringLiteral("high"), 3, 4 } } << QStringList { QStringLiteral("high"), QStringLiteral("low") };
    // All three score 0, so a stable sort keeps z, y, x.
    QTest::newRow("equal scores keep their order") << QList<QuestionResult> {
        { QStringLiteral("z"), 0, 1 }, { QStringLiteral("y"), 0, 5 }, { QStringLiteral("x"), 0, 2 }
    } << QStringList { QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x") };
}

void RecordsTest::sortIsByScoreAndStable()
{
    QFETCH(QList<QuestionResult>, input);
    QFETCH(QStringList, expected);
    // Sorts in place, highest score first.
    sortQuestionResultsByScore(input);
    QStringList labels;
    for (const QuestionResult& result : input)
        labels << result.questionDescription;
    QCOMPARE(labels, expected);
}

void RecordsTest::creationDate_data()
{
    QTest::addColumn<bool>("withServerDate");
    QTest::newRow("server date wins") << true;
    QTest::newRow("local date otherwise") << false;
}

void RecordsTest::creationDate()
{
    QFETCH(bool, withServerDate);
    GameResult result(CorrectFractions { { QStringLiteral("m3"), { 1, 1 } } }, TrainingMode::intervals, 2);
    const QDateTime local = result.localCreationDate;
    // The server date is three days before the local one so the two cannot be mistaken for each
    // other.
    const QDateTime server = local.addDays(-3);
    if (withServerDate) {
        // A record id is set together with the server date, as on a synced result.
        result.recordId = QStringLiteral("record-1");
        result.serverCreationDate = server;
    }
    const QDateTime expected = withServerDate ? server : local;
    QCOMPARE(result.creationDate(), expected);

    DataManager::shared().save(result);
    // Reads the saved row back through a thread-safe reference, so the stored copy must keep both
    // dates.
    const std::optional<GameResult> stored = DataManager::shared().resolve(result.threadSafeReference());
    QVERIFY(stored.has_value());
    QCOMPARE(stored->creationDate(), expected);
    QCOMPARE(stored->localCreationDate, local);
}

void RecordsTest::progressStartsAtStartOfDay()
{
    const QDateTime evening(QDate(2024, 3, 9), QTime(22, 45, 10));
    const QuestionProgress progress = QuestionProgress::make(QStringLiteral("B♭"), evening);
    QCOMPARE(progress.question, QStringLiteral("B♭"));
    // 22:45:10 on 9 March becomes midnight at the start of the same day.
    QCOMPARE(progress.date, QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    QCOMPARE(progress.numQuestionsAsked, 0);
    QCOMPARE(progress.numQuestionsCorrect, 0);
}

QTEST_GUILESS_MAIN(RecordsTest)
#include "RecordsTest.moc"
