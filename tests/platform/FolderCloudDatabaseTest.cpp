/*
 * Checks FolderCloudDatabase, a CloudDatabase that keeps each record as a ".velkrecord" file in
 * one folder. Saves and queries answer through callbacks. The helpers saveAndWait and runPage
 * collect those answers under a mutex and block on DispatchQueue::waitForGlobalTasks before
 * handing them back. init gives each test a new temporary folder and a store whose clock moves one
 * second on each call, so creation dates are known ahead. The tests cover naming and dating on
 * save, exact field values, paging by cursor, dated queries by arrival time, repeated and racing
 * saves, links, unreadable and foreign files, vanished folders, injected faults and valid record
 * names.
 */
#include "platform/FolderCloudDatabase.h"
#include "FilePermissions.h"
#include "platform/CloudRecordFile.h"
#include "platform/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>

namespace {

// What one save handed back, plus the thread its completion ran on.
struct Saved {
    std::optional<CloudRecord> record;
    std::optional<CloudError> error;
    QThread* thread = nullptr;
};

// Everything one query delivered. completions counts the calls to queryCompleted, so a test can
// demand exactly one.
struct Page {
    std::vector<CloudRecord> records;
    std::optional<CloudQueryCursor> cursor;
    std::optional<CloudError> error;
    int completions = 0;
};

// The callback writes into saved and mutex in this frame, so the wait for the global tasks must
// finish before saved is returned.
Saved saveAndWait(CloudDatabase& database, CloudRecord record)
{
    Saved saved;
    std::mutex mutex;
    database.save(std::move(record), [&](std::optional<CloudRecord> result, std::optional<CloudError> error) {
        std::lock_guard lock(mutex);
        saved = Saved { std::move(result), std::move(error), QThread::currentThread() };
    });
    DispatchQueue::waitForGlobalTasks();
    return saved;
}

// alsoOnRecord runs under the lock for each fetched record. folderVanishingMidFetchIsAnError uses
// it to delete the folder partway through a fetch.
Page runPage(CloudDatabase& database, std::variant<CloudQuery, CloudQueryCursor> start, int limit = 0,
    std::function<void(const CloudRecord&)> alsoOnRecord = {})
{
    Page page;
    std::mutex mutex;
    CloudQueryOperation operation;
    operation.start = std::move(start);
    operation.resultsLimit = limit;
    operation.recordFetched = [&](const CloudRecord& record) {
        std::lock_guard lock(mutex);
        page.records.push_back(record);
        if (alsoOnRecord)
            alsoOnRecord(record);
    };
    operation.queryCompleted = [&](std::optional<CloudQueryCursor> cursor, std::optional<CloudError> error) {
        std::lock_guard lock(mutex);
        page.cursor = std::move(cursor);
        page.error = std::move(error);
        ++page.completions;
    };
    database.add(std::move(operation));
    DispatchQueue::waitForGlobalTasks();
    return page;
}

// A GameResult with one field of each kind: an integer, a double and text.
CloudRecord gameRecord(qint64 mode)
{
    CloudRecord record;
    record.recordType = QStringLiteral("GameResult");
    record.fields[QStringLiteral("trainingMode")] = mode;
    record.fields[QStringLiteral("overallPercentage")] = 0.75;
    record.fields[QStringLiteral("questionResults")] = QStringLiteral("C 1 2");
    return record;
}

// Every GameResult, with no date bound.
const CloudQuery allGames { QStringLiteral("GameResult"), std::nullopt };

}

class FolderCloudDatabaseTest final : public QObject {
    Q_OBJECT

private:
    // Evaluated when the test object is built. Tests that lock files or folders skip when it is
    // false.
    bool permissionsApply_ = makeFilePermissionsApply();
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<FolderCloudDatabase> database_;
    qint64 clockMs_ = 0;

    QString folder() const { return dir_->filePath(QStringLiteral("cloud")); }

    // Without QDir::Hidden, hidden files such as half-done ".part" saves are not listed.
    QStringList recordFiles() const
    {
        return QDir(folder()).entryList(QStringList { QStringLiteral("*.velkrecord") }, QDir::Files);
    }

private slots:
    void init()
    {
        // Replacing the old QTemporaryDir deletes it, along with the previous test's records.
        dir_ = std::make_unique<QTemporaryDir>();
        database_ = std::make_shared<FolderCloudDatabase>(folder());
        clockMs_ = 1'700'000'000'000;
        // The increment happens before conversion, so the first date handed out is
        // 1'700'000'001'000, not the start value.
        database_->setClock([this] { return QDateTime::fromMSecsSinceEpoch(clockMs_ += 1000, Qt::UTC); });
    }

