#include "platform/SingleInstance.h"
#include "HangGuard.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private:
    // Starts the real program on the data folder.
    static void startVelk(QProcess& velk, const QTemporaryDir& data, const QTemporaryDir& config)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.remove(QStringLiteral("VELK_CLOUD_DIR"));
        velk.setProcessEnvironment(environment);
        velk.start(QStringLiteral(VELK_EXECUTABLE));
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
        std::atomic<bool> answered { false };
        // The first answers on its event loop, so the later start asks from a thread of its own.
        std::thread asking([&] { answered = later.activateRunningInstance(); });
        QTRY_COMPARE_WITH_TIMEOUT(activations.count(), 1, hangGuardMilliseconds);
        asking.join();
        QVERIFY(answered);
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
