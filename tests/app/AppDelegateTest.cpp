/*
 * Tests how AppDelegate launches: the hasPlayedGameSinceLaunch mark is cleared, the root screen
 * follows hasSeenTutorial, the Main storyboard's main screen has two tabs, and nothing is
 * installed without a window. The shell screens are registered on the Main storyboard once for the
 * whole run, and each test starts from freshly reset temporary settings.
 */
#include "app/AppDelegate.h"
#include "TemporarySettings.h"
#include "app/FirstFrame.h"
#include "app/MainStoryboard.h"
#include "platform/Scheduler.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

#include <QTest>

namespace {

// An empty controller that the onboarding test registers under "confetti" in place of that
// screen's own factory.
class OnboardingStandIn final : public ViewController { };

}

class AppDelegateTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerShellScreens(Storyboard::named(QStringLiteral("Main"))); }
    // Reset before each test, so no data row sees values another row stored.
    void init() { settings_.reset(); }

    // Only a game reads the mark, so it is cleared once the first frame is out of the way; a window
    // that is never shown clears it when the first frame's wait runs out.
    void hasPlayedGameSinceLaunchIsClearedAtEveryLaunch_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("a game played in the last run") << QVariant(true);
        QTest::newRow("absent") << QVariant();
        QTest::newRow("already clear") << QVariant(false);
    }
    void hasPlayedGameSinceLaunchIsClearedAtEveryLaunch()
    {
        QFETCH(QVariant, stored);
        // With the virtual clock the test moves at once past FirstFrame::longestWait; the real
        // clock is put back before the checks.
        Scheduler::main().useVirtualClock();
        // Set so that launch goes to the main screen rather than the onboarding, as the
        // root-screen rows show.
        settings_.defaults().set(QStringLiteral("hasSeenTutorial"), true);
        if (stored.isValid())
            settings_.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), stored);
        Window window;
        AppDelegate delegate;
        delegate.setWindow(&window);
        QVERIFY(delegate.didFinishLaunchingWithOptions());
        Scheduler::main().advance(FirstFrame::longestWait + 0.1);
        Scheduler::main().useRealClock();
        // contains() tells a written false apart from an absent key, which matters for the
        // "absent" row.
        QVERIFY(settings_.defaults().contains(QStringLiteral("hasPlayedGameSinceLaunch")));
        QCOMPARE(settings_.defaults().boolean(QStringLiteral("hasPlayedGameSinceLaunch")), false);
    }

    void rootScreenFollowsHasSeenTutorial_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("root");
        QTest::newRow("absent: the onboarding") << QVariant() << QStringLiteral("confetti");
        QTest::newRow("false: the onboarding") << QVariant(false) << QStringLiteral("confetti");
        QTest::newRow("true: the main screen") << QVariant(true) << QStringLiteral("main");
    }
    void rootScreenFollowsHasSeenTutorial()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, root);
        Storyboard::named(QStringLiteral("Main")).registerViewController(QStringLiteral("confetti"), [] {
            return new OnboardingStandIn;
        });
        if (stored.isValid())
            settings_.defaults().set(QStringLiteral("hasSeenTutorial"), stored);
        Window window;
        AppDelegate delegate;
        delegate.setWindow(&window);
        delegate.setupRootViewController();
        QCOMPARE(window.rootViewController()->storyboardIdentifier(), root);
        QCOMPARE(qobject_cast<TabBarController*>(window.rootViewController()) != nullptr, root == "main");
    }

    // The tone generator and the settings are modal screens of Training, not tabs.
    void theMainScreenHasTheTrainingAndStatisticsTabs()
    {
        Storyboard& board = Storyboard::named(QStringLiteral("Main"));
        std::unique_ptr<ViewController> main(board.instantiateViewController(QStringLiteral("main")));
        auto* tabs = qobject_cast<TabBarController*>(main.get());
        QVERIFY(tabs);
        // Exactly two tabs, in this order.
        QCOMPARE(int(tabs->viewControllers().size()), 2);
        const QStringList titles { QStringLiteral("Training"), QStringLiteral("Statistics") };
        for (int position = 0; position < 2; ++position) {
            QVERIFY(board.hasTab(position));
            QCOMPARE(tabs->viewControllers()[std::size_t(position)]->tabBarItem().title, titles[position]);
        }
    }

    void withoutAWindowNothingIsInstalled()
    {
        AppDelegate delegate;
        delegate.setupRootViewController();
        // Without a window, setupRootViewController installs nothing and the delegate's window
        // stays null.
        QVERIFY(!delegate.window());
    }

private:
    TemporarySettings settings_;
};

QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