    void saveNamesAndDatesTheRecordAndWritesOneFileOffTheMainThread_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a name chosen by the caller is kept") << QStringLiteral("chosen-by-the-caller");
        QTest::newRow("without a name the store chooses one") << QString();
    }

    void saveNamesAndDatesTheRecordAndWritesOneFileOffTheMainThread()
    {
        QFETCH(QString, name);
        CloudRecord record = gameRecord(1);
        record.recordName = name;
        const Saved saved = saveAndWait(*database_, record);
        QVERIFY(!saved.error);
        QVERIFY(saved.record);
        // The completion ran on another thread, not on the thread that called save.
        QVERIFY(saved.thread != QThread::currentThread());
        if (!name.isEmpty())
            QCOMPARE(saved.record->recordName, name);
        // A chosen name is kept. A generated one must also be fit to be a file name.
        QVERIFY(CloudRecordFile::isValidRecordName(saved.record->recordName));
        // One clock call for this save, so the date is the first tick: 1'700'000'001'000.
        QCOMPARE(saved.record->creationDate, QDateTime::fromMSecsSinceEpoch(1'700'000'001'000, Qt::UTC));
        // Exactly one file, named after the record with the suffix added.
        QCOMPARE(recordFiles(), QStringList { saved.record->recordName + QStringLiteral(".velkrecord") });

        const Page page = runPage(*database_, allGames);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].recordName, saved.record->recordName);
        QCOMPARE(page.records[0].creationDate, saved.record->creationDate);
        QCOMPARE(page.records[0].fields, record.fields);
    }

    void fieldValuesKeepTheirKindAndEveryBit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("largest integer") << "i" << QVariant::fromValue(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest integer") << "i" << QVariant::fromValue(std::numeric_limits<qint64>::min());
        // 2.0 must come back as a double and not as an integer, since fields are compared by kind
        // as well as by value.
        QTest::newRow("integer-looking double") << "d" << QVariant::fromValue(2.0);
        // Widening 0.375f to double is exact, so the stored value must match bit for bit.
        QTest::newRow("float of a score") << "d" << QVariant::fromValue(static_cast<double>(0.375f));
        QTest::newRow("infinity") << "d" << QVariant::fromValue(std::numeric_limits<double>::infinity());
        QTest::newRow("text with quotes and a line break") << "s" << QVariant(QStringLiteral("a \"b\"\nc♯"));
        QTest::newRow("empty text") << "s" << QVariant(QString());
    }

    void fieldValuesKeepTheirKindAndEveryBit()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        CloudRecord record;
        record.recordType = QStringLiteral("T");
        // The name picks the kind: "i" for an integer, "d" for a double, anything else for text.
        // The QVariant only carries the value through the data table.
        if (name == QLatin1String("i"))
            record.fields[name] = value.toLongLong();
        else if (name == QLatin1String("d"))
            record.fields[name] = value.toDouble();
        else
            record.fields[name] = value.toString();
        QVERIFY(saveAndWait(*database_, record).record);
        const Page page = runPage(*database_, CloudQuery { QStringLiteral("T"), std::nullopt });
        QCOMPARE(page.records.size(), size_t(1));
        // Comparing the variants compares which kind each holds before the value, so an integer
        // read back as a double fails.
        QVERIFY(page.records[0].fields == record.fields);
    }

    void notANumberSurvivesTheFile()
    {
        CloudRecord record;
        record.recordType = QStringLiteral("T");
        // NaN never equals itself, so this test checks with isnan instead of comparing fields.
        record.fields[QStringLiteral("d")] = std::nan("");
        QVERIFY(saveAndWait(*database_, record).record);
        const Page page = runPage(*database_, CloudQuery { QStringLiteral("T"), std::nullopt });
        QCOMPARE(page.records.size(), size_t(1));
        QVERIFY(std::isnan(std::get<double>(page.records[0].fields.at(QStringLiteral("d")))));
    }

    void pagesChainByCursorInCreationOrder_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QList<int>>("pages");
        // Five records in pages of two: 2, 2, then 1 with no cursor after it.
        QTest::newRow("five by two") << 5 << 2 << QList<int> { 2, 2, 1 };
        // When the records divide evenly, the last full page carries no cursor, so no empty page
        // is fetched.
        QTest::newRow("four by two ends without an empty page") << 4 << 2 << QList<int> { 2, 2 };
        QTest::newRow("fewer than a page") << 3 << 100 << QList<int> { 3 };
        // An empty store still completes one page, with no records and no cursor.
        QTest::newRow("empty store") << 0 << 2 << QList<int> { 0 };
    }

    void pagesChainByCursorInCreationOrder()
    {
        QFETCH(int, records);
        QFETCH(int, pageSize);
        QFETCH(QList<int>, pages);
        // Dated ahead of this machine's clock, so that the dates and not the arrival give the order.
        database_->setClock([this] { return QDateTime::fromMSecsSinceEpoch(clockMs_ += 1000, Qt::UTC).addYears(100); });
        QStringList savedNames;
        for (int i = 0; i < records; ++i)
            savedNames.append(saveAndWait(*database_, gameRecord(i % 3)).record->recordName);
        // runPage passes a limit of 0 here, and the expected page sizes show that pages then
        // follow setPageSize.
        database_->setPageSize(pageSize);

        QStringList fetchedNames;
        QList<int> pageSizes;
        std::variant<CloudQuery, CloudQueryCursor> start = allGames;
        for (;;) {
            const Page page = runPage(*database_, start);
            // Each page completes exactly once, and chaining stops when it brings no cursor.
            QCOMPARE(page.completions, 1);
            QVERIFY(!page.error);
            pageSizes.append(static_cast<int>(page.records.size()));
            for (const CloudRecord& record : page.records)
                fetchedNames.append(record.recordName);
            if (!page.cursor)
                break;
            start = *page.cursor;
        }
        QCOMPARE(pageSizes, pages);
        QCOMPARE(fetchedNames, savedNames);
    }

    void pagesOfMixedDatesAndArrivalsHoldEveryRecordOnce_data()
    {
        QTest::addColumn<QList<qint64>>("hoursFromNow");
        // Seven records all dated one hour back. With equal dates, order falls back to arrival.
        QTest::newRow("one date in the past, ordered by arrival") << QList<qint64>(7, -1);
        QTest::newRow("one date ahead of this clock") << QList<qint64>(7, 1);
        QTest::newRow("dates behind and ahead") << QList<qint64> { -2, 3, -1, 1, -5, 2, 0 };
    }

    void pagesOfMixedDatesAndArrivalsHoldEveryRecordOnce()
    {
        QFETCH(QList<qint64>, hoursFromNow);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::set<QString> saved;
        for (const qint64 hours : hoursFromNow) {
            // Captures now and hours by value, so each closure keeps the date of its own save.
            database_->setClock([=] { return QDateTime::fromMSecsSinceEpoch(now + hours * 3'600'000, Qt::UTC); });
            saved.insert(saveAndWait(*database_, gameRecord(0)).record->recordName);
        }
        std::set<QString> fetched;
        int total = 0;
        std::variant<CloudQuery, CloudQueryCursor> start = allGames;
        for (;;) {
            // Pages of 3. total counts a record fetched twice, which the set alone would hide.
            const Page page = runPage(*database_, start, 3);
            for (const CloudRecord& record : page.records) {
                fetched.insert(record.recordName);
                ++total;
            }
            if (!page.cursor)
                break;
            start = *page.cursor;
        }
        // The count catches duplicates across pages and the set comparison catches missing
        // records.
        QCOMPARE(total, static_cast<int>(hoursFromNow.size()));
        QVERIFY(fetched == saved);
    }

    void datedQueryGoesByArrivalOnThisMachine_data()
    {
        QTest::addColumn<bool>("arrivesAfterTheDate");
        QTest::addColumn<int>("hoursFromTheDate");
        QTest::addColumn<bool>("returned");
        // Saved before the query's date and dated an hour before it, so it is neither new by
        // arrival nor by date.
        QTest::newRow("here before, dated before") << false << -1 << false;
        // Arrived before the query's date but dated an hour ahead of it, so its date brings it
        // back.
        QTest::newRow("here before, dated ahead by its clock") << false << 1 << true;
        // The query's date is 60 seconds before the save, so the record arrived after it and is
        // returned despite its earlier date.
        QTest::newRow("delivered late, dated before") << true << -1 << true;
        QTest::newRow("delivered after, dated after") << true << 1 << true;
    }

    void datedQueryGoesByArrivalOnThisMachine()
    {
        QFETCH(bool, arrivesAfterTheDate);
        QFETCH(int, hoursFromTheDate);
        QFETCH(bool, returned);
        // Dates far from the moment of the file operations, so that the test needs no waiting.
        const QDateTime date = QDateTime::currentDateTime().addSecs(arrivesAfterTheDate ? -60 : 0);
        database_->setClock([=] { return date.addSecs(hoursFromTheDate * 3600); });
        CloudRecord other;
        other.recordType = QStringLiteral("Other");
        // A record of another type is saved alongside. It must never appear, because the query
        // asks only for GameResult.
        QVERIFY(saveAndWait(*database_, other).record);
        const CloudRecord saved = *saveAndWait(*database_, gameRecord(1)).record;
        // A query dated after the arrival by more than the tolerance for coarse file times.
        const QDateTime after = arrivesAfterTheDate
            ? date
            : QDateTime::currentDateTime().addMSecs(FolderCloudDatabase::arrivalTolerance.count() + 1000);

        const Page page = runPage(*database_, CloudQuery { QStringLiteral("GameResult"), after });
        QVERIFY(!page.error);
        QCOMPARE(page.records.size(), size_t(returned ? 1 : 0));
        if (returned) {
            QCOMPARE(page.records[0].recordName, saved.recordName);
            QCOMPARE(page.records[0].creationDate, saved.creationDate);
        }
    }

    void recordThatArrivedAMomentBeforeTheDateIsReturned()
    {
        // The file's times come from the kernel's coarse clock, which may lag the clock that
        // dates the query by some milliseconds: a record written just after a fetch started
        // must still be returned by the next fetch.
        const CloudRecord saved = *saveAndWait(*database_, gameRecord(1)).record;
        const Page page
            = runPage(*database_, CloudQuery { QStringLiteral("GameResult"), QDateTime::currentDateTime() });
        QVERIFY(!page.error);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].recordName, saved.recordName);
    }

    void savingANameAgainHandsBackTheRecordSavedFirst()
    {
        CloudRecord record = gameRecord(1);
        record.recordName = QStringLiteral("one-result");
        // The first save of "one-result" fixes its date and its overallPercentage of 0.75.
        const CloudRecord first = *saveAndWait(*database_, record).record;
        record.fields[QStringLiteral("overallPercentage")] = 0.25;
        // Saving the name again with 0.25 hands back the first record: same date, same fields, and
        // still only one file.
        const Saved again = saveAndWait(*database_, record);
        QVERIFY(!again.error);
        QCOMPARE(again.record->creationDate, first.creationDate);
        QCOMPARE(again.record->fields, first.fields);
        QCOMPARE(recordFiles(), QStringList { QStringLiteral("one-result.velkrecord") });
    }

    void racingSavesOfOneNameMakeOneRecord()
    {
        CloudRecord record = gameRecord(2);
        record.recordName = QStringLiteral("raced");
        // Each save stands for another process uploading the same result at the same moment.
        std::mutex mutex;
        std::vector<CloudRecord> saved;
        int failures = 0;
        for (int i = 0; i < 16; ++i) {
            // Sixteen stores on one folder, each with its own clock a second apart. Their saves
            // would carry different dates, so agreeing on one date shows that a single write
            // decided the record.
            auto store = std::make_shared<FolderCloudDatabase>(folder());
            store->setClock([i] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 1000, Qt::UTC); });
            store->save(record, [&](std::optional<CloudRecord> result, std::optional<CloudError> error) {
                std::lock_guard lock(mutex);
                if (result)
                    saved.push_back(*result);
                failures += error ? 1 : 0;
            });
        }
        DispatchQueue::waitForGlobalTasks();
        QCOMPARE(failures, 0);
        QCOMPARE(saved.size(), size_t(16));
        for (const CloudRecord& each : saved)
            QCOMPARE(each.creationDate, saved.front().creationDate);
        // Hidden files are listed too, so a leftover temporary or part file from a losing save
        // would show up here.
        QCOMPARE(
            QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("raced.velkrecord") });
        const Page page = runPage(*database_, allGames);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].creationDate, saved.front().creationDate);
    }

    void linksAreNoRecords_data()
    {
        QTest::addColumn<bool>("targetInsideTheFolder");
        QTest::newRow("to a record file elsewhere") << false;
        QTest::newRow("to a record of the folder") << true;
    }

    void linksAreNoRecords()
    {
        QFETCH(bool, targetInsideTheFolder);
        const CloudRecord good = *saveAndWait(*database_, gameRecord(1)).record;
        CloudRecord elsewhere = gameRecord(0);
        // A valid record dated in the future, reachable only through the link.
        elsewhere.creationDate = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        // The link points either at a record file outside the folder or at a real record inside
        // it. Either way, "linked" must not be listed as a record.
        const QString target = targetInsideTheFolder
            ? QDir(folder()).filePath(good.recordName + FolderCloudDatabase::fileSuffix)
            : dir_->filePath(QStringLiteral("outside.velkrecord"));
        if (!targetInsideTheFolder) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(CloudRecordFile::encode(elsewhere));
        }
        QVERIFY(QFile::link(target, QDir(folder()).filePath(QStringLiteral("linked.velkrecord"))));

        const Page page = runPage(*database_, allGames);
        QVERIFY(!page.error);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].recordName, good.recordName);
    }

    void unreadableFolderFailsTheQuery()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        QVERIFY(saveAndWait(*database_, gameRecord(0)).record);
        // Removes every permission from the folder. They are restored before the checks, so a
        // failing check does not leave a folder the test cannot delete.
        QVERIFY(QFile::setPermissions(folder(), QFileDevice::Permissions()));
        const Page page = runPage(*database_, allGames);
        QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(page.error);
        QVERIFY2(page.error->localizedDescription.contains(QStringLiteral("cannot be read")),
            qPrintable(page.error->localizedDescription));
        QVERIFY(page.records.empty());
        QVERIFY(!page.cursor);
    }

    void unreadableRecordFailsTheQueryAfterTheOthers()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names.append(saveAndWait(*database_, gameRecord(i)).record->recordName);
        // The middle of three records is made unreadable. The other two still arrive, and the
        // error names the locked one.
        const QString locked = QDir(folder()).filePath(names[1] + FolderCloudDatabase::fileSuffix);
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        const Page page = runPage(*database_, allGames);
        QVERIFY(page.error);
        QVERIFY2(page.error->localizedDescription.contains(names[1]), qPrintable(page.error->localizedDescription));
        QCOMPARE(page.records.size(), size_t(2));

        // A record the caller holds already is never opened, so it cannot fail the query.
        CloudQueryOperation operation;
        std::optional<CloudError> error;
        int fetched = 0;
        operation.start = allGames;
        // The caller declines the locked record, so it is skipped without being opened. The query
        // then succeeds with the other two.
        operation.wantsRecord = [&](const QString& name) { return name != names[1]; };
        operation.recordFetched = [&](const CloudRecord&) { ++fetched; };
        operation.queryCompleted
            = [&](std::optional<CloudQueryCursor>, std::optional<CloudError> failure) { error = failure; };
        database_->add(std::move(operation));
        DispatchQueue::waitForGlobalTasks();
        // Restored before the checks, for the same reason as the folder above.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!error);
        QCOMPARE(fetched, 2);
    }

    void datedQueryOpensOnlyTheRecordsItReturns()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        // Here long before the date: unreadable, but never opened.
        database_->setClock([] { return QDateTime::currentDateTimeUtc().addDays(-2); });
        const CloudRecord old = *saveAndWait(*database_, gameRecord(0)).record;
        const QString oldFile = QDir(folder()).filePath(old.recordName + FolderCloudDatabase::fileSuffix);
        // With no permissions the file cannot be read, so a query that opened it would fail.
        QVERIFY(QFile::setPermissions(oldFile, QFileDevice::Permissions()));
        // Its status-change time is now: give the query a date after it.
        const QDateTime date
            = QDateTime::currentDateTime().addMSecs(FolderCloudDatabase::arrivalTolerance.count() + 1000);
        // The newer record is dated an hour after the query's date.
        database_->setClock([date] { return date.toUTC().addSecs(3600); });
        const CloudRecord newer = *saveAndWait(*database_, gameRecord(1)).record;
        // Only the newer record comes back and no error is raised, so the old locked file was
        // never opened.
        const Page page = runPage(*database_, CloudQuery { QStringLiteral("GameResult"), date });
        QFile::setPermissions(oldFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!page.error);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].recordName, newer.recordName);
    }

    void recordsTheCallerHoldsAreLeftOutOfThePages()
    {
        QStringList names;
        for (int i = 0; i < 5; ++i)
            names.append(saveAndWait(*database_, gameRecord(i % 3)).record->recordName);
        QStringList fetched;
        std::variant<CloudQuery, CloudQueryCursor> start = allGames;
        // One record per page. Ten pages bound the loop in case a cursor never runs out.
        for (int pages = 0; pages < 10; ++pages) {
            CloudQueryOperation operation;
            std::optional<CloudQueryCursor> next;
            operation.start = start;
            operation.resultsLimit = 1;
            // Records 0 and 3 are held already, so only records 1, 2 and 4 may be fetched.
            operation.wantsRecord = [&](const QString& name) { return name != names[0] && name != names[3]; };
            operation.recordFetched = [&](const CloudRecord& record) { fetched.append(record.recordName); };
            operation.queryCompleted
                = [&](std::optional<CloudQueryCursor> cursor, std::optional<CloudError>) { next = cursor; };
            database_->add(std::move(operation));
            DispatchQueue::waitForGlobalTasks();
            if (!next)
                break;
            start = *next;
        }
        // Records saved within one millisecond come in the order of their names, not of their saves.
        fetched.sort();
        QStringList expected { names[1], names[2], names[4] };
        expected.sort();
        QCOMPARE(fetched, expected);
    }

    void foreignAndHalfWrittenFilesAreSkipped_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contents");
        CloudRecord valid = gameRecord(2);
        valid.creationDate = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        const QByteArray whole = CloudRecordFile::encode(valid);
        // The first half of a valid encoding, as if a write had stopped partway.
        QTest::newRow("half written") << "half-written.velkrecord" << whole.left(whole.size() / 2);
        QTest::newRow("empty") << "empty.velkrecord" << QByteArray();
        QTest::newRow("binary") << "binary.velkrecord" << QByteArray("\x00\xff\x13garbage", 10);
        QTest::newRow("json of another program") << "other.velkrecord" << QByteArray(R"({"hello": "world"})");
        QTest::newRow("json array") << "array.velkrecord" << QByteArray("[1, 2, 3]");
        QByteArray noDate = whole;
        noDate.replace("\"creationDate\"", "\"createdSometime\"");
        QTest::newRow("without creation date") << "nodate.velkrecord" << noDate;
        QByteArray badDate = whole;
        // Replaces the date's quoted digits with "18e11", which is not an integer.
        badDate.replace("\"1800000000000\"", "\"18e11\"");
        QTest::newRow("date that is no integer") << "baddate.velkrecord" << badDate;
        QByteArray mistyped = whole;
        mistyped.replace("\"integer\"", "\"complex\"");
        QTest::newRow("unknown field kind") << "mistyped.velkrecord" << mistyped;
        QByteArray huge = whole;
        // Spaces inserted after the first byte push the file past CloudRecordFile::maximumSize
        // without changing its fields.
        huge.insert(1, QByteArray(CloudRecordFile::maximumSize, ' '));
        QTest::newRow("larger than any record") << "huge.velkrecord" << huge;
        // A temporary name of the kind left by an atomic write. It does not end in the suffix.
        QTest::newRow("temporary file of an atomic write") << "abc.velkrecord.Xy12Ab" << whole;
        // A hidden part file left by a save. Its contents are valid, but its name is not a record
        // file name.
        QTest::newRow("part written by a save") << ".abc.velkrecord.part-x1" << whole;
        QTest::newRow("name with a space") << "a b.velkrecord" << whole;
        QTest::newRow("name with a dot") << "a.b.velkrecord" << whole;
        // A name of 65 characters, one more than a record name may have, as
        // recordNamesThatMayBecomeFileNames shows.
        QTest::newRow("name too long") << QString(65, QLatin1Char('a')) + ".velkrecord" << whole;
        QTest::newRow("other suffix") << "notes.txt" << whole;
    }

    void foreignAndHalfWrittenFilesAreSkipped()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        const CloudRecord good = *saveAndWait(*database_, gameRecord(1)).record;
        QFile file(QDir(folder()).filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // A directory carrying the suffix must be skipped as well.
        QDir(folder()).mkdir(QStringLiteral("directory.velkrecord"));

        const Page page = runPage(*database_, allGames);
        QVERIFY(!page.error);
        QCOMPARE(page.records.size(), size_t(1));
        QCOMPARE(page.records[0].recordName, good.recordName);
        // Another program's file, or a save still under way: left where it is.
        QVERIFY(QFile::exists(file.fileName()));
    }

    void aFileCompletedLaterIsReadAgain()
    {
        CloudRecord valid = gameRecord(2);
        valid.creationDate = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        const QByteArray whole = CloudRecordFile::encode(valid);
        const QString path = QDir(folder()).filePath(QStringLiteral("late.velkrecord"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first 10 bytes. The first fetch finds no record here.
        file.write(whole.left(10));
        file.close();
        QCOMPARE(runPage(*database_, allGames).records.size(), size_t(0));
        // The same file written in full. The next fetch must read it again instead of remembering
        // the earlier failure.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        file.close();
        const Page page = runPage(*database_, allGames);
        QCOMPARE(page.records.size(), size_t(1));
        // The record name is the file name without its suffix.
        QCOMPARE(page.records[0].recordName, QStringLiteral("late"));
        QCOMPARE(page.records[0].creationDate, valid.creationDate);
    }

    void folderVanishingMidFetchIsAnError()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(saveAndWait(*database_, gameRecord(0)).record);
        const Page first
            = runPage(*database_, allGames, 1, [this](const CloudRecord&) { QDir(folder()).removeRecursively(); });
        QCOMPARE(first.records.size(), size_t(1));
        QVERIFY(!first.error);
        QVERIFY(first.cursor);
        // Continuing from that cursor finds the folder gone and fails with no records and no
        // cursor.
        const Page second = runPage(*database_, *first.cursor, 1);
        QVERIFY(second.error);
        QVERIFY(second.records.empty());
        QVERIFY(!second.cursor);
    }

    void queryOfAMissingFolderAndSaveIntoItFail()
    {
        QVERIFY(saveAndWait(*database_, gameRecord(0)).record);
        // A successful query first, so the failure below comes from the removal and not from a
        // folder that never existed.
        const Page beforeRemoval = runPage(*database_, allGames, 1);
        QVERIFY(!beforeRemoval.error);
        QVERIFY(QDir(folder()).removeRecursively());
        const Page page = runPage(*database_, allGames);
        QVERIFY(page.error);
        // The error names the folder in the platform's own path form.
        QVERIFY(page.error->localizedDescription.contains(QDir::toNativeSeparators(folder())));
        QVERIFY(page.records.empty());
        // A save into the removed folder fails too.
        const Saved saved = saveAndWait(*database_, gameRecord(0));
        QVERIFY(saved.error);
        QVERIFY(!saved.record);
    }

    void injectedFaultsFailTheRequest()
    {
        // The hook fails every request. Saves get "no account" and queries get "no network".
        database_->setFaultHook([](CloudOperation operation) -> std::optional<CloudError> {
            return CloudError { operation == CloudOperation::save ? QStringLiteral("no account")
                                                                  : QStringLiteral("no network") };
        });
        const Saved saved = saveAndWait(*database_, gameRecord(0));
        QCOMPARE(saved.error->localizedDescription, QStringLiteral("no account"));
        // The injected save fault left no file behind.
        QVERIFY(recordFiles().isEmpty());
        const Page page = runPage(*database_, allGames);
        QCOMPARE(page.error->localizedDescription, QStringLiteral("no network"));
    }

    void recordNamesThatMayBecomeFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e" << true;
        QTest::newRow("underscore") << "a_b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << ".." << false;
        QTest::newRow("path") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("non-ascii letter") << "é" << false;
        // Exactly 64 characters is the longest valid name. At 65 it is rejected.
        QTest::newRow("64 characters") << QString(64, QLatin1Char('x')) << true;
        QTest::newRow("65 characters") << QString(65, QLatin1Char('x')) << false;
    }

    void recordNamesThatMayBecomeFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(CloudRecordFile::isValidRecordName(name), valid);
        // Decoding takes the contents and the name, and accepts the name exactly when
        // isValidRecordName does.
        QCOMPARE(CloudRecordFile::decode(CloudRecordFile::encode(gameRecord(0)), name).has_value(), valid);
    }
};

QTEST_MAIN(FolderCloudDatabaseTest)
#include "FolderCloudDatabaseTest.moc"
