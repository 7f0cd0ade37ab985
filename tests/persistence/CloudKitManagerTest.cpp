/*
 * Exercises cloud sync of game results end to end against a folder-backed cloud database. Saving a
 * result uploads it and writes its record name back, and a failed upload waits for the next push.
 * A fetch pages through the cloud by cursor, stores each new record once, prints its progress and
 * sets the sync date that limits the next fetch. Each test gets a fresh data directory, settings
 * and cloud folder from init, which installs that folder as the private cloud database and
 * captures console lines. An observer registered once counts records announced as found, and
 * settle drives pending work to completion before any check.
 */
#include "persistence/CloudKitManager.h"
#include "FilePermissions.h"
#include "HistoryCheck.h"
#include "TemporaryDataDirectory.h"
#include "TemporarySettings.h"
#include "model/VelkUserDefaults.h"
#include "persistence/CloudRecordGameResult.h"
#include "persistence/DataManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/CloudRecordFile.h"
#include "platform/Console.h"
#include "platform/Database.h"
#include "platform/DispatchQueue.h"
#include "platform/FolderCloudDatabase.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// The error that the fault hooks inject; tests then expect it after "Error saving record: " or
// "Error fetching new records: ".
const QString offline = QStringLiteral("The network is offline.");

// Pointer to the static settle of TemporaryDataDirectory, so tests can call it as settle() after
// each sync step and before checking its results.
constexpr auto settle = &TemporaryDataDirectory::settle;

// Builds a result with one tally, label with correct out of asked, and no learning day, which
// makes it a practice game; for example ("M3", 3, 4) is one question right three times in four.
GameResult practiceResult(const QString& label, int correct, int asked, TrainingMode mode = TrainingMode::intervals)
{
    return GameResult(CorrectFractions { { label, { correct, asked } } }, mode, std::nullopt);
}

}

class CloudKitManagerTest final : public QObject {
    Q_OBJECT

private:
    // Decides whether unreadableCloudFolderIsNoEmptyOne runs or is skipped, since that test needs
    // a permission change to take effect.
    bool permissionsApply_ = makeFilePermissionsApply();
    TemporarySettings settings_;
    // Replaced in each init; syncDateBelongsToTheDatabaseItFilled also replaces it partway through
    // to get an empty or restored database beside unchanged settings.
    std::unique_ptr<TemporaryDataDirectory> data_;
    std::unique_ptr<QTemporaryDir> cloudDir_;
    std::shared_ptr<FolderCloudDatabase> cloud_;
    // Lines caught by the console sink that init installs; tests compare them exactly, by
    // containment or by prefix.
    QStringList lines_;
    // Counts newCloudKitRecordFound notifications. It is reset in init, and each test compares it
    // with the number of records it expects to be announced.
    std::atomic<int> found_ { 0 };
    // Token of the observer added in initTestCase, which stays registered for the whole run.
    NotificationCenter::Token foundToken_ = 0;

    // A record that another machine uploaded.
    CloudRecord remoteRecord(CloudRecord record)
    {
        std::optional<CloudRecord> saved;
        cloud_->save(std::move(record),
            [&](std::optional<CloudRecord> result, std::optional<CloudError>) { saved = std::move(result); });
        // Waiting for the global tasks lets the save callback run, so saved is set before it is
        // read.
        DispatchQueue::waitForGlobalTasks();
        // Returns the record as the store kept it, with a record name and creation date that the
        // record from ckRecord lacks.
        return *saved;
    }

    // Puts a practice result straight into the cloud, bypassing DataManager, so the local database
    // does not hold it until a fetch stores it.
    CloudRecord remoteResult(const QString& label, int correct, int asked)
    {
        return remoteRecord(CloudRecordGameResult::ckRecord(practiceResult(label, correct, asked)));
    }

    // Record files are counted by their suffix, one file per record held in the cloud folder.
    [[nodiscard]] QStringList cloudFiles() const
    {
        return QDir(cloud_->folder()).entryList(QStringList { QStringLiteral("*.velkrecord") }, QDir::Files);
    }

