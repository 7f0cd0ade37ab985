#include "DataManager.h"
#include "HistoryCheck.h"
#include "TemporaryDataDirectory.h"

#include <QProcess>
#include <QSet>
#include <QTest>

class KilledWriterTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothingCommitted_data();
    void killedWriterLosesNothingCommitted();
    void unopenableDatabaseIsAnInstallationError();
};

void KilledWriterTest::killedWriterLosesNothingCommitted_data()
{
    QTest::addColumn<int>("killAfter");
    QTest::newRow("early, during the first updates") << 3;
    QTest::newRow("later, with updates queued behind the saves") << 40;
}

void KilledWriterTest::killedWriterLosesNothingCommitted()
{
    QFETCH(int, killAfter);
    TemporaryDataDirectory data;

    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(RESULT_WRITER));
    QVERIFY(writer.waitForStarted());

    QSet<qint64> committed;
    QByteArray pending;
    while (committed.size() < killAfter) {
        QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
        pending += writer.readAllStandardOutput();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            QVERIFY(line.startsWith("committed "));
            committed.insert(line.mid(10).toLongLong());
        }
    }
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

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
            QCOMPARE(result._questionResults.size(), 7);
        }
    }
    QVERIFY(stored.contains(committed));

    // The next start finishes the updates that the kill cut short, each exactly once.
    DataManager::shared().resumeInterruptedUpdates();
    TemporaryDataDirectory::settle();
    const QString fault = historyFault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void KilledWriterTest::unopenableDatabaseIsAnInstallationError()
{
    TemporaryDataDirectory data;
    // A folder where the database file should be.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("default.sqlite")));

    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(RESULT_WRITER));
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QVERIFY(writer.exitCode() != 0);
    const QString message = QString::fromUtf8(writer.readAllStandardError());
    QVERIFY2(message.contains(QStringLiteral("cannot open the database")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("default.sqlite")));
}

QTEST_GUILESS_MAIN(KilledWriterTest)
#include "KilledWriterTest.moc"
