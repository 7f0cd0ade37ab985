// The stored history under a hostile machine: storage and sync run in processes of their own
// (SyncProcess) that are killed at random moments, starved of disk, denied their files, run twice
// at once or made to wait on a stopped lock holder; then the databases and the cloud folder are
// inspected. Whatever happened, every game is stored once on each machine and counted once in
// its progress, and every record in the cloud folder is one game, linked to the result it came
// from.
#include "FilePermissions.h"
#include "HangGuard.h"
#include "HistoryCheck.h"
#include "TemporaryDataDirectory.h"
#include "persistence/DataManager.h"
#include "platform/Database.h"
#include "platform/FolderCloudDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>
#include <sqlite3.h>

namespace {

// One machine: its own data and settings folders; every machine shares the test's cloud folder.
struct Machine {
    // Each Machine gets its own temporary folders, removed with it, so two Machines in one test
    // never share a database or settings.
    QTemporaryDir data;
    QTemporaryDir config;
};

// What one process run ended with; a run that passes the hang guard is reported as a crash with
// exit code -1 and the output "timed out".
struct Outcome {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QString output;
    QString errors;
};

// What a machine holds, read from its database.
struct Holdings {
    int results = 0;
    // Results without a record id, that is, results not yet uploaded.
    int unsynced = 0;
    // Results whose progressCounted column is 0.
    int uncounted = 0;
    QStringList recordIds;
    // Same key and value as in historyFault, copied from the stored progress so that two machines'
    // progress can be compared entry by entry.
    std::map<std::pair<qint64, QString>, std::pair<qint64, qint64>> progress;
    // Empty only when the database passes integrity_check and then historyFault.
    QString fault;
};

// The tests use the number of lines to require that a failure is reported exactly once.
QStringList errorLines(const QString& errors) { return errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}

// Each test runs SyncProcess commands (store, sync, save, hold-lock) as separate processes for one
// or more Machines, then reads each machine's database from this process through holdings.
class HistoryUnderFaultsTest final : public QObject {
    Q_OBJECT

private:
    // Computed once per test object; the tests that depend on a denied permission skip themselves
    // when it is false.
    bool permissionsApply_ = makeFilePermissionsApply();
    std::unique_ptr<QTemporaryDir> cloud_;
    // A machine that has played and uploaded `uploadedGames`, and the cloud folder it uploaded to,
    // made once for the tests that fetch.
    static constexpr int uploadedGames = 50;
    // Set by initTestCase: the folder holding the uploader's records, the uploading machine
    // itself, and its holdings, kept for comparing progress after a fetch.
    std::unique_ptr<QTemporaryDir> uploadedCloud_;
    std::unique_ptr<Machine> uploader_;
    Holdings uploaded_;

    // Gives the test's cloud folder the records of the uploading machine, arriving now.
    void receiveUploadedRecords() const
    {
        // Only top-level files are copied and they keep their names, so the record ids match those
        // on the uploader.
        const QDir from(uploadedCloud_->filePath(QStringLiteral("cloud")));
        for (const QString& file : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(file), QDir(cloudFolder()).filePath(file)));
    }

