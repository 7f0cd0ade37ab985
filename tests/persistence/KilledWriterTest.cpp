/*
 * Starts one or two result-writer processes on a temporary data folder, reads the row numbers each
 * reports as committed, and kills them once each has reported a chosen count. It then checks the
 * database's integrity and that every reported row is stored exactly once with seven question
 * results. Finally it resumes the updates the kill cut short and runs historyFault to show that
 * progress and mastery match the results. A second test gives the writer a folder where the
 * database file should be and expects a normal exit with a nonzero code and a message naming the
 * file and the cause.
 */
#include "HangGuard.h"
#include "HistoryCheck.h"
#include "TemporaryDataDirectory.h"
#include "persistence/DataManager.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

class KilledWriterTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothingCommitted_data();
    void killedWriterLosesNothingCommitted();
    void unopenableDatabaseStopsNamingTheFileAndTheCause();
};

void KilledWriterTest::killedWriterLosesNothingCommitted_data()
{
    QTest::addColumn<int>("writerCount");
    QTest::addColumn<int>("killAfter");
    QTest::newRow("early, during the first updates") << 1 << 3;
    QTest::newRow("later, with updates queued behind the saves") << 1 << 40;
    QTest::newRow("two processes writing at once") << 2 << 30;
}

void KilledWriterTest::killedWriterLosesNothingCommitted()
{
    QFETCH(int, writerCount);
    QFETCH(int, killAfter);
    TemporaryDataDirectory data;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < writerCount; ++i) {
        auto& writer = writers.emplace_back(std::make_unique<QProcess>());
        writer->setProcessEnvironment(environment);
        writer->start(QStringLiteral(RESULT_WRITER));
        QVERIFY(writer->waitForStarted(hangGuardMilliseconds));
    }

    QSet<qint64> committed;
    // Writers are read one after another; while one is being read up to its count, the other keeps
    // writing, so it may commit more rows than are read from it.
    for (auto& writer : writers) {
        QByteArray pending;
        int reported = 0;
        while (reported < killAfter) {
            QVERIFY2(writer->waitForReadyRead(hangGuardMilliseconds), writer->readAllStandardError().constData());
            pending += writer->readAllStandardOutput();
            while (pending.contains('\n')) {
                const qsizetype end = pending.indexOf('\n');
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                QVERIFY(line.startsWith("committed "));
                // mid(10) skips the ten characters of "committed ".
                const qint64 row = line.mid(10).toLongLong();
                // Row numbers are handed out under the write lock: two processes never get the same.
                QVERIFY(!committed.contains(row));
                committed.insert(row);
                ++reported;
            }
        }
    }
    for (auto& writer : writers) {
        writer->kill();
        QVERIFY(writer->waitForFinished());
        // CrashExit confirms that the kill stopped each writer, not a normal end.
        QCOMPARE(writer->exitStatus(), QProcess::CrashExit);
    }

    {
        const std::shared_ptr<Database> handle = DataManager::database();
        auto check = handle->query("PRAGMA integrity_check");
        QVERIFY(check->step());
        QCOMPARE(check->text(0), QStringLiteral("ok"));
    }
    QSet<qint64> stored;
    for (TrainingMode mode : TrainingMode::all()) {
        for (const GameResult& result : DataManager::shared().gameResults(mode)) {
            QVERIFY(!stored.contains(*result.rowId()));
            stored.insert(*result.rowId());
            // Each stored result carries all seven of its question results.
            QCOMPARE(result._questionResults.size(), 7);
        }
    }
    // stored may hold more rows than committed: rows committed after the last line read still have
    // to be there.
    QVERIFY(stored.contains(committed));

    // The next start finishes the updates that the kill cut short, each exactly once.
    DataManager::shared().resumeInterruptedUpdates();
    TemporaryDataDirectory::settle();
    const QString fault = historyFault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void KilledWriterTest::unopenableDatabaseStopsNamingTheFileAndTheCause()
{
    TemporaryDataDirectory data;
    // A folder where the database file should be.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("default.sqlite")));

    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(RESULT_WRITER));
    QVERIFY(writer.waitForFinished(hangGuardMilliseconds));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QVERIFY(writer.exitCode() != 0);
    const QString message = QString::fromUtf8(writer.readAllStandardError());
    QVERIFY2(message.contains(QStringLiteral("cannot open the database")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("default.sqlite: it is a folder")));
}

QTEST_GUILESS_MAIN(KilledWriterTest)
#include "KilledWriterTest.moc"
