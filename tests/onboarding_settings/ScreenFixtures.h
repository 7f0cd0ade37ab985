#pragma once

#include "../persistence/TemporaryDataDirectory.h"
#include "HangGuard.h"
#include "TemporarySettings.h"
#include "app/MainStoryboard.h"
#include "controls/BundleFonts.h"
#include "onboarding_settings/OnboardingContainerViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "onboarding_settings/SettingsTableViewController.h"
#include "onboarding_settings/SettingsViewController.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "training/ModeViewController.h"
#include "training/SummaryViewController.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Button.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/ScrollView.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/TableView.h"
#include "ui_kit/Window.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

// The program's notification centre keeps its requests in the data folder it finds at its first use:
// pinned once per test program to a folder that outlives every fixture.
inline LocalNotificationCenter& notificationCenter()
{
    static QTemporaryDir folder;
    static LocalNotificationCenter& center = []() -> LocalNotificationCenter& {
        const QByteArray before = qgetenv("VELK_DATA_DIR");
        qputenv("VELK_DATA_DIR", folder.path().toUtf8());
        LocalNotificationCenter& current = LocalNotificationCenter::current();
        qputenv("VELK_DATA_DIR", before);
        return current;
    }();
    return center;
}

// The texts as the program shows them: its translations installed once per test program.
inline void installProgramTranslations()
{
    static const bool installed = [] {
        installTranslations();
        return true;
    }();
    static_cast<void>(installed);
}

// The onboarding as a first launch shows it: the screen "confetti" at the root of a window, on the
// virtual clock, with settings, data and notifications of its own and the desktop services only
// recorded.
class OnboardingFixture {
public:
    OnboardingFixture()
    {
        registerBundleFonts();
        installProgramTranslations();
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
        Scheduler::main().useVirtualClock();
        DesktopServices::setRecordingOnly(true);
        DesktopServices::recorded() = {};
        notificationCenter().removeAllPendingNotificationRequests();
        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
        window = std::make_unique<Window>();
        window->setRootViewController(
            Storyboard::named(QStringLiteral("Main")).instantiateViewController(QStringLiteral("confetti")));
        window->makeKeyAndVisible();
        advance(0.1);
    }

    ~OnboardingFixture()
    {
        window.reset();
        TemporaryDataDirectory::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(std::nullopt);
    }

    [[nodiscard]] OnboardingContainerViewController* onboarding() const
    {
        return qobject_cast<OnboardingContainerViewController*>(window->rootViewController());
    }
    template <typename Page> [[nodiscard]] Page* page(int index) const
    {
        return qobject_cast<Page*>(onboarding()->viewControllers().at(index));
    }
    [[nodiscard]] ViewController* top() const { return window->topViewController(); }
    [[nodiscard]] Button* next() const { return onboarding()->nextButton(); }
    [[nodiscard]] Button* noThanks() const { return onboarding()->noThanksButton(); }
    // The horizontal offset of the pages as drawn.
    [[nodiscard]] double shownOffset() const { return onboarding()->scrollView()->contentOffset().x(); }