    // Opens the file with SQLite directly and runs a TRUNCATE checkpoint, which moves the
    // write-ahead log into the main file and empties the log; it succeeds only if open, checkpoint
    // and close all succeed and no -wal file remains.
    [[nodiscard]] static bool moveLogIntoFile(const QString& database)
    {
        sqlite3* handle = nullptr;
        bool moved
            = sqlite3_open_v2(database.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Closes even when the open or the checkpoint failed, because a failed open still returns
        // a handle that must be released.
        moved = sqlite3_close(handle) == SQLITE_OK && moved;
        return moved && !QFile::exists(database + QStringLiteral("-wal"));
    }

    // Copies the files of a folder (not its subfolders) into another, replacing those of the same name.
    static void copyFiles(const QString& from, const QString& to)
    {
        for (const QString& file : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
            // The existing target is removed first because QFile::copy does not overwrite a file.
            QFile::remove(QDir(to).filePath(file));
            QVERIFY2(QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)), qPrintable(file));
        }
    }

    // Rewrites the file in place: with cutShort only its first half is kept, otherwise every byte
    // is replaced by a value computed from its position, which keeps the length and gives the same
    // content on every run.
    static void damage(const QString& database, bool cutShort)
    {
        // A process that ends while a background update still holds the database leaves the newest
        // pages in its log; moved into the file first, every run damages the same whole database.
        QVERIFY(moveLogIntoFile(database));
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray damaged = file.readAll();
        if (cutShort) {
            damaged.truncate(damaged.size() / 2);
        } else {
            for (qsizetype i = 0; i < damaged.size(); ++i)
                damaged[i] = char((i * 131 + 17) & 0xff);
        }
        // Emptied before writing, so a cut-short file really ends at half its old length instead
        // of keeping its old tail.
        QVERIFY(file.resize(0));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(damaged), damaged.size());
    }

    [[nodiscard]] QString cloudFolder() const { return cloud_->filePath(QStringLiteral("cloud")); }

    // Hands the machine's data and settings folders and the test's current cloud folder to the
    // child through environment variables; SYNC_PROCESS is a compile-time macro holding the
    // program path.
    void prepare(QProcess& process, const Machine& machine) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELK_DATA_DIR"), machine.data.path());
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), machine.config.path());
        environment.insert(QStringLiteral("VELK_CLOUD_DIR"), cloudFolder());
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(SYNC_PROCESS));
    }

    Outcome run(const Machine& machine, const QStringList& arguments) const
    {
        QProcess process;
        prepare(process, machine);
        process.setArguments(arguments);
        process.start();
        // A child still running at the hang guard is killed and reported as a crash, so a stuck
        // process fails the test instead of blocking it.
        if (!process.waitForFinished(hangGuardMilliseconds)) {
            process.kill();
            process.waitForFinished();
            return { QProcess::CrashExit, -1, QStringLiteral("timed out"), QString() };
        }
        return { process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()) };
    }

    // Runs a sync and kills it (kill -9) as soon as it has printed `lines` lines that start with
    // `prefix`. Unless `mayEndFirst`, the sync must not end before (the test would prove nothing);
    // a later kill may find less left to do than it waits for.
    void killAfter(const Machine& machine, const QString& prefix, int lines, bool mayEndFirst,
        const QStringList& options = {}) const
    {
        QProcess process;
        prepare(process, machine);
        process.setArguments(options + QStringList { QStringLiteral("sync") });
        process.start();
        QVERIFY(process.waitForStarted(hangGuardMilliseconds));
        // Output is collected here so that a line split across two reads is counted only once it
        // is complete.
        QByteArray pending;
        int seen = 0;
        // The loop also ends if the process exits on its own before reaching the count.
        while (seen < lines && process.state() == QProcess::Running) {
            // Waits at most 100 ms at a time, so a process that has already ended is noticed by
            // the state check.
            process.waitForReadyRead(100);
            pending += process.readAllStandardOutput();
            while (pending.contains('\n')) {
                const qsizetype end = pending.indexOf('\n');
                seen += QString::fromUtf8(pending.left(end)).startsWith(prefix) ? 1 : 0;
                pending.remove(0, end + 1);
            }
        }
        process.kill();
        process.waitForFinished();
        // After the first kill, less work may remain than the count waits for, so later kills only
        // make sure the process is stopped.
        if (mayEndFirst)
            return;
        // For example, with lines set to 20 the sync must have printed at least 20 matching lines
        // and still been running when it was killed.
        QVERIFY2(seen >= lines, qPrintable(QStringLiteral("only %1 lines \"%2\"").arg(seen).arg(prefix)));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    void runToTheEnd(const Machine& machine, const QStringList& arguments) const
    {
        const Outcome outcome = run(machine, arguments);
        QCOMPARE(outcome.status, QProcess::NormalExit);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    }

    // Record names are the cloud file names without the record suffix, sorted so they compare
    // directly with the recordIds read in recordId order.
    [[nodiscard]] QStringList cloudRecords() const
    {
        QStringList names;
        for (const QString& file :
            QDir(cloudFolder())
                .entryList(QStringList { QLatin1Char('*') + FolderCloudDatabase::fileSuffix }, QDir::Files))
            names.append(file.chopped(FolderCloudDatabase::fileSuffix.size()));
        names.sort();
        return names;
    }

    static Holdings holdings(const Machine& machine)
    {
        // Selects the machine's data folder in this process before anything below opens it.
        qputenv("VELK_DATA_DIR", machine.data.path().toUtf8());
        Holdings held;
        {
            // Read before anything of this process could finish an update that the machine left undone.
            const std::shared_ptr<Database> handle = Database::openDefault(DataManager::schema());
            // COUNT(recordId) skips NULLs, so the second column is the number of results still
            // lacking a record id.
            auto counts = handle->query("SELECT COUNT(*), COUNT(*) - COUNT(recordId), SUM(progressCounted = 0)"
                                        " FROM GameResult");
            if (counts->step()) {
                held.results = static_cast<int>(counts->int64(0));
                held.unsynced = static_cast<int>(counts->int64(1));
                held.uncounted = static_cast<int>(counts->int64(2));
            }
            auto names = handle->query("SELECT recordId FROM GameResult WHERE recordId IS NOT NULL ORDER BY recordId");
            while (names->step())
                held.recordIds.append(names->text(0));
            // An undamaged database answers with a single row "ok"; anything else is recorded as
            // damage.
            auto check = handle->query("PRAGMA integrity_check");
            if (!check->step() || check->text(0) != QLatin1String("ok"))
                held.fault = QStringLiteral("the database is damaged");
        }
        // historyFault runs only when integrity_check passed.
        if (held.fault.isEmpty())
            held.fault = historyFault();
        for (const QuestionProgress& entry : DataManager::shared().questionProgresses())
            held.progress[{ entry.date->toMSecsSinceEpoch(), entry.question }]
                = { entry.numQuestionsAsked, entry.numQuestionsCorrect };
        TemporaryDataDirectory::settle();
        return held;
    }

    // Every result of the machine is stored once, counted once and in the cloud folder as one record.
    static void verifyWholeAndSynced(const Holdings& held, int games, const QStringList& cloud)
    {
        QCOMPARE(held.results, games);
        QCOMPARE(held.unsynced, 0);
        QCOMPARE(held.uncounted, 0);
        QVERIFY2(held.fault.isEmpty(), qPrintable(held.fault));
        QCOMPARE(held.recordIds, cloud);
    }

private slots:
    // The 50-game upload is built once: the uploader stores and syncs into what is at that point
    // cloud_, is verified, and then the swap moves that folder into uploadedCloud_ while the empty
    // one becomes cloud_.
    void initTestCase()
    {
        uploadedCloud_ = std::make_unique<QTemporaryDir>();
        cloud_ = std::make_unique<QTemporaryDir>();
        uploader_ = std::make_unique<Machine>();
        QVERIFY(QDir().mkpath(cloudFolder()));
        runToTheEnd(*uploader_, { QStringLiteral("store"), QString::number(uploadedGames) });
        runToTheEnd(*uploader_, { QStringLiteral("sync") });
        uploaded_ = holdings(*uploader_);
        verifyWholeAndSynced(uploaded_, uploadedGames, cloudRecords());
        std::swap(cloud_, uploadedCloud_);
    }

    void init()
    {
        // Every test starts with an empty cloud folder, and the previous test's folder is deleted
        // along with its QTemporaryDir.
        cloud_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(cloudFolder()));
    }

    void killedUploadsLeaveEveryResultOnceInTheCloud_data()
    {
        // Each number is how many "Record " lines to wait for before a kill, and a list of several
        // numbers means that many successive kills.
        QTest::addColumn<QList<int>>("killsAfterUploads");
        QTest::newRow("killed after the first upload") << QList<int> { 1 };
        QTest::newRow("killed deep into the push") << QList<int> { 20 };
        QTest::newRow("killed three times early on") << QList<int> { 3, 3, 3 };
    }

    void killedUploadsLeaveEveryResultOnceInTheCloud()
    {
        QFETCH(QList<int>, killsAfterUploads);
        constexpr int games = 30;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        // Only the first kill must land before the sync ends, since kill > 0 is passed as
        // mayEndFirst.
        for (qsizetype kill = 0; kill < killsAfterUploads.size(); ++kill)
            killAfter(laptop, QStringLiteral("Record "), killsAfterUploads[kill], kill > 0);
        runToTheEnd(laptop, { QStringLiteral("sync") });
        verifyWholeAndSynced(holdings(laptop), games, cloudRecords());
        // Exactly 30 files: a push that was killed and later resumed must not leave a second
        // record for the same game.
        QCOMPARE(cloudRecords().size(), games);

        // And another machine imports each of them once.
        Machine desktop;
        runToTheEnd(desktop, { QStringLiteral("sync") });
        const Holdings imported = holdings(desktop);
        verifyWholeAndSynced(imported, games, cloudRecords());
        // The progress built on import must equal the laptop's progress entry by entry.
        QVERIFY(imported.progress == holdings(laptop).progress);
    }

    void killedFetchesImportEveryRecordOnce_data()
    {
        QTest::addColumn<QList<int>>("killsAfterRecords");
        QTest::newRow("killed after the first record") << QList<int> { 1 };
        QTest::newRow("killed twice early on") << QList<int> { 5, 5 };
        // With 20 records per page, the 45th record lies on the third page, which holds records 41
        // to 50.
        QTest::newRow("killed on a later page") << QList<int> { 45 };
    }

    void killedFetchesImportEveryRecordOnce()
    {
        QFETCH(QList<int>, killsAfterRecords);
        receiveUploadedRecords();
        Machine desktop;
        for (qsizetype kill = 0; kill < killsAfterRecords.size(); ++kill) {
            // A page size of 20 splits the 50 uploaded records into pages of 20, 20 and 10.
            killAfter(desktop, QStringLiteral("Found new record: "), killsAfterRecords[kill], kill > 0,
                { QStringLiteral("--page-size=20") });
        }
        runToTheEnd(desktop, { QStringLiteral("--page-size=20"), QStringLiteral("sync") });
        const Holdings imported = holdings(desktop);
        verifyWholeAndSynced(imported, uploadedGames, cloudRecords());
        QCOMPARE(cloudRecords().size(), uploadedGames);
        QVERIFY(imported.progress == uploaded_.progress);
    }

    void fullDiskDuringAFetchStopsAndTheNextStartImportsTheRest()
    {
        receiveUploadedRecords();
        Machine desktop;
        // The run must stop partway through: it ends normally but with a nonzero code and a single
        // database error line.
        const Outcome starved = run(desktop, { QStringLiteral("--file-size-limit=150000"), QStringLiteral("sync") });
        QCOMPARE(starved.status, QProcess::NormalExit);
        QVERIFY(starved.exitCode != 0);
        QCOMPARE(errorLines(starved.errors).size(), 1);
        QVERIFY2(starved.errors.startsWith(QStringLiteral("velk: database error: ")), qPrintable(starved.errors));
        const int storedBeforeTheDiskFilled = holdings(desktop).results;
        // A count between 1 and 49 shows that the fetch stopped midway, not before its first
        // record or after its last.
        QVERIFY2(storedBeforeTheDiskFilled > 0 && storedBeforeTheDiskFilled < uploadedGames,
            qPrintable(QString::number(storedBeforeTheDiskFilled)));

        runToTheEnd(desktop, { QStringLiteral("sync") });
        const Holdings imported = holdings(desktop);
        verifyWholeAndSynced(imported, uploadedGames, cloudRecords());
        QVERIFY(imported.progress == uploaded_.progress);
    }

    void uploadsThatFailLeaveNoRecordAndAreSentOnceLater()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        constexpr int games = 30;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        // Read and execute only, so the folder can still be listed but no file can be created in
        // it.
        QVERIFY(QFile::setPermissions(cloudFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const Outcome refused = run(laptop, { QStringLiteral("--permissions-apply"), QStringLiteral("sync") });
        // Restored before any check, so a failed comparison does not leave the folder unwritable
        // when it is removed.
        QFile::setPermissions(cloudFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Refused uploads do not fail the sync: it exits 0, prints one error per game, writes
        // nothing to the folder and leaves all 30 results without a record id.
        QCOMPARE(refused.exitCode, 0);
        QCOMPARE(refused.output.count(QStringLiteral("Error saving record: ")), games);
        QVERIFY(QDir(cloudFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(holdings(laptop).unsynced, games);

        runToTheEnd(laptop, { QStringLiteral("sync") });
        verifyWholeAndSynced(holdings(laptop), games, cloudRecords());
        QCOMPARE(cloudRecords().size(), games);
    }

    void twoProcessesPushingTheSameResultsUploadEachOnce()
    {
        constexpr int games = 80;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        QProcess first;
        QProcess second;
        // Both processes are set up identically and both start before either is waited for, so
        // their pushes of the same 80 results overlap.
        for (QProcess* process : { &first, &second }) {
            prepare(*process, laptop);
            process->setArguments({ QStringLiteral("sync") });
        }
        first.start();
        second.start();
        for (QProcess* process : { &first, &second }) {
            QVERIFY(process->waitForFinished(hangGuardMilliseconds));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        verifyWholeAndSynced(holdings(laptop), games, cloudRecords());
        // 80 files means neither process uploaded a result that the other had already sent.
        QCOMPARE(cloudRecords().size(), games);
    }

    void readOnlyDatabaseStopsBeforeAnyUpload_data()
    {
        // wholeFolder chooses whether the folder or the file loses its write bits; closedCleanly
        // first moves the log into the file so that nothing lies beside it.
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("closedCleanly");
        QTest::newRow("read-only database file") << false << false;
        // No log beside the file: a refused start must not leave one that keeps it unwritable.
        QTest::newRow("read-only database file, closed cleanly") << false << true;
        QTest::newRow("read-only data folder") << true << false;
    }

    void readOnlyDatabaseStopsBeforeAnyUpload()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(bool, closedCleanly);
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        constexpr int games = 10;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        const QString database = laptop.data.filePath(QStringLiteral("default.sqlite"));
        if (closedCleanly) {
            QVERIFY(moveLogIntoFile(database));
            // The shared-memory file must be absent as well, so the run meets only the read-only
            // main file.
            QVERIFY(!QFileInfo::exists(database + QStringLiteral("-shm")));
        }
        const QString target = wholeFolder ? laptop.data.path() : database;
        const QFileDevice::Permissions writable = QFile::permissions(target);
        // Only the owner and user write bits are removed, and the saved permissions are put back
        // right after the run.
        QVERIFY(QFile::setPermissions(target, writable & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
        const Outcome refused = run(laptop, { QStringLiteral("--permissions-apply"), QStringLiteral("sync") });
        QVERIFY(QFile::setPermissions(target, writable));
        QCOMPARE(refused.status, QProcess::NormalExit);
        QVERIFY(refused.exitCode != 0);
        QCOMPARE(errorLines(refused.errors).size(), 1);
        // A single error line mentioning read-only and an empty cloud folder show that the run
        // stopped before any upload.
        QVERIFY2(refused.errors.contains(QStringLiteral("read-only")), qPrintable(refused.errors));
        QVERIFY(QDir(cloudFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // The same user, once the permission is back, syncs everything.
        runToTheEnd(laptop, { QStringLiteral("--permissions-apply"), QStringLiteral("sync") });
        verifyWholeAndSynced(holdings(laptop), games, cloudRecords());
    }

    void lockHeldByAStoppedProgramEndsTheWaitWithAMessage()
    {
        constexpr int games = 5;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        QProcess holder;
        prepare(holder, laptop);
        holder.setArguments({ QStringLiteral("hold-lock") });
        holder.start();
        QVERIFY(holder.waitForReadyRead(hangGuardMilliseconds));
        // The holder prints "holding" once it has the lock, and only then is it stopped.
        QCOMPARE(holder.readLine(), QByteArray("holding\n"));
        // Stopped in the middle of its transaction, as by a debugger or Ctrl-Z.
        ::kill(static_cast<pid_t>(holder.processId()), SIGSTOP);

        // SIGSTOP keeps the holder alive with the lock still held, so the save can only wait;
        // --lock-timeout=300 allows 300 ms, which the message reports as 0.3 seconds.
        const Outcome waited = run(laptop, { QStringLiteral("--lock-timeout=300"), QStringLiteral("save") });
        // Killed only after the save has given up; SIGKILL ends a stopped process as well.
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(waited.status, QProcess::NormalExit);
        QVERIFY(waited.exitCode != 0);
        QCOMPARE(errorLines(waited.errors).size(), 1);
        // It gave up after the time it was given, not the default one.
        QVERIFY2(waited.errors.contains(QStringLiteral("locked by another program for more than 0.3 seconds")),
            qPrintable(waited.errors));
        // The save that gave up stored nothing, so there are still 5 results.
        QCOMPARE(holdings(laptop).results, games);

        runToTheEnd(laptop, { QStringLiteral("save") });
        const Holdings held = holdings(laptop);
        // With the lock free, the same save adds exactly one result, making 6.
        QCOMPARE(held.results, games + 1);
        QVERIFY2(held.fault.isEmpty(), qPrintable(held.fault));
    }

    void unopenableDatabaseOnSeveralThreadsEndsTheProgramOnce()
    {
        Machine broken;
        // A folder where the database file should be: every thread that opens it meets the error.
        QVERIFY(QDir(broken.data.path()).mkpath(QStringLiteral("default.sqlite")));
        // Eight separate runs, each of which must exit with code 1 and print exactly one message
        // naming the file and the cause.
        for (int start = 0; start < 8; ++start) {
            const Outcome outcome = run(broken, { QStringLiteral("sync") });
            QCOMPARE(outcome.status, QProcess::NormalExit);
            QCOMPARE(outcome.exitCode, 1);
            QCOMPARE(errorLines(outcome.errors).size(), 1);
            QVERIFY2(outcome.errors.startsWith(QStringLiteral("velk: cannot open the database ")
                         + QDir::toNativeSeparators(broken.data.filePath(QStringLiteral("default.sqlite")))
                         + QStringLiteral(": it is a folder")),
                qPrintable(outcome.errors));
        }
    }

    void damagedDatabaseIsKeptAsideAndTheNextSyncBringsBackTheCloudsResults_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("overwritten by other bytes") << false;
        QTest::newRow("cut short") << true;
    }
    void damagedDatabaseIsKeptAsideAndTheNextSyncBringsBackTheCloudsResults()
    {
        QFETCH(bool, cutShort);
        constexpr int games = 12;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        runToTheEnd(laptop, { QStringLiteral("sync") });
        const QString database = laptop.data.filePath(QStringLiteral("default.sqlite"));
        // The damage comes after a full sync, so every game is already a record in the cloud
        // folder to be fetched back.
        damage(database, cutShort);
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read back here to compare byte for byte with the copy that the sync sets aside.
        const QByteArray damaged = file.readAll();
        file.close();

        const Outcome recovered = run(laptop, { QStringLiteral("sync") });
        QCOMPARE(recovered.status, QProcess::NormalExit);
        QVERIFY2(recovered.exitCode == 0, qPrintable(recovered.errors));
        // The copy set aside must be named default.sqlite.damaged- followed by a suffix ending in
        // a dash and three digits, and exactly one such file must exist.
        const QStringList kept = QDir(laptop.data.path())
                                     .entryList({ QStringLiteral("default.sqlite.damaged-*") })
                                     .filter(QRegularExpression(QStringLiteral("-\\d{3}$")));
        QCOMPARE(kept.size(), 1);
        QFile keptFile(laptop.data.filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), damaged);
        // Said once, naming the file that was kept.
        QCOMPARE(errorLines(recovered.errors).size(), 1);
        QVERIFY2(recovered.errors.contains(QStringLiteral("damaged")), qPrintable(recovered.errors));
        QVERIFY2(recovered.errors.contains(laptop.data.filePath(kept.first())), qPrintable(recovered.errors));

        const Holdings after = holdings(laptop);
        verifyWholeAndSynced(after, games, cloudRecords());
        Machine desktop;
        runToTheEnd(desktop, { QStringLiteral("sync") });
        // A fresh desktop syncing the same folder must reach the same progress as the recovered
        // laptop.
        QVERIFY(after.progress == holdings(desktop).progress);
        // A second sync finds nothing damaged: no error output and no result added, still 12.
        const Outcome again = run(laptop, { QStringLiteral("sync") });
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.errors.isEmpty(), qPrintable(again.errors));
        QCOMPARE(holdings(laptop).results, games);
    }

    // Days into the use of a machine, its stored sync date lies long after the arrival of every
    // record in the cloud folder. A database that lost results, or never held them, still gets each
    // of them back from the folder, once.
    void everyResultOfTheCloudReturnsToADatabaseThatLacksIt_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("damaged database, kept aside") << "damaged";
        QTest::newRow("database deleted to start over, settings kept") << "deleted";
        QTest::newRow("new machine set up with a copy of the settings") << "new machine";
        QTest::newRow("data folder restored from before another machine's games arrived") << "restored";
    }
    void everyResultOfTheCloudReturnsToADatabaseThatLacksIt()
    {
        QFETCH(QString, loss);
        constexpr int games = 20;
        constexpr int otherMachinesGames = 30;
        Machine laptop;
        runToTheEnd(laptop, { QStringLiteral("store"), QString::number(games) });
        runToTheEnd(laptop, { QStringLiteral("sync") });
        // A copy of the data folder taken after the first sync, used by the "restored" case to go
        // back to a state from before the desktop's games.
        QTemporaryDir backup;
        copyFiles(laptop.data.path(), backup.path());
        const bool restored = loss == QLatin1String("restored");
        if (restored) {
            // The desktop's 30 games reach the cloud only after the backup was taken, so the
            // restored laptop lacks them even though its backup had synced.
            Machine desktop;
            runToTheEnd(desktop, { QStringLiteral("store"), QString::number(otherMachinesGames) });
            runToTheEnd(desktop, { QStringLiteral("sync") });
        }
        // 20 games, or 50 when the desktop's 30 must arrive as well.
        const int everyGame = games + (restored ? otherMachinesGames : 0);
        // Not read here: a handle of this process on the file would outlive its loss.
        runToTheEnd(laptop, { QStringLiteral("--days-later=2"), QStringLiteral("sync") });

        // After the sync two days later, the laptop's stored sync date lies past every record's
        // arrival; in the "new machine" case the replacement gets only the laptop's settings.
        Machine replacement;
        const Machine* lost = &laptop;
        const QString database = laptop.data.filePath(QStringLiteral("default.sqlite"));
        // Every case leaves lost pointing at a data folder that lacks results the cloud holds: a
        // damaged file, files removed, a new machine with copied settings, or the backup from
        // before the desktop's games.
        if (loss == QLatin1String("damaged")) {
            damage(database, false);
        } else if (loss == QLatin1String("deleted")) {
            // The main file together with its write-ahead log and shared-memory files.
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(database + QLatin1String(suffix));
        } else if (loss == QLatin1String("new machine")) {
            copyFiles(laptop.config.path(), replacement.config.path());
            lost = &replacement;
        } else {
            for (const QString& file : QDir(laptop.data.path()).entryList(QDir::Files | QDir::Hidden))
                QVERIFY(QFile::remove(laptop.data.filePath(file)));
            copyFiles(backup.path(), laptop.data.path());
            // The restored backup holds only the laptop's own 20 games.
            QCOMPARE(holdings(laptop).results, games);
        }

        // A new machine that fetches everything gives the holdings that the recovered machine is
        // compared against.
        Machine reference;
        runToTheEnd(reference, { QStringLiteral("sync") });
        const Holdings everything = holdings(reference);
        verifyWholeAndSynced(everything, everyGame, cloudRecords());
        // Syncs on days 3 and 4: the first must bring every result back, and the second must add
        // nothing and duplicate nothing.
        for (int days = 3; days <= 4; ++days) {
            runToTheEnd(*lost, { QStringLiteral("--days-later=%1").arg(days), QStringLiteral("sync") });
            const Holdings held = holdings(*lost);
            verifyWholeAndSynced(held, everyGame, cloudRecords());
            QVERIFY(held.progress == everything.progress);
        }
        // Still one record per game after the recovery syncs.
        QCOMPARE(cloudRecords().size(), everyGame);
    }
};

QTEST_GUILESS_MAIN(HistoryUnderFaultsTest)
#include "HistoryUnderFaultsTest.moc"