    // DataManager returns results per training mode, so this joins the lists of every mode.
    [[nodiscard]] static QList<GameResult> storedResults()
    {
        QList<GameResult> all;
        for (const TrainingMode mode : TrainingMode::all())
            all.append(DataManager::shared().gameResults(mode));
        return all;
    }

    [[nodiscard]] int linesStartingWith(const QString& prefix) const
    {
        return static_cast<int>(
            std::count_if(lines_.begin(), lines_.end(), [&](const QString& line) { return line.startsWith(prefix); }));
    }

private slots:
    // Registered once for the run, so found_ is reset per test instead of re-adding the observer.
    void initTestCase()
    {
        foundToken_ = NotificationCenter::defaultCenter().addObserver(
            NotificationName::newCloudKitRecordFound, [this](const Notification&) { ++found_; });
    }

    void init()
    {
        data_ = std::make_unique<TemporaryDataDirectory>();
        settings_.reset();
        cloudDir_ = std::make_unique<QTemporaryDir>();
        // Each test gets an empty cloud folder inside a new temporary directory.
        cloud_ = std::make_shared<FolderCloudDatabase>(cloudDir_->filePath(QStringLiteral("cloud")));
        CloudDatabase::setPrivateCloudDatabase(cloud_);
        // Calling shared() constructs the manager if needed before the test saves or posts
        // anything.
        CloudKitManager::shared();
        lines_.clear();
        found_ = 0;
        // The sink goes in last, so every line printed during the test body is captured.
        Console::setSink([this](const QString& line) { lines_.append(line); });
    }

    void cleanup()
    {
        // Pending work is settled first so it finishes against this test's database and sink
        // before they are removed.
        settle();
        Console::setSink({});
        CloudDatabase::setPrivateCloudDatabase(nullptr);
        data_.reset();
    }