    // Moves the clock on, then deletes what the screens handed over for deletion, as the running
    // program's event loop does between events.
    static void advance(double seconds)
    {
        Scheduler::main().advance(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets a permission answer from the worker thread reach the main queue.
    static void settle() { TemporaryDataDirectory::settle(); }

    // A click as the user makes it, at that point of the window: it reaches whatever takes clicks
    // there, so a hidden or see-through control lets it through.
    static void tap(QWidget* widget, QPoint at = {})
    {
        QVERIFY(widget);
        QWindow* window = widget->window()->windowHandle();
        QVERIFY(window);
        const QPoint point = widget->mapTo(widget->window(), at.isNull() ? widget->rect().center() : at);
        QTest::mousePress(window, Qt::LeftButton, {}, point);
        QTest::mouseRelease(window, Qt::LeftButton, {}, point);
    }

    // Taps next and lets the pages arrive.
    void tapNext()
    {
        tap(next());
        advance(1.5);
    }

    // Types the name into the onboarding's own field and goes on to the greeting, taking the first
    // row of the two pages between. Returns the name as the field took it.
    QString typeNameAndGoToGreeting(const QString& typed)
    {
        tapNext();
        QLineEdit* field = page<OnboardingNameViewController>(1)->nameField();
        QTest::keyClicks(field, typed);
        const QString name = field->text();
        tapNext();
        for (const int index : { 2, 3 }) {
            tap(page<OnboardingTableViewController>(index)->tableView()->cellForRowAt({ 0, 0 }));
            tapNext();
        }
        return name;
    }

    // First of all, before any data folder is set.
    LocalNotificationCenter& notifications = notificationCenter();
    TemporarySettings settings;
    TemporaryDataDirectory data;
    std::unique_ptr<Window> window;
};

// The settings screen as the user reaches it: the main screen at the root of a window, and the
// settings opened from the mode screen's button, on the virtual clock with settings, data and
// notifications of their own, the desktop services only recorded and reminders granted.
class SettingsFixture {
public:
    SettingsFixture()
    {
        registerBundleFonts();
        installProgramTranslations();
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
        Scheduler::main().useVirtualClock();
        DesktopServices::setRecordingOnly(true);
        DesktopServices::recorded() = {};
        DesktopServices::setCanSendMailForTesting(true);
        DesktopServices::setCanOpenLinksForTesting(true);
        notificationCenter().removeAllPendingNotificationRequests();
        notificationCenter().removeAllDeliveredNotifications();
        notificationCenter().setNotificationsAllowed(true);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
    }

    ~SettingsFixture()
    {
        window.reset();
        TemporaryDataDirectory::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopServices::setCanSendMailForTesting(std::nullopt);
        DesktopServices::setCanOpenLinksForTesting(std::nullopt);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(std::nullopt);
    }

    // The alert the screen on top shows, if any.
    [[nodiscard]] AlertController* alert() const { return qobject_cast<AlertController*>(top()); }

    // Opens the main screen and from it the settings; the settings read what is stored by now.
    SettingsViewController* open()
    {
        window = std::make_unique<Window>();
        window->setRootViewController(
            Storyboard::named(QStringLiteral("Main")).instantiateViewController(QStringLiteral("main")));
        window->makeKeyAndVisible();
        advance(0.1);
        auto* tabs = qobject_cast<TabBarController*>(window->rootViewController());
        auto* mode = tabs ? qobject_cast<ModeViewController*>(tabs->viewControllers().at(0)) : nullptr;
        if (!mode)
            return nullptr;
        OnboardingFixture::tap(mode->settingsButton());
        advance(1);
        return settingsScreen();
    }

    [[nodiscard]] ViewController* top() const { return window->topViewController(); }
    [[nodiscard]] SettingsViewController* settingsScreen() const
    {
        auto* tabs = window->rootViewController();
        return qobject_cast<SettingsViewController*>(tabs ? tabs->presentedViewController() : nullptr);
    }
    [[nodiscard]] SettingsTableViewController* table() const
    {
        return settingsScreen() ? settingsScreen()->settingsTableViewController() : nullptr;
    }

    // Clicks the row as the user does, after scrolling it into sight.
    void tapRow(int row) const
    {
        TableView* tableView = table()->tableView();
        const QRectF rect = tableView->rectForRowAt({ 0, row });
        if (rect.top() < tableView->contentOffset()
            || rect.bottom() > tableView->contentOffset() + tableView->viewport()->height())
            tableView->setContentOffset(rect.top());
        TableViewCell* cell = tableView->cellForRowAt({ 0, row });
        QVERIFY(cell);
        OnboardingFixture::tap(tableView->viewport(), cell->geometry().center());
    }

    // Moves the clock on, then deletes what the screens handed over for deletion, as the running
    // program's event loop does between events.
    static void advance(double seconds)
    {
        Scheduler::main().advance(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LocalNotificationCenter& notifications = notificationCenter();
    TemporarySettings settings;
    TemporaryDataDirectory data;
    std::unique_ptr<Window> window;
};

// The summary of a learning day failed at 30 %, shown for the user of a given name in a window of
// its own (of the given size, else the default one) on the virtual clock: its title consoles the
// user by name.
class ConsolingSummaryFixture {
public:
    // False when the window did not show or the summary could not be made.
    bool present(const QString& name, std::optional<QSize> size = std::nullopt)
    {
        registerBundleFonts();
        Scheduler::main().useVirtualClock();
        DesktopServices::setRecordingOnly(true);
        settings.defaults().set(QStringLiteral("name"), name);
        if (size)
            window.resize(*size);
        auto* root = new ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        if (!QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds))
            return false;
        GameResult result;
        result._learningDayNumber = 2;
        result._trainingMode = TrainingMode(TrainingMode::solvane).rawValue();
        result._questionResults = { { QStringLiteral("C"), 1, 0 } };
        result.overallPercentage = 0.3f;
        summary = qobject_cast<SummaryViewController*>(Storyboard::named(QStringLiteral("Main"))
                .instantiateSegueDestination(SummaryViewController::segueIdentifier));
        if (!summary)
            return false;
        summary->setResult(result);
        root->present(summary, false);
        OnboardingFixture::advance(5);
        return true;
    }

    TemporarySettings settings;
    Window window;
    SummaryViewController* summary = nullptr;
};
