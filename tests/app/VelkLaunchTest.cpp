#include "HangGuard.h"
#include "platform/UserDefaults.h"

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

// Starts the real program under the offscreen platform with settings of its own.
class VelkLaunchTest final : public QObject {
    Q_OBJECT

private slots:
    // A game played in an earlier run is forgotten by a run that shows its window; the mark is
    // cleared once the window is up (a run that only prints its root screen makes no window).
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
        QVERIFY(velk.waitForFinished(hangGuardMilliseconds));
        QCOMPARE(velk.exitCode(), 0);
        UserDefaults after(config.filePath(QStringLiteral("settings.json")));
        QVERIFY(after.contains(QStringLiteral("hasPlayedGameSinceLaunch")));
        QCOMPARE(after.boolean(QStringLiteral("hasPlayedGameSinceLaunch")), false);
    }
};

QTEST_GUILESS_MAIN(VelkLaunchTest)
#include "VelkLaunchTest.moc"