    void savedResultIsUploadedAndTakesItsRecordName()
    {
        GameResult result = practiceResult(QStringLiteral("M3"), 3, 4);
        QVERIFY(DataManager::shared().save(result));
        settle();
        QCOMPARE(cloudFiles().size(), 1);
        // The record name is the file name less its suffix, so "abc" plus the suffix gives "abc".
        const QString name = cloudFiles().first().chopped(FolderCloudDatabase::fileSuffix.size());
        // A successful upload prints exactly one line, naming the record.
        QCOMPARE(lines_,
            QStringList { QStringLiteral("Record ") + name + QStringLiteral(" saved to CloudKit successfully!") });
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].recordId, std::optional<QString>(name));
        QVERIFY(stored[0].serverCreationDate);
        QVERIFY(DataManager::shared().unsyncedResults().isEmpty());
        // Once the record name is written back, the row is no longer marked as uploading.
        QVERIFY(!CloudKitManager::shared().isUploading(Database::defaultPath(), *stored[0].rowId()));
    }

    void failedUploadPrintsAndIsRetriedByTheNextPush()
    {
        // Every cloud operation fails with the offline error, so the result is saved locally but
        // not uploaded.
        cloud_->setFaultHook([](CloudOperation) { return std::optional(CloudError { offline }); });
        GameResult result = practiceResult(QStringLiteral("M3"), 3, 4);
        DataManager::shared().save(result);
        settle();
        QCOMPARE(lines_, QStringList { QStringLiteral("Error saving record: ") + offline });
        QCOMPARE(DataManager::shared().unsyncedResults().size(), 1);
        QVERIFY(cloudFiles().isEmpty());

        // With the hook cleared, the next push reaches the cloud.
        cloud_->setFaultHook({});
        lines_.clear();
        CloudKitManager::shared().pushUnsyncedRecords();
        settle();
        QCOMPARE(lines_.first(), QStringLiteral("Pushing unsynced records..."));
        QCOMPARE(linesStartingWith(QStringLiteral("Record ")), 1);
        QCOMPARE(cloudFiles().size(), 1);
        QVERIFY(DataManager::shared().unsyncedResults().isEmpty());
    }

    void pushWhileUploadsAreInFlightUploadsEachResultOnce()
    {
        // All three uploads fail, leaving three unsynced results for the pushes below.
        cloud_->setFaultHook([](CloudOperation) { return std::optional(CloudError { offline }); });
        for (int i = 0; i < 3; ++i) {
            GameResult result = practiceResult(QStringLiteral("P%1").arg(i), i, 3);
            DataManager::shared().save(result);
        }
        settle();
        cloud_->setFaultHook({});

        // The record names are written back on the main queue, which does not run between the two pushes.
        CloudKitManager::shared().pushUnsyncedRecords();
        // Both pushes run before any record name is written back, yet three files must come out of
        // them, not six.
        CloudKitManager::shared().pushUnsyncedRecords();
        settle();
        QCOMPARE(cloudFiles().size(), 3);
        QVERIFY(DataManager::shared().unsyncedResults().isEmpty());

        // A third push, after the names are written back, finds nothing unsynced, so the count
        // stays at three.
        CloudKitManager::shared().pushUnsyncedRecords();
        settle();
        QCOMPARE(cloudFiles().size(), 3);
    }

    void fetchStoresEveryRecordThroughItsCursors_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pageSize");
        // Five records in pages of two need three pages; zero records leave only the start and
        // finish lines.
        QTest::newRow("five records, pages of two") << 5 << 2;
        QTest::newRow("one page") << 3 << 100;
        QTest::newRow("nothing to fetch") << 0 << 2;
    }

    void fetchStoresEveryRecordThroughItsCursors()
    {
        QFETCH(int, records);
        QFETCH(int, pageSize);
        cloud_->setPageSize(pageSize);
        // Dated ahead of this machine's clock, so that the records come in the order of their dates.
        qint64 clock = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
        // Each record the store saves advances the clock by one second, so record i is dated one
        // second after record i-1.
        cloud_->setClock([&] { return QDateTime::fromMSecsSinceEpoch(clock += 1000, Qt::UTC); });
        QStringList expected { QStringLiteral("Fetching new records...") };
        QStringList names;
        for (int i = 0; i < records; ++i) {
            const CloudRecord record = remoteResult(QStringLiteral("m%1").arg(i), 1, 2);
            names.append(record.recordName);
            expected.append(
                QStringLiteral("Found new record: ") + record.recordName + QStringLiteral(". Saving locally..."));
            // Each found-record line is followed by that record's creation date in the form
            // consoleDate prints.
            expected.append(CloudKitManager::consoleDate(*record.creationDate));
        }
        expected.append(QStringLiteral("Finished fetching new records!"));

        CloudKitManager::shared().fetchNewRecords();
        settle();
        QCOMPARE(lines_, expected);
        // One notification per stored record; zero records post none.
        QCOMPARE(found_.load(), records);
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), records);
        for (const GameResult& result : stored) {
            QVERIFY(result.recordId && names.contains(*result.recordId));
            QVERIFY(result.serverCreationDate);
        }
        // Fetched results carry their record names and are not uploaded back.
        QCOMPARE(cloudFiles().size(), records);
    }

    void syncDateIsWhenTheFetchBeganAndLimitsTheNextFetch()
    {
        // The first record is dated an hour before this machine's clock.
        qint64 clock = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
        cloud_->setClock([&] { return QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC); });
        remoteResult(QStringLiteral("old"), 1, 1);
        const QDateTime before = QDateTime::currentDateTime();
        CloudKitManager::shared().fetchNewRecords();
        const QDateTime after = QDateTime::currentDateTime();
        settle();
        const auto syncDate = DataManager::shared().cloudSyncDate();
        QVERIFY(syncDate);
        // The sync date lies between the moments taken around the fetch call, with a millisecond
        // of slack either way.
        QVERIFY(*syncDate >= before.addMSecs(-1) && *syncDate <= after.addMSecs(1));
        QCOMPARE(storedResults().size(), 1);

        // Delivered by the sync tool after the fetch, from a machine that saved it an hour earlier.
        const CloudRecord late = remoteResult(QStringLiteral("late"), 1, 1);
        QVERIFY(*late.creationDate < *syncDate);
        // The next record is dated one second after the sync date.
        clock = syncDate->toMSecsSinceEpoch() + 1000;
        const CloudRecord newer = remoteResult(QStringLiteral("afterSync"), 1, 1);
        lines_.clear();
        CloudKitManager::shared().fetchNewRecords();
        settle();
        // Both records are expected, the late one despite a creation date before the sync date, so
        // the second fetch must find records by more than their creation date alone.
        QCOMPARE(linesStartingWith(QStringLiteral("Found new record: ")), 2);
        for (const CloudRecord& record : { late, newer })
            QVERIFY(lines_.contains(
                QStringLiteral("Found new record: ") + record.recordName + QStringLiteral(". Saving locally...")));
        QCOMPARE(storedResults().size(), 3);
        bool lateKeepsItsDate = false;
        for (const GameResult& result : storedResults())
            lateKeepsItsDate |= result.recordId == late.recordName && result.serverCreationDate == late.creationDate;
        QVERIFY(lateKeepsItsDate);
    }

    void failedQueryLeavesNoSyncDateAndKeepsEarlierPages_data()
    {
        QTest::addColumn<int>("failingPage");
        QTest::newRow("first page fails") << 0;
        QTest::newRow("second page fails") << 1;
        QTest::newRow("third page fails") << 2;
    }

    void failedQueryLeavesNoSyncDateAndKeepsEarlierPages()
    {
        QFETCH(int, failingPage);
        for (int i = 0; i < 3; ++i)
            remoteResult(QStringLiteral("m%1").arg(i), 1, 2);
        // With pages of one record, failingPage k lets k pages through before the failure, so k
        // results are stored; for example 2 stores two.
        cloud_->setPageSize(1);
        std::atomic<int> page { 0 };
        cloud_->setFaultHook([&](CloudOperation operation) -> std::optional<CloudError> {
            // Only query operations count as pages; page is compared and then incremented, so the
            // zero-based page failingPage fails.
            if (operation == CloudOperation::query && page++ == failingPage)
                return CloudError { offline };
            return std::nullopt;
        });
        CloudKitManager::shared().fetchNewRecords();
        settle();
        QCOMPARE(lines_.last(), QStringLiteral("Error fetching new records: ") + offline);
        QCOMPARE(linesStartingWith(QStringLiteral("Finished")), 0);
        // No sync date is left, so the retry starts over from the beginning.
        QVERIFY(!DataManager::shared().cloudSyncDate());
        QCOMPARE(storedResults().size(), failingPage);

        cloud_->setFaultHook({});
        CloudKitManager::shared().fetchNewRecords();
        settle();
        QCOMPARE(lines_.last(), QStringLiteral("Finished fetching new records!"));
        // The retry stores all three without storing twice those from earlier pages.
        QCOMPARE(storedResults().size(), 3);
        QVERIFY(DataManager::shared().cloudSyncDate());
    }

    void unreadableCloudFolderIsNoEmptyOne()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        for (int i = 0; i < 3; ++i)
            remoteResult(QStringLiteral("m%1").arg(i), 1, 2);
        const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
        // A sync date one day back; every record saved above is later than it.
        DataManager::shared().setCloudSyncDate(earlier);
        const QFileDevice::Permissions readable = QFile::permissions(cloud_->folder());
        // Empty permissions make the cloud folder unreadable.
        QVERIFY(QFile::setPermissions(cloud_->folder(), QFileDevice::Permissions()));
        CloudKitManager::shared().fetchNewRecords();
        settle();
        // Permissions are restored before any check, because a failing QVERIFY returns at once and
        // would leave the folder unreadable for cleanup.
        QFile::setPermissions(cloud_->folder(), readable);
        QVERIFY(storedResults().isEmpty());
        // The next fetch must not start after the records it could not read.
        const auto syncDate = DataManager::shared().cloudSyncDate();
        // The sync date may be gone or unchanged, but must not pass the date the fetch began with.
        QVERIFY(!syncDate || *syncDate <= earlier);

        CloudKitManager::shared().fetchNewRecords();
        settle();
        // With the folder readable again, all three records are stored and announced.
        QCOMPARE(storedResults().size(), 3);
        QCOMPARE(found_.load(), 3);
    }

    void recordAlreadyHeldIsNotStoredOrCountedAgain()
    {
        GameResult own = practiceResult(QStringLiteral("P5"), 2, 4);
        DataManager::shared().save(own);
        settle();
        // The same label as this machine's own result, played as another game.
        remoteResult(QStringLiteral("P5"), 1, 1);

        for (int fetch = 0; fetch < 2; ++fetch) {
            // Clearing the sync date makes each fetch look at every record again, including this
            // machine's own upload.
            DataManager::shared().setCloudSyncDate(std::nullopt);
            CloudKitManager::shared().fetchNewRecords();
            settle();
        }
        QCOMPARE(storedResults().size(), 2);
        // Only the remote record counts as found, and only on the first fetch.
        QCOMPARE(found_.load(), 1);
        // Both results feed a single progress entry, since they share the label P5.
        const QList<QuestionProgress> progress = DataManager::shared().questionProgresses();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress[0].numQuestionsAsked, qint64(3));
        QCOMPARE(progress[0].numQuestionsCorrect, qint64(5));
    }

    void ownUploadFetchedBeforeItsNameIsWrittenBackIsNotStoredAgain()
    {
        GameResult own = practiceResult(QStringLiteral("M6"), 2, 3);
        QVERIFY(DataManager::shared().save(own));
        // The record is in the cloud, but its name waits on the main queue to be written back...
        DispatchQueue::waitForGlobalTasks();
        QCOMPARE(cloudFiles().size(), 1);
        // ...when a fetch finds it.
        CloudKitManager::shared().fetchNewRecords();
        DispatchQueue::waitForGlobalTasks();
        settle();
        settle();
        QCOMPARE(storedResults().size(), 1);
        QCOMPARE(found_.load(), 0);
        // Known by its name, it is neither announced nor read as a new result.
        QCOMPARE(linesStartingWith(QStringLiteral("Found new record: ")), 0);
        // The stored result holds as record id the name planned for it before upload, the same
        // name the fetch found in the cloud.
        QCOMPARE(storedResults()[0].recordId, storedResults()[0].plannedRecordId);
        const QList<QuestionProgress> progress = DataManager::shared().questionProgresses();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress[0].numQuestionsCorrect, qint64(3));
    }

    void recordFetchedDuringAnUploadIsStoredOnceItEnds()
    {
        // A remote record is in the cloud before this machine saves and uploads its own.
        remoteResult(QStringLiteral("m7"), 1, 1);
        GameResult own = practiceResult(QStringLiteral("M6"), 2, 3);
        QVERIFY(DataManager::shared().save(own));
        DispatchQueue::waitForGlobalTasks();
        // The fetch starts while the own upload's name is still waiting to be written back.
        CloudKitManager::shared().fetchNewRecords();
        DispatchQueue::waitForGlobalTasks();
        settle();
        settle();
        QCOMPARE(storedResults().size(), 2);
        // The remote record is stored and announced once the upload has ended; the own record is
        // neither.
        QCOMPARE(found_.load(), 1);
    }

    void malformedRecordsAreSkippedAndTheFetchGoesOn()
    {
        // Pages of two spread the six records over three pages, so skipping must go on past page
        // boundaries.
        cloud_->setPageSize(2);
        const CloudRecord first = remoteResult(QStringLiteral("A"), 1, 2);
        CloudRecord badMode = CloudRecordGameResult::ckRecord(practiceResult(QStringLiteral("B"), 1, 2));
        // Mode 7 is an integer that names no training mode.
        badMode.fields[QStringLiteral("trainingMode")] = qint64(7);
        const CloudRecord savedBadMode = remoteRecord(badMode);
        CloudRecord badText = CloudRecordGameResult::ckRecord(practiceResult(QStringLiteral("C"), 1, 2));
        // The last count is beyond 64 bits, so the text does not read as question results at all.
        badText.fields[QStringLiteral("questionResults")] = QStringLiteral("C 1 99999999999999999999");
        const CloudRecord savedBadText = remoteRecord(badText);
        CloudRecord noPercentage = CloudRecordGameResult::ckRecord(practiceResult(QStringLiteral("D"), 1, 2));
        // A record lacking its percentage field is skipped as well.
        noPercentage.fields.erase(QStringLiteral("overallPercentage"));
        remoteRecord(noPercentage);
        CloudRecord senseless = CloudRecordGameResult::ckRecord(practiceResult(QStringLiteral("F"), 1, 2));
        // A negative count of right answers reads as text but is no tally.
        senseless.fields[QStringLiteral("questionResults")] = QStringLiteral("F -5 2");
        const CloudRecord savedSenseless = remoteRecord(senseless);
        const CloudRecord last = remoteResult(QStringLiteral("E"), 2, 2);

        CloudKitManager::shared().fetchNewRecords();
        settle();
        // One skip line for each of the four bad records.
        QCOMPARE(linesStartingWith(QStringLiteral("Skipping malformed record ")), 4);
        QVERIFY(lines_.contains(QStringLiteral("Skipping malformed record ") + savedSenseless.recordName
            + QStringLiteral(": \"questionResults\" holds \"F -5 2\", which is no tally of a question")));
        QVERIFY(lines_.contains(QStringLiteral("Skipping malformed record ") + savedBadMode.recordName
            + QStringLiteral(": \"trainingMode\" 7 is no training mode")));
        QVERIFY(lines_.contains(QStringLiteral("Skipping malformed record ") + savedBadText.recordName
            + QStringLiteral(": \"questionResults\" is not a list of question results")));
        QCOMPARE(lines_.last(), QStringLiteral("Finished fetching new records!"));
        // Only the first and last records are stored and announced.
        QCOMPARE(found_.load(), 2);
        QStringList storedNames;
        for (const GameResult& result : storedResults())
            storedNames.append(*result.recordId);
        storedNames.sort();
        QStringList expected { first.recordName, last.recordName };
        expected.sort();
        QCOMPARE(storedNames, expected);
        for (const QuestionProgress& progress : DataManager::shared().questionProgresses())
            QVERIFY(progress.numQuestionsAsked >= 0 && progress.numQuestionsAsked <= progress.numQuestionsCorrect);
    }

    void syncDateAheadOfTheClockCountsAsNone_data()
    {
        QTest::addColumn<qint64>("aheadSeconds");
        // Both a large and a small lead of the clock must count as no sync date.
        QTest::newRow("a year fast") << qint64(365) * 24 * 3600;
        QTest::newRow("a minute fast") << qint64(60);
    }
    void syncDateAheadOfTheClockCountsAsNone()
    {
        QFETCH(qint64, aheadSeconds);
        // Synced once while the clock ran ahead; records arrived after the clock was put right.
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(aheadSeconds);
        // A sync date ahead of the clock counts as none, so records saved before it are still
        // fetched.
        DataManager::shared().setCloudSyncDate(ahead);
        for (int i = 0; i < 3; ++i)
            remoteResult(QStringLiteral("m%1").arg(i), 1, 2);
        const QDateTime before = QDateTime::currentDateTime();
        CloudKitManager::shared().fetchNewRecords();
        settle();
        QCOMPARE(storedResults().size(), 3);
        QCOMPARE(found_.load(), 3);
        const auto syncDate = DataManager::shared().cloudSyncDate();
        // The fetch leaves a sync date from the real clock, earlier than the one ahead.
        QVERIFY(syncDate && *syncDate >= before.addMSecs(-1) && *syncDate < ahead);

        // And the next record is fetched by the date this fetch left.
        remoteResult(QStringLiteral("next"), 2, 2);
        CloudKitManager::shared().fetchNewRecords();
        settle();
        QCOMPARE(storedResults().size(), 4);
    }

    void syncDateBelongsToTheDatabaseItFilled_data()
    {
        QTest::addColumn<bool>("olderCopyPutBack");
        QTest::newRow("a new database beside the settings of a machine in use") << false;
        QTest::newRow("an older copy of the database put back") << true;
    }
    void syncDateBelongsToTheDatabaseItFilled()
    {
        QFETCH(bool, olderCopyPutBack);
        const auto fetch = [] {
            CloudKitManager::shared().fetchNewRecords();
            settle();
        };
        remoteResult(QStringLiteral("m2"), 1, 2);
        fetch();
        // A copy of the data folder taken now, before the other machine's next games arrive.
        QTemporaryDir copy;
        // The pattern takes the database file together with any side files whose names start the
        // same way.
        for (const QString& file : QDir(data_->path()).entryList({ QStringLiteral("default.sqlite*") }, QDir::Files))
            QVERIFY(QFile::copy(QDir(data_->path()).filePath(file), copy.filePath(file)));
        remoteResult(QStringLiteral("M2"), 2, 3);
        remoteResult(QStringLiteral("P5"), 0, 1);
        // Two days later the machine syncs again: its sync date is now days after every arrival.
        const QDateTime later = QDateTime::currentDateTime().addDays(2);
        // The manager's clock reads two days ahead, so this fetch stores later as the sync date.
        CloudKitManager::shared().setClock([later] { return later; });
        fetch();
        QCOMPARE(storedResults().size(), 3);
        // The sync date is also kept in the settings, which survive the database being replaced
        // below.
        const std::optional<QDateTime> inSettings = VelkUserDefaults().lastCloudKitSyncDate();
        QVERIFY(inSettings && qAbs(inSettings->msecsTo(later)) <= 1);

        // A new empty database beside the same settings, whose sync date belongs to the database
        // that was replaced.
        data_ = std::make_unique<TemporaryDataDirectory>();
        if (olderCopyPutBack) {
            for (const QString& file : QDir(copy.path()).entryList(QDir::Files))
                QVERIFY(QFile::copy(copy.filePath(file), QDir(data_->path()).filePath(file)));
            // The restored copy holds only m2, which was fetched before the copy was taken.
            QCOMPARE(storedResults().size(), 1);
        }
        lines_.clear();
        fetch();
        // Each record once, counted once, and still so after a further fetch.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(storedResults().size(), 3);
            const QString fault = historyFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QCOMPARE(DataManager::shared().questionProgresses().size(), 3);
            QCOMPARE(DataManager::shared().cloudSyncDate(), std::optional(later));
            fetch();
        }
        // An empty database finds all three records; the restored copy finds the two it lacked.
        QCOMPARE(linesStartingWith(QStringLiteral("Found new record: ")), olderCopyPutBack ? 2 : 3);
        // Later tests get the real clock again.
        CloudKitManager::shared().setClock({});
    }

    void recordCompletedInPlaceLaterIsImported()
    {
        // As the program keeps it: the store remembers its listings in an index file across starts.
        const QString index = cloudDir_->filePath(QStringLiteral("index.json"));
        // The record's file under the name laptop-copy, in the cloud folder.
        const QString path
            = QDir(cloud_->folder()).filePath(QStringLiteral("laptop-copy") + FolderCloudDatabase::fileSuffix);
        CloudRecord record = CloudRecordGameResult::ckRecord(practiceResult(QStringLiteral("m7"), 1, 2));
        record.recordName = QStringLiteral("laptop-copy");
        record.creationDate = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC);
        const QByteArray contents = CloudRecordFile::encode(record);
        const qint64 arrived = QDateTime::currentMSecsSinceEpoch();
        // Written under its own name by a copy that writes in place, which stalls halfway.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first half of the bytes is written, so the file cannot be decoded yet.
        QCOMPARE(file.write(contents.left(contents.size() / 2)), contents.size() / 2);
        file.close();

        // Each start of the program a minute after the one before: its own store, its own clock.
        const auto start = [&](int minutes) {
            // Each start builds its own store over the same folder and index file, so anything one
            // start leaves for the next is kept in that index.
            auto store = std::make_shared<FolderCloudDatabase>(cloud_->folder(), index);
            const QDateTime moment = QDateTime::fromMSecsSinceEpoch(arrived + minutes * 60'000, Qt::UTC);
            store->setClock([moment] { return moment; });
            CloudDatabase::setPrivateCloudDatabase(store);
            // The manager's clock reads the same moment as the store's, in local time.
            CloudKitManager::shared().setClock([moment] { return moment.toLocalTime(); });
            CloudKitManager::shared().fetchNewRecords();
            settle();
        };
        start(1);
        // The half-written file yields no result.
        QVERIFY(storedResults().isEmpty());
        // The rest arrives in place, long after: the file's times move, the folder's do not.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The whole record is now written in place over the partial one.
        QCOMPARE(file.write(contents), contents.size());
        file.close();
        start(2);
        // Two more starts after completion must store and announce the record only once.
        start(3);
        CloudKitManager::shared().setClock({});
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().recordId, std::optional<QString>(QStringLiteral("laptop-copy")));
        QCOMPARE(found_.load(), 1);
    }

    void copyOfARecordUnderAnotherNameIsTheSameGame_data()
    {
        QTest::addColumn<bool>("ownGame");
        QTest::addColumn<bool>("heldBeforeTheCopy");
        // Copies of a fetched record and of an own upload, and a record fetched together with its
        // copy.
        QTest::newRow("copy of a record fetched before") << false << true;
        QTest::newRow("copy of this machine's own upload") << true << true;
        QTest::newRow("record and copy fetched together") << false << false;
    }
    void copyOfARecordUnderAnotherNameIsTheSameGame()
    {
        QFETCH(bool, ownGame);
        QFETCH(bool, heldBeforeTheCopy);
        QString name;
        if (ownGame) {
            GameResult own = practiceResult(QStringLiteral("P5"), 2, 4);
            QVERIFY(DataManager::shared().save(own));
            settle();
            // The record name written back after the upload.
            name = *storedResults().first().recordId;
        } else {
            name = remoteResult(QStringLiteral("P5"), 2, 4).recordName;
        }
        if (heldBeforeTheCopy) {
            CloudKitManager::shared().fetchNewRecords();
            settle();
        }
        // A sync tool's conflict copy, or a copy made by hand: the same bytes under another name.
        const QDir folder(cloud_->folder());
        // The copy has the same bytes as the original, saved under its name with "-laptop" added.
        QVERIFY(QFile::copy(folder.filePath(name + FolderCloudDatabase::fileSuffix),
            folder.filePath(name + QStringLiteral("-laptop") + FolderCloudDatabase::fileSuffix)));
        // An equal game played at another moment is another game.
        remoteResult(QStringLiteral("P5"), 2, 4);
        for (int fetch = 0; fetch < 2; ++fetch) {
            DataManager::shared().setCloudSyncDate(std::nullopt);
            CloudKitManager::shared().fetchNewRecords();
            settle();
        }
        // Two results: the original game and the equal one played later; the copy adds none.
        QCOMPARE(storedResults().size(), 2);
        // An own game is not announced when fetched, so only the later equal game counts;
        // otherwise the original counts too.
        QCOMPARE(found_.load(), ownGame ? 1 : 2);
        QVERIFY(lines_.contains(QStringLiteral("Record ") + name
            + QStringLiteral("-laptop holds a game stored already; it is not stored again.")));
        const QList<QuestionProgress> progress = DataManager::shared().questionProgresses();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress[0].numQuestionsAsked, qint64(4));
        QCOMPARE(progress[0].numQuestionsCorrect, qint64(8));
        // Nothing went back up: the copy's name is no new record of ours.
        QCOMPARE(cloudFiles().size(), 3);
        // Three files are in the cloud: the original, its copy and the later game.
        QVERIFY(DataManager::shared().unsyncedResults().isEmpty());
    }

    void activationPushesThenFetches()
    {
        // Becoming active pushes unsynced records first, then fetches new ones.
        NotificationCenter::defaultCenter().post(ApplicationNotification::didBecomeActive);
        settle();
        QCOMPARE(lines_.value(0), QStringLiteral("Pushing unsynced records..."));
        QCOMPARE(lines_.value(1), QStringLiteral("Fetching new records..."));
        QCOMPARE(lines_.last(), QStringLiteral("Finished fetching new records!"));
    }

    void consoleDateText_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // consoleDate prints UTC to the second with "+0000"; the 999 milliseconds are dropped.
        QTest::newRow("utc") << QDateTime(QDate(2024, 3, 20), QTime(7, 30, 5, 999), Qt::UTC)
                             << "2024-03-20 07:30:05 +0000";
        QTest::newRow("offset is turned to utc")
            << QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 2 * 3600) << "2023-12-31 23:00:00 +0000";
    }

    void consoleDateText()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(CloudKitManager::consoleDate(date), text);
    }
};

QTEST_GUILESS_MAIN(CloudKitManagerTest)
#include "CloudKitManagerTest.moc"
