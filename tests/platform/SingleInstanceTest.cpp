#include "platform/SingleInstance.h"
#include "HangGuard.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <optional>
#include <thread>

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private:
    // Starts the real program on the data folder.
    static void startVelk(
        QProcess& velk, const QTemporaryDir& data, const QTemporaryDir& config, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.remove(QStringLiteral("VELK_CLOUD_DIR"));
        velk.setProcessEnvironment(environment);
        velk.start(QStringLiteral(VELK_EXECUTABLE), arguments);
    }

    // Reads the process's standard output until a line that starts with `prefix`.
    static bool waitForLine(QProcess& process, const QByteArray& prefix)
    {
        while (process.canReadLine() || process.waitForReadyRead(hangGuardMilliseconds)) {
            while (process.canReadLine()) {
                if (process.readLine().startsWith(prefix))
                    return true;
            }
        }
        return false;
    }

    // When the next start comes, after the last one stopped answering.
    static void startMoments()
    {
        QTest::addColumn<int>("afterMilliseconds");
        for (const int after : { 0, 10, 100, 1000 })
            QTest::addRow("%d ms after", after) << after;
    }

    // Starts velk as far as a picture of its window, which it saves before it ends.
    static void startToAPicture(
        QProcess& velk, const QTemporaryDir& data, const QTemporaryDir& config, const QTemporaryDir& pictures)
    {
        startVelk(
            velk, data, config, { QStringLiteral("--screenshot"), pictures.filePath(QStringLiteral("window.png")) });
    }

    // A start that found the folder free had its window: it saved a picture of it and ended well.
    static void verifyOpened(QProcess& velk)
    {
        QVERIFY(velk.waitForFinished(hangGuardMilliseconds));
        const QString said = QString::fromUtf8(velk.readAllStandardError());
        QCOMPARE(velk.exitStatus(), QProcess::NormalExit);
        QVERIFY2(velk.exitCode() == 0, qPrintable(said));
        const QList<QByteArray> lines = velk.readAllStandardOutput().split('\n');
        QVERIFY2(
            std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) { return line.startsWith("saved "); }),
            qPrintable(said));
    }

private slots:
    void laterStartOnTheSameFolderAsksTheFirstToComeForward()
    {
        QTemporaryDir data;
        SingleInstance first(data.path());
        QVERIFY(first.isPrimary());
        SingleInstance later(data.path());
        QVERIFY(!later.isPrimary());
        // The same folder by another spelling of its path.
        SingleInstance spelledOtherwise(data.path() + QStringLiteral("/./"));
        QVERIFY(!spelledOtherwise.isPrimary());

        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        std::optional<int> exitCode;
        // The first answers on its event loop, so the later start asks from a thread of its own.
        std::thread asking([&] { exitCode = later.handOverToRunningInstance(); });
        QTRY_COMPARE_WITH_TIMEOUT(activations.count(), 1, hangGuardMilliseconds);
        asking.join();
        QCOMPARE(exitCode, std::optional<int>(0));
    }

    void otherFoldersAreIndependent()
    {
        QTemporaryDir one;
        QTemporaryDir other;
        SingleInstance first(one.path());
        SingleInstance second(other.path());
        QVERIFY(first.isPrimary());
        QVERIFY(second.isPrimary());
    }

    void folderIsFreeOnceItsHolderHasEnded()
    {
        QTemporaryDir data;
        {
            SingleInstance first(data.path());
            QVERIFY(first.isPrimary());
        }
        SingleInstance next(data.path());
        QVERIFY(next.isPrimary());
    }

    void startRightAfterTheLastOneClosedOpens_data() { startMoments(); }
    void startRightAfterTheLastOneClosedOpens()
    {
        QFETCH(int, afterMilliseconds);
        QTemporaryDir data;
        QTemporaryDir config;
        QTemporaryDir pictures;
        // A velk that ends on its own once its window has settled, as a closed one does.
        QProcess closing;
        startToAPicture(closing, data, config, pictures);
        QVERIFY2(waitForLine(closing, "saved"), closing.readAllStandardError().constData());
        QThread::msleep(static_cast<unsigned long>(afterMilliseconds));
        QProcess next;
        startToAPicture(next, data, config, pictures);
        verifyOpened(next);
        QVERIFY(closing.waitForFinished(hangGuardMilliseconds));
        QCOMPARE(closing.exitCode(), 0);
    }

    void startWhileTheHolderIsEndingWaitsForItAndOpens_data() { startMoments(); }
    void startWhileTheHolderIsEndingWaitsForItAndOpens()
    {
        QFETCH(int, afterMilliseconds);
        QTemporaryDir data;
        QTemporaryDir config;
        QTemporaryDir pictures;
        QProcess holder;
        holder.start(QStringLiteral(FOLDER_HOLDER), { data.path() });
        QVERIFY(waitForLine(holder, "holding"));
        holder.write("quit\n");
        QVERIFY(waitForLine(holder, "ending"));
        QThread::msleep(static_cast<unsigned long>(afterMilliseconds));
        QProcess next;
        startToAPicture(next, data, config, pictures);
        // However long the holder takes to end, the start neither gives up nor runs beside it.
        QVERIFY2(!next.waitForFinished(1500), next.readAllStandardError().constData());
        holder.write("end\n");
        QVERIFY(holder.waitForFinished(hangGuardMilliseconds));
        verifyOpened(next);
    }

    void secondVelkSaysSoAndEndsWhileTheFirstRunsOn()
    {
        QTemporaryDir data;
        QTemporaryDir config;
        QProcess first;
        startVelk(first, data, config);
        QVERIFY(first.waitForStarted(hangGuardMilliseconds));
        // Running once its first sync is through.
        QByteArray output;
        while (!output.contains("Finished fetching new records!")) {
            QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
            first.waitForReadyRead(1000);
            output += first.readAllStandardOutput();
        }

        QProcess second;
        startVelk(second, data, config);
        QVERIFY(second.waitForFinished(hangGuardMilliseconds));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(second.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("already running")), qPrintable(said));
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(first.state(), QProcess::Running);

        // However the first ends, kill -9 included, the folder is free for the next start.
        first.kill();
        QVERIFY(first.waitForFinished());
        SingleInstance next(data.path());
        QVERIFY(next.isPrimary());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
