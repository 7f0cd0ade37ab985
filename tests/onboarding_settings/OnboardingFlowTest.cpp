// The onboarding from the first page to the main screen: what it stores on the way, the
// notification permission granted and refused (the alert that says why and offers the way on), the
// no-thanks way out, the end reached once however fast the user taps, pages that follow the window
// and move only by the buttons, and the start page's wave, which runs only while it is in sight.

#include "ScreenFixtures.h"

#include "app/BlurryTabBarController.h"
#include "controls/SineWaveView.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/OnboardingNameLabelViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingReminderViewController.h"
#include "onboarding_settings/OnboardingStartViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "persistence/NotificationScheduler.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/DatePicker.h"
#include "ui_kit/TableView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWheelEvent>

namespace {

void clickRow(TableView* table, int section)
{
    const QRectF rect = table->rectForRowAt({ section, 0 });
    if (rect.bottom() > table->contentOffset() + table->viewport()->height())
        table->setContentOffset(rect.top());
    TableViewCell* cell = table->cellForRowAt({ section, 0 });
    QVERIFY(cell);
    OnboardingFixture::tap(table->viewport(), cell->geometry().center());
}

// Walks from the first page to the reminder page as a user does: a name, an instrument, a goal.
void walkToReminderPage(OnboardingFixture& onboarding, const QString& name = QStringLiteral("Ada"))
{
    onboarding.tapNext();
    auto* namePage = onboarding.page<OnboardingNameViewController>(1);
    QTest::keyClicks(namePage->nameField(), name);
    onboarding.tapNext();
    clickRow(onboarding.page<OnboardingTableViewController>(2)->tableView(), 0);
    onboarding.tapNext();
    clickRow(onboarding.page<OnboardingTableViewController>(3)->tableView(), 1);
    onboarding.tapNext();
    onboarding.tapNext();
    QCOMPARE(onboarding.onboarding()->page(), OnboardingContainerViewController::reminderPage);
}

bool isMainScreen(ViewController* screen) { return qobject_cast<BlurryTabBarController*>(screen) != nullptr; }

}

class OnboardingFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void firstPageWaitsForTheNameAfterNext()
    {
        OnboardingFixture onboarding;
        QCOMPARE(onboarding.onboarding()->viewControllers().size(), std::size_t(7));
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
        QCOMPARE(View::alpha(onboarding.noThanks()), 0.0);

        OnboardingFixture::tap(onboarding.next());
        // Hidden at once; the pages start to move 0.3 s later.
        QCOMPARE(View::alpha(onboarding.next()), 0.0);
        QCOMPARE(onboarding.onboarding()->page(), 1);
        OnboardingFixture::advance(0.29);
        QCOMPARE(onboarding.shownOffset(), 0.0);
        OnboardingFixture::advance(0.9);
        QCOMPARE(onboarding.shownOffset(), double(onboarding.window->width()));

        // A hidden button takes no clicks.
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(1);
        QCOMPARE(onboarding.onboarding()->page(), 1);

        auto* namePage = onboarding.page<OnboardingNameViewController>(1);
        QTest::keyClicks(namePage->nameField(), QStringLiteral("Ada"));
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
        QCOMPARE(onboarding.settings.defaults().string(QStringLiteral("name")), QStringLiteral("Ada"));
        // Deleting the name again takes the button away and stores the empty name.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(namePage->nameField(), Qt::Key_Backspace);
        QCOMPARE(View::alpha(onboarding.next()), 0.0);
        QVERIFY(onboarding.settings.defaults().contains(QStringLiteral("name")));
        QCOMPARE(onboarding.settings.defaults().string(QStringLiteral("name")), QString());
    }

    // Return presses Next; in a text field it is the field's own and turns no page.
    void returnPressesNext()
    {
        OnboardingFixture onboarding;
        QTest::keyClick(onboarding.window.get(), Qt::Key_Return);
        QCOMPARE(onboarding.onboarding()->page(), 1);
        OnboardingFixture::advance(1.2);
        auto* namePage = onboarding.page<OnboardingNameViewController>(1);
        QTest::keyClicks(namePage->nameField(), QStringLiteral("Ada"));
        QTest::keyClick(namePage->nameField(), Qt::Key_Return);
        OnboardingFixture::advance(1.2);
        QCOMPARE(onboarding.onboarding()->page(), 1);
        onboarding.window->setFocus();
        QTest::keyClick(onboarding.window.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(onboarding.onboarding()->page(), 2);
    }

    void grantedPermissionEndsOnTheMainScreenWithTheAnswersStored()
    {
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        UserDefaults& defaults = onboarding.settings.defaults();
        QCOMPARE(defaults.string(QStringLiteral("name")), QStringLiteral("Ada"));
        QCOMPARE(defaults.integer(QStringLiteral("instrument")), qint64(Instrument::voice));
        QCOMPARE(defaults.array(QStringLiteral("goals")), QVariantList { QStringLiteral("Improve my aural skills") });
        QCOMPARE(onboarding.page<OnboardingNameLabelViewController>(4)->nameLabel()->text(),
            QStringLiteral("Nice to meet you, Ada!"));
        // On the reminder page: both buttons, and the review asked for once.
        QCOMPARE(View::alpha(onboarding.noThanks()), 1.0);
        QCOMPARE(DesktopServices::recorded().reviewRequests, 1);
        // The picker untouched: nothing stored yet.
        QVERIFY(!VelkUserDefaults().notificationDate());

        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(0.49);
        QVERIFY(!defaults.contains(QStringLiteral("hasSeenTutorial")));
        QVERIFY(!onboarding.onboarding()->presentedViewController());
        OnboardingFixture::advance(0.02);
        QVERIFY(onboarding.onboarding()->notificationPermissionGranted());
        QVERIFY(defaults.boolean(QStringLiteral("notificationsOn")));
        QVERIFY(defaults.boolean(QStringLiteral("hasSeenTutorial")));
        OnboardingFixture::advance(1);
        QVERIFY(isMainScreen(onboarding.top()));
        QCOMPARE(onboarding.top()->transitioningDelegate(), onboarding.onboarding());

        // The reminder is scheduled at the time the picker showed, which was stored with the answer.
        const QTime shown = OnboardingReminderViewController::suggestedTime();
        QCOMPARE(VelkUserDefaults().notificationDate()->time(), shown);
        const QList<NotificationRequest> pending = onboarding.notifications.pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().identifier, NotificationScheduler::reminderIdentifier);
        QCOMPARE(pending.first().hour, shown.hour());
        QCOMPARE(pending.first().minute, shown.minute());
    }

    void aTurnedPickerIsTheReminderTime()
    {
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        DatePicker* picker = onboarding.page<OnboardingReminderViewController>(5)->picker();
        // A turn of the minute wheel by the user stores the time at once.
        QTest::keyClick(picker->minuteWheel(), Qt::Key_Down);
        OnboardingFixture::advance(1);
        const QTime turned = picker->time();
        QVERIFY(turned != OnboardingReminderViewController::suggestedTime());
        QVERIFY(VelkUserDefaults().notificationDate());
        QCOMPARE(VelkUserDefaults().notificationDate()->time(), turned);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        QVERIFY(isMainScreen(onboarding.top()));
        const QList<NotificationRequest> pending = onboarding.notifications.pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(QTime(pending.first().hour, pending.first().minute), turned);
    }

    // On a desktop the refusal is usually the machine's: an alert names the cause and offers the way
    // on without a reminder; staying keeps the page as it was, and next asks again.
    void refusedPermissionSaysWhyAndStays_data()
    {
        QTest::addColumn<bool>("noService");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no notification service") << true << QStringLiteral("No notification service answered");
        QTest::newRow("refused") << false << QStringLiteral("refused");
    }
    void refusedPermissionSaysWhyAndStays()
    {
        QFETCH(bool, noService);
        QFETCH(QString, cause);
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(
            false, noService ? std::optional(LocalNotificationCenter::noServiceError()) : std::nullopt);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        auto* alert = qobject_cast<AlertController*>(onboarding.top());
        QVERIFY(alert);
        QVERIFY2(alert->message().contains(cause), qPrintable(alert->message()));
        QCOMPARE(alert->actions().size(), std::size_t(2));
        QCOMPARE(alert->actions().at(0).title, QStringLiteral("Go On Without a Reminder"));
        QCOMPARE(alert->actions().at(1).style, AlertController::Action::Style::cancel);

        // Staying: the page as it was, nothing stored.
        QVERIFY(alert->backAction());
        OnboardingFixture::advance(1);
        QCOMPARE(onboarding.top(), onboarding.onboarding());
        QCOMPARE(onboarding.onboarding()->page(), OnboardingContainerViewController::reminderPage);
        QVERIFY(!onboarding.settings.defaults().contains(QStringLiteral("notificationsOn")));
        for (Button* button : { onboarding.next(), onboarding.noThanks() }) {
            QCOMPARE(View::alpha(button), 1.0);
            QVERIFY(button->isEnabled());
        }
        QVERIFY(onboarding.notifications.pendingNotificationRequests().isEmpty());

        // Next asks again.
        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        QVERIFY(isMainScreen(onboarding.top()));
        QVERIFY(onboarding.settings.defaults().boolean(QStringLiteral("notificationsOn")));
    }

    // Going on from the alert is "No thanks": the main screen, and no reminder stored or scheduled.
    void goingOnWithoutAReminderActsAsNoThanks()
    {
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(false, LocalNotificationCenter::noServiceError());
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        auto* alert = qobject_cast<AlertController*>(onboarding.top());
        QVERIFY(alert);
        // Return answers the offered way on.
        QTest::keyClick(alert->view(), Qt::Key_Return);
        OnboardingFixture::advance(2);
        QVERIFY(isMainScreen(onboarding.top()));
        QVERIFY(onboarding.settings.defaults().boolean(QStringLiteral("hasSeenTutorial")));
        QVERIFY(!onboarding.onboarding()->notificationPermissionGranted());
        QVERIFY(!onboarding.settings.defaults().contains(QStringLiteral("notificationsOn")));
        QVERIFY(!VelkUserDefaults().notificationDate());
        QVERIFY(onboarding.notifications.pendingNotificationRequests().isEmpty());
    }

    void noThanksEndsWithoutAskingOrTouchingReminders()
    {
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
        OnboardingFixture::tap(onboarding.noThanks());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        QVERIFY(isMainScreen(onboarding.top()));
        QVERIFY(onboarding.settings.defaults().boolean(QStringLiteral("hasSeenTutorial")));
        QVERIFY(!onboarding.onboarding()->notificationPermissionGranted());
        QVERIFY(!onboarding.settings.defaults().contains(QStringLiteral("notificationsOn")));
        QVERIFY(!VelkUserDefaults().notificationDate());
        QVERIFY(onboarding.notifications.pendingNotificationRequests().isEmpty());
    }

    // However fast the taps come, the main screen is presented once and no tap skips a page.
    void fastTapsPresentTheMainScreenOnce_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::newRow("next with permission") << true;
        QTest::newRow("no thanks") << false;
    }
    void fastTapsPresentTheMainScreenOnce()
    {
        QFETCH(bool, permission);
        OnboardingFixture onboarding;
        walkToReminderPage(onboarding);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot present")));
        Button* button = permission ? onboarding.next() : onboarding.noThanks();
        for (int tap = 0; tap < 6; ++tap) {
            OnboardingFixture::tap(button);
            OnboardingFixture::tap(onboarding.next());
            OnboardingFixture::settle();
            OnboardingFixture::advance(0.2);
        }
        OnboardingFixture::advance(2);
        ViewController* main = onboarding.onboarding()->presentedViewController();
        QVERIFY(isMainScreen(main));
        QVERIFY(!main->presentedViewController());
        QCOMPARE(onboarding.top(), main);
        QCOMPARE(onboarding.onboarding()->page(), OnboardingContainerViewController::reminderPage + 1);
        QCOMPARE(onboarding.notifications.pendingNotificationRequests().size(), permission ? 1 : 0);
    }

    void tapsWhileThePagesMoveSkipNothing()
    {
        OnboardingFixture onboarding;
        onboarding.tapNext();
        QTest::keyClicks(onboarding.page<OnboardingNameViewController>(1)->nameField(), QStringLiteral("Ada"));
        onboarding.tapNext();
        clickRow(onboarding.page<OnboardingTableViewController>(2)->tableView(), 3);
        onboarding.tapNext();
        clickRow(onboarding.page<OnboardingTableViewController>(3)->tableView(), 0);
        // A double click on next on the goals page lands on the greeting, not beyond it.
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(0.1);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(2);
        QCOMPARE(onboarding.onboarding()->page(), 4);
        // And one on the greeting lands on the reminder page without asking for permission.
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(0.1);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::settle();
        OnboardingFixture::advance(2);
        QCOMPARE(onboarding.onboarding()->page(), OnboardingContainerViewController::reminderPage);
        QVERIFY(!onboarding.onboarding()->presentedViewController());
        QVERIFY(!onboarding.settings.defaults().contains(QStringLiteral("notificationsOn")));
    }

    void emptyNameGreetsWithoutAName()
    {
        OnboardingFixture onboarding;
        onboarding.tapNext();
        auto* namePage = onboarding.page<OnboardingNameViewController>(1);
        QTest::keyClicks(namePage->emailField(), QStringLiteral("x@y.z"));
        // Return in the e-mail field goes on without a name.
        QTest::keyClick(namePage->emailField(), Qt::Key_Return);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 2);
        clickRow(onboarding.page<OnboardingTableViewController>(2)->tableView(), 2);
        onboarding.tapNext();
        clickRow(onboarding.page<OnboardingTableViewController>(3)->tableView(), 2);
        onboarding.tapNext();
        QCOMPARE(onboarding.page<OnboardingNameLabelViewController>(4)->nameLabel()->text(),
            QStringLiteral("Nice to meet you, !"));
        // The next button came back when the greeting arrived.
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
    }

    void pagesFollowTheWindow()
    {
        OnboardingFixture onboarding;
        onboarding.tapNext();
        QTest::keyClicks(onboarding.page<OnboardingNameViewController>(1)->nameField(), QStringLiteral("Ada"));
        onboarding.tapNext();
        // Grown while on the instrument page, and again in the middle of the slide to the goals.
        onboarding.window->resize(700, 900);
        OnboardingFixture::advance(0.1);
        const auto pageInSight = [&](int index) {
            QWidget* pageView = onboarding.onboarding()->viewControllers().at(index)->view();
            return QRect(pageView->mapTo(onboarding.window.get(), QPoint(0, 0)), pageView->size());
        };
        QCOMPARE(pageInSight(2), onboarding.window->rect());
        QCOMPARE(onboarding.shownOffset(), 2 * 700.0);
        clickRow(onboarding.page<OnboardingTableViewController>(2)->tableView(), 0);
        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(0.5);
        onboarding.window->resize(500, 820);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 3);
        QCOMPARE(pageInSight(3), onboarding.window->rect());
        // The buttons stay inside the window.
        const QRect next(onboarding.next()->mapTo(onboarding.window.get(), QPoint(0, 0)), onboarding.next()->size());
        QVERIFY(onboarding.window->rect().contains(next));
    }

    void onlyTheButtonsMoveThePages()
    {
        OnboardingFixture onboarding;
        ScrollView* scroll = onboarding.onboarding()->scrollView();
        const QPointF centre = QRectF(scroll->rect()).center();
        for (const QPoint delta : { QPoint(0, -360), QPoint(-360, 0), QPoint(0, 360) }) {
            QWheelEvent wheel(centre, scroll->mapToGlobal(centre), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(scroll, &wheel);
            OnboardingFixture::advance(1);
        }
        QCOMPARE(onboarding.shownOffset(), 0.0);
        // A drag across the page does not pull the next one in either.
        QTest::mousePress(scroll, Qt::LeftButton, {}, QPoint(380, 300));
        for (int x = 360; x > 20; x -= 40)
            QTest::mouseMove(scroll, QPoint(x, 300));
        QTest::mouseRelease(scroll, Qt::LeftButton, {}, QPoint(20, 300));
        OnboardingFixture::advance(1);
        QCOMPARE(onboarding.shownOffset(), 0.0);
        QCOMPARE(onboarding.onboarding()->page(), 0);
        // The keys of the page out of sight are out of reach: the name field waits for its page.
        auto* namePage = onboarding.page<OnboardingNameViewController>(1);
        QVERIFY(!namePage->nameField()->isEnabled());
        onboarding.tapNext();
        QVERIFY(namePage->nameField()->isEnabled());
        QVERIFY(!onboarding.page<OnboardingStartViewController>(0)->view()->isEnabled());
    }

    // Tab walks only the controls of the page in sight and the buttons, so it never pulls another
    // page into view; the keys move the onboarding on as the buttons do.
    void keyboardStaysOnThePageInSight()
    {
        OnboardingFixture onboarding;
        onboarding.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(onboarding.window.get()));
        const auto pageOf = [&](QWidget* widget) {
            for (int i = 0; i < int(onboarding.onboarding()->viewControllers().size()); ++i) {
                if (onboarding.onboarding()->viewControllers().at(i)->view()->isAncestorOf(widget))
                    return i;
            }
            return -1;
        };
        QTest::keyClick(onboarding.window.get(), Qt::Key_Tab);
        for (int press = 0; press < 6; ++press) {
            QCOMPARE(pageOf(QApplication::focusWidget()), -1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            OnboardingFixture::advance(0.5);
            QCOMPARE(onboarding.shownOffset(), 0.0);
        }
        QCOMPARE(QApplication::focusWidget(), onboarding.next());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 1);
        auto* namePage = onboarding.page<OnboardingNameViewController>(1);
        QCOMPARE(QApplication::focusWidget(), namePage->nameField());
        const double offset = onboarding.shownOffset();
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            OnboardingFixture::advance(0.5);
            QVERIFY(pageOf(QApplication::focusWidget()) == 1 || pageOf(QApplication::focusWidget()) == -1);
            QCOMPARE(onboarding.shownOffset(), offset);
        }
    }

    void startPageWaveRunsOnlyInSight()
    {
        OnboardingFixture onboarding;
        auto* start = onboarding.page<OnboardingStartViewController>(0);
        QVERIFY(start->isAnimating());
        // 0.004 a frame: up to 0.7, then swinging between 0.3 and 0.7.
        double highest = 0;
        double lowestAfterPeak = 1;
        double previous = start->currentAmplitude();
        for (int frame = 0; frame < 600; ++frame) {
            OnboardingFixture::advance(Scheduler::frameInterval);
            const double level = start->currentAmplitude();
            QVERIFY(std::abs(level - previous) < 2.5 * OnboardingStartViewController::amplitudeStep);
            QCOMPARE(start->waveform()->amplitude(), level);
            highest = std::max(highest, level);
            if (highest >= 0.7)
                lowestAfterPeak = std::min(lowestAfterPeak, level);
            previous = level;
        }
        QVERIFY(highest >= 0.7 && highest < 0.7 + 0.004);
        QVERIFY(lowestAfterPeak <= 0.3 && lowestAfterPeak > 0.3 - 0.004);

        OnboardingFixture::tap(onboarding.next());
        OnboardingFixture::advance(0.5);
        // Still sliding out of sight.
        QVERIFY(start->isAnimating());
        OnboardingFixture::advance(1);
        QVERIFY(!start->isAnimating());
        const double level = start->currentAmplitude();
        OnboardingFixture::advance(1);
        QCOMPARE(start->currentAmplitude(), level);
    }

    void startPageWaveStopsUnderTheMainScreen()
    {
        OnboardingFixture onboarding;
        auto* start = onboarding.page<OnboardingStartViewController>(0);
        QVERIFY(start->isAnimating());
        // An onboarding covered by another screen (as the main screen covers it at the end).
        auto* cover = new ViewController;
        onboarding.onboarding()->present(cover, false);
        QVERIFY(!start->isAnimating());
        cover->dismiss(false);
        QVERIFY(start->isAnimating());
    }
};

QTEST_MAIN(OnboardingFlowTest)
#include "OnboardingFlowTest.moc"
