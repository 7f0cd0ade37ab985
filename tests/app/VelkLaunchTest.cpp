#include "platform/UserDefaults.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
            settings.set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
        }
        QProcess velk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        velk.setProcessEnvironment(environment);
        velk.start(QStringLiteral(VELK_EXECUTABLE), { QStringLiteral("--print-root-screen") });
        QVERIFY(velk.waitForFinished(30000));
        QCOMPARE(velk.exitCode(), 0);
        const QString output = QString::fromUtf8(velk.readAllStandardOutput());
        QVERIFY2(output.contains(QStringLiteral("root screen: ") + root), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("onboarding is not built yet")), qPrintable(output));
        UserDefaults after(config.filePath(QStringLiteral("settings.json")));
        QCOMPARE(after.boolean(QStringLiteral("hasPlayedGameSinceLaunch")), false);
        QVERIFY(after.contains(QStringLiteral("hasPlayedGameSinceLaunch")));
    }
};

QTEST_GUILESS_MAIN(VelkLaunchTest)
#include "VelkLaunchTest.moc"
