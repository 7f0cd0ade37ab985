#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A run of the program under the offscreen platform, with its settings in `config` and its data in `data`.
QProcessEnvironment offscreenRun(const QTemporaryDir& config, const QTemporaryDir& data)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
    environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
    return environment;
}

}

// Starts the real program under the offscreen platform with settings of its own and asks which
// screen it started on.
class VelkLaunchTest final : public QObject {
    Q_OBJECT

private slots:
    void startsOnTheRootScreenOfTheTutorialFlag_data()
    {
        QTest::addColumn<QVariant>("hasSeenTutorial");
        QTest::addColumn<QString>("root");
        QTest::newRow("tutorial seen") << QVariant(true) << QStringLiteral("main");
        QTest::newRow("first launch: the onboarding") << QVariant() << QStringLiteral("confetti");
        QTest::newRow("tutorial not finished: the onboarding again") << QVariant(false) << QStringLiteral("confetti");
    }
    void startsOnTheRootScreenOfTheTutorialFlag()
    {
        QFETCH(QVariant, hasSeenTutorial);
        QFETCH(QString, root);
        QTemporaryDir config;
        QTemporaryDir data;
        {
            UserDefaults settings(config.filePath(QStringLiteral("settings.json")));
            if (hasSeenTutorial.isValid())
                settings.set(QStringLiteral("hasSeenTutorial"), hasSeenTutorial);
        }
        QProcess velk;
        velk.setProcessEnvironment(offscreenRun(config, data));
        velk.start(QStringLiteral(VELK_EXECUTABLE), { QStringLiteral("--print-root-screen") });
        QVERIFY(velk.waitForFinished(30000));
        QCOMPARE(velk.exitCode(), 0);
        const QString output = QString::fromUtf8(velk.readAllStandardOutput());
        QVERIFY2(output.contains(QStringLiteral("root screen: ") + root), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("onboarding is not built yet")), qPrintable(output));
    }

    // A game played in an earlier run is forgotten by a run that shows its window; the mark is
    // cleared once the window is up (a run that only prints its root screen ends before that).
    void aRunForgetsTheGamePlayedInTheRunBefore()
    {
        QTemporaryDir config;
        QTemporaryDir data;
        {
            UserDefaults settings(config.filePath(QStringLiteral("settings.json")));
            settings.set(QStringLiteral("hasSeenTutorial"), true);
            settings.set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
        }
        QProcess velk;
        velk.setProcessEnvironment(offscreenRun(config, data));
        velk.start(QStringLiteral(VELK_EXECUTABLE),
            { QStringLiteral("--screenshot"), data.filePath(QStringLiteral("window.png")) });
        QVERIFY(velk.waitForFinished(30000));
        QCOMPARE(velk.exitCode(), 0);
        UserDefaults after(config.filePath(QStringLiteral("settings.json")));
        QVERIFY(after.contains(QStringLiteral("hasPlayedGameSinceLaunch")));
        QCOMPARE(after.boolean(QStringLiteral("hasPlayedGameSinceLaunch")), false);
    }

    // What a start loads before its first screen is shown: not the sound server's client library nor
    // the network library, with the dozen libraries each brings (the sound is prepared later, and
    // the running velk is reached over a plain local socket).
    void startsWithoutTheSoundAndNetworkLibraries()
    {
        QTemporaryDir config;
        QTemporaryDir data;
        QTemporaryDir trace;
        UserDefaults(config.filePath(QStringLiteral("settings.json"))).set(QStringLiteral("hasSeenTutorial"), true);
        QProcess velk;
        QProcessEnvironment environment = offscreenRun(config, data);
        // The dynamic linker names every library it loads.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), trace.filePath(QStringLiteral("loaded")));
        velk.setProcessEnvironment(environment);
        velk.start(QStringLiteral(VELK_EXECUTABLE), { QStringLiteral("--print-root-screen") });
        QVERIFY(velk.waitForFinished(30000));
        QCOMPARE(velk.exitCode(), 0);
        QByteArray loaded;
        for (const QString& file : QDir(trace.path()).entryList(QDir::Files)) {
            QFile log(trace.filePath(file));
            QVERIFY(log.open(QIODevice::ReadOnly));
            loaded += log.readAll();
        }
        QVERIFY2(loaded.contains("libQt6Widgets"), "the dynamic linker said nothing");
        QVERIFY2(!loaded.contains("libpulse"), "the sound server's client library was loaded");
        QVERIFY2(!loaded.contains("libQt6Network"), "the network library was loaded");
    }
};

QTEST_GUILESS_MAIN(VelkLaunchTest)
#include "VelkLaunchTest.moc"
