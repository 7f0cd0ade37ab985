// The settings screen as the user meets it: opened from the mode screen, every row shows and stores
// exactly its values, the switches store, open the note-names row and schedule or remove the
// reminder, the switch tint follows the theme, and the rows that lead away open the theme picker,
// the other apps, the review page and a support mail, or say why they cannot.

#include "ScreenFixtures.h"

#include "controls/AccidentalLabel.h"
#include "controls/IconButton.h"
#include "controls/RoundShadowButton.h"
#include "controls/VerticalSlideAnimationController.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/AppsViewController.h"
#include "onboarding_settings/ExternalLinks.h"
#include "onboarding_settings/OnboardingReminderViewController.h"
#include "onboarding_settings/SettingsTableViewCell.h"
#include "onboarding_settings/ThemeViewController.h"
#include "persistence/NotificationScheduler.h"
#include "platform/Bundle.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Switch.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QUrlQuery>

using Row = SettingsTableViewController::Row;

// Each slot builds its own SettingsFixture, so stored settings, the data folder, the recorded
// desktop calls and the notification requests start empty for each test. The fixture's open()
// builds the main screen and taps the mode screen's settings button, and the settings read
// whatever the test stored before that call.
class SettingsScreenTest final : public QObject {
    Q_OBJECT

private slots:
    // Opens with nothing stored and checks the value each row falls back to, the presentation
    // animator, the table's delegate, and that looking writes nothing back.
    void freshInstallShowsTheDefaults()
    {
        SettingsFixture fixture;
        SettingsViewController* screen = fixture.open();
        QVERIFY(screen);
        QCOMPARE(fixture.top(), screen);
        // The screen's own transitioning delegate must hand out a vertical slide for its
        // presentation. dynamic_cast on the returned pointer fails the check for any other kind of
        // animator.
        QVERIFY(dynamic_cast<VerticalSlideAnimationController*>(
            screen->transitioningDelegate()->animationControllerForPresented(screen, nullptr, nullptr).get()));
        SettingsTableViewController* table = fixture.table();
        QVERIFY(table);
        QCOMPARE(table->delegate(), static_cast<SettingsTableViewControllerDelegate*>(screen));
        // The default naming style shows the flat sign alone, with accidentals not raised.
        QCOMPARE(table->displayLabel()->text(), QStringLiteral("♭"));
        QVERIFY(!table->displayLabel()->makesAccidentalsSuperscript());
        QCOMPARE(table->transpositionLabel()->text(), QStringLiteral("C"));
        QCOMPARE(table->soundLabel()->text(), QStringLiteral("Piano"));
        QVERIFY(!table->keyboardSwitch()->isOn());
        QVERIFY(table->noteNameSwitch()->isOn());
        QVERIFY(!table->notificationsSwitch()->isOn());
        // The keyboard switch is off by default, so the note-names row under it is collapsed to
        // zero height but still exists.
        QCOMPARE(table->tableView()->rectForRowAt({ 0, Row::noteNamesRow }).height(), 0.0);
        // Nothing is written by looking.
        QVERIFY(!fixture.settings.defaults().contains(QStringLiteral("displayMode")));
    }

    void storedValuesAreShown()
    {
        SettingsFixture fixture;
        UserDefaults& defaults = fixture.settings.defaults();
        // Each stored number reaches its label through the program's own tables. Display mode 2
        // reads "Solfege (♯)", transposition 9 in that style reads "Re♯", and sound 4 reads
        // "Synthesizer".
        defaults.set(QStringLiteral("displayMode"), 2);
        defaults.set(QStringLiteral("transposition"), 9);
        defaults.set(QStringLiteral("sound"), 4);
        defaults.set(QStringLiteral("keyboardOn"), true);
        defaults.set(QStringLiteral("keyboardNoteNamesOn"), false);
        defaults.set(QStringLiteral("notificationsOn"), true);
        fixture.open();
        SettingsTableViewController* table = fixture.table();
        QCOMPARE(table->displayLabel()->text(), QStringLiteral("Solfege (♯)"));
        QCOMPARE(table->transpositionLabel()->text(), QStringLiteral("Re♯"));
        QCOMPARE(table->soundLabel()->text(), QStringLiteral("Synthesizer"));
        QVERIFY(table->keyboardSwitch()->isOn());
        QVERIFY(!table->noteNameSwitch()->isOn());
        QVERIFY(table->notificationsSwitch()->isOn());
        // With the keyboard on, the note-names row stands fully open at 84, the same height the
        // animation test waits for.
        QCOMPARE(table->tableView()->rectForRowAt({ 0, Row::noteNamesRow }).height(), 84.0);
    }

    // Four taps on the naming style come back to the first; the transposition follows each one.
    void namingStyleCycles()
    {
        SettingsFixture fixture;
        // Transposition 7 reads "D♭" in the default style. Each entry of expected is what one more
        // tap stores and shows. The stored run 2, 3, 0, 1 shows that the style starts at 1 and
        // steps through four values modulo 4.
        fixture.settings.defaults().set(QStringLiteral("transposition"), 7);
        fixture.open();
        SettingsTableViewController* table = fixture.table();
        QCOMPARE(table->transpositionLabel()->text(), QStringLiteral("D♭"));
        const struct {
            int stored;
            const char* style;
            const char* transposition;
        } expected[] = { { 2, "Solfege (♯)", "Do♯" }, { 3, "Solfege (♭)", "Re♭" }, { 0, "♯", "C♯" }, { 1, "♭", "D♭" } };
        for (const auto& step : expected) {
            fixture.tapRow(Row::displayModeRow);
            // The stored display mode is checked after every tap, so each tap writes at once
            // rather than only when the screen closes.
            QCOMPARE(fixture.settings.defaults().object(QStringLiteral("displayMode")), QVariant(qint64(step.stored)));
            QCOMPARE(table->displayLabel()->text(), QString::fromUtf8(step.style));
            QCOMPARE(table->transpositionLabel()->text(), QString::fromUtf8(step.transposition));
        }
        // Each tap gives one light-impact haptic, four in all. The fixture cleared recorded() in
        // its constructor, so earlier tests add nothing here.
        QCOMPARE(DesktopServices::recorded().haptics, std::vector<Haptic>(4, Haptic::lightImpact));
        // The row does not stay selected.
        QVERIFY(table->tableView()->indexPathsForSelectedRows().empty());
    }

    void soundCycles()
    {
        SettingsFixture fixture;
        fixture.open();
        // The names are listed in the order taps reach them. The stored sound after tap n is (n +
        // 1) mod 6, so the sixth tap (n = 5) stores 0 and shows "Piano" again, the default.
        const char* names[] = { "Guitar", "Cello", "Flute", "Synthesizer", "Sine Wave", "Piano" };
        for (int tap = 0; tap < 6; ++tap) {
            fixture.tapRow(Row::soundRow);
            QCOMPARE(fixture.settings.defaults().object(QStringLiteral("sound")), QVariant(qint64((tap + 1) % 6)));
            QCOMPARE(fixture.table()->soundLabel()->text(), QString::fromLatin1(names[tap]));
        }
    }

    // Rows pair a stored value with a direction. The results make 0 to 11 a ring: 11 up gives 0,
    // and 0 down gives 11. An unset key, 40 and a text all step as if from 6, the value shown as
    // "C", because up gives 7 and down gives 5. The value 12 in the "none" rows steps up to 0 and
    // down to 11.
    void transpositionStepsASemitone_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unset, up: C♯") << QVariant() << true << 7 << QStringLiteral("D♭");
        QTest::newRow("unset, down: B") << QVariant() << false << 5 << QStringLiteral("B");
        QTest::newRow("F up wraps to F♯") << QVariant(11) << true << 0 << QStringLiteral("G♭");
        QTest::newRow("F♯ down wraps to F") << QVariant(0) << false << 11 << QStringLiteral("F");
        QTest::newRow("none up: F♯") << QVariant(12) << true << 0 << QStringLiteral("G♭");
        QTest::newRow("none down: F") << QVariant(12) << false << 11 << QStringLiteral("F");
        QTest::newRow("out of range reads as C") << QVariant(40) << true << 7 << QStringLiteral("D♭");
        QTest::newRow("a text reads as C") << QVariant(QStringLiteral("x")) << false << 5 << QStringLiteral("B");
    }
    void transpositionStepsASemitone()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, up);
        QFETCH(int, result);
        QFETCH(QString, shown);
        SettingsFixture fixture;
        // Only a valid QVariant is written, so the "unset" rows leave the key absent instead of
        // storing an empty value.
        if (stored.isValid())
            fixture.settings.defaults().set(QStringLiteral("transposition"), stored);
        fixture.open();
        SettingsTableViewController* table = fixture.table();
        // The plus or minus button is tapped directly, not through tapRow, and exactly one haptic
        // must follow.
        OnboardingFixture::tap(up ? table->transpositionPlusButton() : table->transpositionMinusButton());
        QCOMPARE(fixture.settings.defaults().object(QStringLiteral("transposition")), QVariant(qint64(result)));
        QCOMPARE(table->transpositionLabel()->text(), shown);
        QCOMPARE(DesktopServices::recorded().haptics.size(), std::size_t(1));
    }

    void keyboardSwitchOpensTheNoteNamesRow()
    {
        SettingsFixture fixture;
        fixture.open();
        SettingsTableViewController* table = fixture.table();
        UserDefaults& defaults = fixture.settings.defaults();
        // The cell is fetched before the switch is tapped so its height can be sampled while the
        // row animates.
        TableViewCell* noteNames = table->cell(Row::noteNamesRow);
        OnboardingFixture::tap(table->keyboardSwitch());
        QVERIFY(defaults.boolean(QStringLiteral("keyboardOn")));
        // The row opens in an animation.
        SettingsFixture::advance(0.1);
        QVERIFY(noteNames->height() > 0 && noteNames->height() < 84);
        SettingsFixture::advance(0.5);
        QCOMPARE(noteNames->height(), 84);
        QVERIFY(table->noteNameSwitch()->isVisibleTo(fixture.window.get()));

        // The note-names switch can only be reached once its row is open. Tapping it stores an
        // explicit false, which the collapse below must leave untouched.
        OnboardingFixture::tap(table->noteNameSwitch());
        QCOMPARE(defaults.object(QStringLiteral("keyboardNoteNamesOn")), QVariant(false));
        OnboardingFixture::tap(table->keyboardSwitch());
        QCOMPARE(defaults.object(QStringLiteral("keyboardOn")), QVariant(false));
        SettingsFixture::advance(0.5);
        QCOMPARE(noteNames->height(), 0);
        // The note-names setting keeps its value, and its closed switch is out of reach.
        QCOMPARE(defaults.object(QStringLiteral("keyboardNoteNamesOn")), QVariant(false));
        // NoFocus keeps keyboard focus from landing on a switch inside a zero-height row.
        QCOMPARE(table->noteNameSwitch()->focusPolicy(), Qt::NoFocus);
    }

    void reminderSwitchSchedulesAndRemoves()
    {
        SettingsFixture fixture;
        // A reminder time is stored before the screen opens. It must become the hour and minute of
        // the single pending request.
        VelkUserDefaults().setNotificationDate(QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
        fixture.open();
        Switch* reminders = fixture.table()->notificationsSwitch();
        OnboardingFixture::tap(reminders);
        // The authorization answer comes from a worker thread. settle() lets it reach the main
        // queue before the stored flag and the requests are read; without it the switch would
        // still be waiting for the answer.
        TemporaryDataDirectory::settle();
        QVERIFY(fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QList<NotificationRequest> pending = fixture.notifications.pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().identifier, NotificationScheduler::reminderIdentifier);
        QCOMPARE(QTime(pending.first().hour, pending.first().minute), QTime(7, 30));

        // Switching off must clear both pending and delivered reminders, so nothing from the
        // earlier schedule remains.
        OnboardingFixture::tap(reminders);
        TemporaryDataDirectory::settle();
        QCOMPARE(fixture.settings.defaults().object(QStringLiteral("notificationsOn")), QVariant(false));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
        QVERIFY(fixture.notifications.deliveredNotifications().isEmpty());
    }

    // Where the desktop cannot show a reminder, the switch says why in the onboarding's alert and goes
    // back off: nothing stored as on, no reminder pending, no time promised in the row. A time chosen
    // in the onboarding earlier stays for a later try.
    void reminderSwitchSaysWhyWhereNoReminderCanBeShown_data()
    {
        QTest::addColumn<bool>("noService");
        QTest::addColumn<bool>("timeChosenEarlier");
        QTest::addColumn<QString>("cause");
        // Only the start of the alert message is compared, so text following the cause is free to
        // change.
        const QString noService = QStringLiteral("No notification service answered on this desktop");
        const QString refused = QStringLiteral("The desktop refused Velk's reminders.");
        QTest::newRow("no notification service") << true << false << noService;
        QTest::newRow("no notification service, a time chosen earlier") << true << true << noService;
        QTest::newRow("refused") << false << false << refused;
        QTest::newRow("refused, a time chosen earlier") << false << true << refused;
    }
    void reminderSwitchSaysWhyWhereNoReminderCanBeShown()
    {
        QFETCH(bool, noService);
        QFETCH(bool, timeChosenEarlier);
        QFETCH(QString, cause);
        SettingsFixture fixture;
        const QDateTime chosen(QDate(2024, 3, 1), QTime(7, 30));
        if (timeChosenEarlier)
            VelkUserDefaults().setNotificationDate(chosen);
        // The fixture's constructor granted authorization. This call overrides it with a refusal,
        // carrying the no-service error or no error, before open(), so the first tap already meets
        // it.
        LocalNotificationCenter::setAuthorizationAnswerForTesting(
            false, noService ? std::optional(LocalNotificationCenter::noServiceError()) : std::nullopt);
        fixture.open();
        Switch* reminders = fixture.table()->notificationsSwitch();
        // The row's subtitle label is found by its object name. It is the place a scheduled time
        // would appear.
        QLabel* detail = fixture.table()->cell(Row::notificationsRow)->findChild<QLabel*>(QStringLiteral("rowDetail"));
        QVERIFY(detail);
        OnboardingFixture::tap(reminders);
        TemporaryDataDirectory::settle();
        // Advancing lets the alert's presentation run on the virtual clock, so fixture.alert()
        // finds it on top.
        SettingsFixture::advance(1);

        AlertController* alert = fixture.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Reminders Unavailable"));
        QVERIFY2(alert->message().startsWith(cause), qPrintable(alert->message()));
        QVERIFY(!reminders->isOn());
        QVERIFY(!fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
        QVERIFY(detail->isHidden());
        // A time stored earlier survives the failed attempt. Without one, the refused attempt
        // stores none, unlike the granted case in the suggested-time test.
        QCOMPARE(VelkUserDefaults().notificationDate(), timeChosenEarlier ? std::optional(chosen) : std::nullopt);

        // Return closes the alert on the settings as they were.
        QTest::keyClick(alert->view(), Qt::Key_Return);
        SettingsFixture::advance(1);
        // After Return the settings screen is on top again, and switch, flag and requests are all
        // unchanged by closing the alert.
        QCOMPARE(fixture.top(), fixture.settingsScreen());
        QVERIFY(!reminders->isOn());
        QVERIFY(!fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
    }

    // Switched off again before the desktop answered, the switch stays off whatever the answer.
    void anAnswerAfterTheSwitchWentOffAgainTurnsNothingOn()
    {
        // Both taps land before settle(). The second switches off while the first request's answer
        // is still queued, so when that answer arrives nothing may turn back on and no alert may
        // appear.
        SettingsFixture fixture;
        VelkUserDefaults().setNotificationDate(QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
        fixture.open();
        Switch* reminders = fixture.table()->notificationsSwitch();
        OnboardingFixture::tap(reminders);
        OnboardingFixture::tap(reminders);
        TemporaryDataDirectory::settle();
        SettingsFixture::advance(1);
        QVERIFY(!fixture.alert());
        QVERIFY(!reminders->isOn());
        QVERIFY(!fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
    }

    // After "No thanks" in the onboarding no time is stored: the switch takes the time the onboarding
    // suggests, schedules it and says when in the row.
    void reminderSwitchWithoutATimeTakesTheSuggestedTime()
    {
        // A locale that writes the time as 18:00, whatever the machine's.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The scope guard restores the default locale whenever the test returns, including the
        // early return of a failed QVERIFY, so later tests keep the machine's time format.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        SettingsFixture fixture;
        fixture.open();
        QLabel* detail = fixture.table()->cell(Row::notificationsRow)->findChild<QLabel*>(QStringLiteral("rowDetail"));
        QVERIFY(detail);
        QVERIFY(detail->isHidden());
        OnboardingFixture::tap(fixture.table()->notificationsSwitch());
        TemporaryDataDirectory::settle();
        QVERIFY(fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        // The expected time is read from the onboarding screen's own function, not written out.
        // Only the literal row text further down ties it to 18:00 under the German format.
        const QTime suggested = OnboardingReminderViewController::suggestedTime();
        QVERIFY(VelkUserDefaults().notificationDate());
        QCOMPARE(VelkUserDefaults().notificationDate()->time(), suggested);
        const QList<NotificationRequest> pending = fixture.notifications.pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(QTime(pending.first().hour, pending.first().minute), suggested);
        QVERIFY(detail->isVisibleTo(fixture.table()->cell(Row::notificationsRow)));
        QCOMPARE(detail->text(), QStringLiteral("Every day at 18:00"));

        // Off takes the reminder and the time's subtitle away; the time stays for the next time.
        OnboardingFixture::tap(fixture.table()->notificationsSwitch());
        TemporaryDataDirectory::settle();
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
        QVERIFY(detail->isHidden());
        // Switching off keeps the stored time, so a later switch-on reuses it instead of asking
        // for the suggestion again.
        QCOMPARE(VelkUserDefaults().notificationDate()->time(), suggested);
    }

    // One row per theme index from 0 up to themeCount. Indexes 0, 2, 8 and 10 expect the blue
    // on-tint, and every other index expects the green one.
    void switchTintFollowsTheTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("tint");
        const QColor blue(88, 212, 254);
        const QColor green(75, 216, 100);
        for (int theme = 0; theme < ThemeViewController::themeCount; ++theme) {
            const bool isBlue = theme == 0 || theme == 2 || theme == 8 || theme == 10;
            QTest::addRow("theme %d", theme) << theme << (isBlue ? blue : green);
        }
    }
    void switchTintFollowsTheTheme()
    {
        QFETCH(int, theme);
        QFETCH(QColor, tint);
        SettingsFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        fixture.open();
        SettingsTableViewController* table = fixture.table();
        // All three switches must share the theme's tint, including the note-names switch in its
        // collapsed row.
        for (Switch* control : { table->keyboardSwitch(), table->noteNameSwitch(), table->notificationsSwitch() })
            QCOMPARE(control->onTintColor(), tint);
    }

    void aThemeChosenInThePickerRecoloursTheSwitchesOnReturn()
    {
        // With no theme stored the tint is blue. Picking button 1 and going back must recolour the
        // switches already on screen, here to green, as the tint table gives for index 1.
        SettingsFixture fixture;
        fixture.open();
        QCOMPARE(fixture.table()->keyboardSwitch()->onTintColor(), QColor(88, 212, 254));
        fixture.tapRow(Row::themesRow);
        SettingsFixture::advance(1);
        auto* themes = qobject_cast<ThemeViewController*>(fixture.top());
        QVERIFY(themes);
        // The picker's transition is driven by the settings screen, the same object that animates
        // the settings' own presentation.
        QCOMPARE(themes->transitioningDelegate(), fixture.settingsScreen());
        OnboardingFixture::tap(themes->themeButtons().at(1));
        // The picker's back button is reached by object name inside its view, then tapped like a
        // user click.
        OnboardingFixture::tap(themes->view()->findChild<QAbstractButton*>(QStringLiteral("backButton")));
        SettingsFixture::advance(1);
        QCOMPARE(fixture.top(), fixture.settingsScreen());
        QCOMPARE(fixture.table()->keyboardSwitch()->onTintColor(), QColor(75, 216, 100));
    }

    void rowsLeadToTheirScreens_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("screen");
        QTest::newRow("themes") << int(Row::themesRow) << QStringLiteral("ThemeViewController");
        QTest::newRow("apps") << int(Row::appsRow) << QStringLiteral("AppsViewController");
    }
    void rowsLeadToTheirScreens()
    {
        QFETCH(int, row);
        QFETCH(QString, screen);
        SettingsFixture fixture;
        fixture.open();
        // failOnWarning turns any warning matching "cannot present" into a failure. The second
        // selection below must therefore be ignored quietly, not refused with a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot present")));
        // A second click on the row while the screen slides in presents nothing more.
        fixture.tapRow(row);
        // didSelectRow is called on the controller directly, not through a click. This lands a
        // second selection while the first presentation is still sliding.
        fixture.table()->didSelectRow(*fixture.table()->tableView(), { 0, row });
        // At 0.05 s the new screen is already presented, but its view still sits above the window,
        // with y below zero.
        SettingsFixture::advance(0.05);
        ViewController* presented = fixture.settingsScreen()->presentedViewController();
        QVERIFY(presented);
        QCOMPARE(QString::fromLatin1(presented->metaObject()->className()), screen);
        // It comes down from above.
        QVERIFY(presented->view()->y() < 0);
        SettingsFixture::advance(1);
        QCOMPARE(fixture.top(), presented);
        // Once the slide ends, the presented view covers the window exactly.
        QCOMPARE(presented->view()->geometry(), fixture.window->rect());
        // backAction starts the dismissal and must report that it did. At 0.05 s later the
        // settings view is still below its resting place as it moves up.
        QVERIFY(presented->backAction());
        SettingsFixture::advance(0.05);
        // And leaves the way it came while the settings come back up from below.
        QVERIFY(fixture.settingsScreen()->view()->y() > 0);
        SettingsFixture::advance(1);
        QCOMPARE(fixture.top(), fixture.settingsScreen());
    }

    void backDismissesTheSettings()
    {
        SettingsFixture fixture;
        fixture.open();
        // The back button dismisses the settings themselves. After a second the root has nothing
        // presented and is on top again.
        OnboardingFixture::tap(fixture.settingsScreen()->backButton());
        SettingsFixture::advance(1);
        QVERIFY(!fixture.settingsScreen());
        QCOMPARE(fixture.top(), fixture.window->rootViewController());
    }

    void supportMailGoesToTheSupportAddress()
    {
        SettingsFixture fixture;
        // With a stored address and mail allowed by the fixture, one draft is recorded and nothing
        // is presented over the settings.
        fixture.settings.defaults().set(ExternalLinks::supportAddressKey, QStringLiteral("help@example.org"));
        fixture.open();
        fixture.tapRow(Row::supportRow);
        const auto& mails = DesktopServices::recorded().mails;
        QCOMPARE(mails.size(), std::size_t(1));
        const MailDraft& mail = mails.front();
        QCOMPARE(mail.recipients, QStringList { QStringLiteral("help@example.org") });
        QCOMPARE(mail.subject, QStringLiteral("Velk Help & Support"));
        QVERIFY(mail.body.startsWith(QStringLiteral("Having trouble? We're here to help!")));
        // Only the fixed start and end of the body are compared. The text between them is left
        // free.
        QVERIFY(mail.body.endsWith(QStringLiteral(".\n\n\n\n\n\n ")));
        QVERIFY(!fixture.settingsScreen()->presentedViewController());
    }

    void supportAddressIsASetting_data()
    {
        // Rows marked sent must record one draft with the stored string as its only recipient. The
        // others must record none and show an alert instead.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sent");
        QTest::newRow("another address") << QStringLiteral("help@example.org") << true;
        // Passes the check; every character of it is encoded into the link's recipient.
        QTest::newRow("query characters in the local part") << QStringLiteral("x?cc=spy@example.org") << true;
        QTest::newRow("a second line") << QStringLiteral("help@example.org\nBcc: spy@example.org") << false;
        QTest::newRow("a line feed after it") << QStringLiteral("help@example.org\n") << false;
        QTest::newRow("two addresses") << QStringLiteral("a@example.org,b@example.org") << false;
        QTest::newRow("a link") << QStringLiteral("https://example.org") << false;
    }
    void supportAddressIsASetting()
    {
        QFETCH(QString, stored);
        QFETCH(bool, sent);
        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::supportAddressKey, stored);
        fixture.open();
        fixture.tapRow(Row::supportRow);
        const auto& mails = DesktopServices::recorded().mails;
        QCOMPARE(mails.size(), std::size_t(sent ? 1 : 0));
        // A value that is no address writes no mail, and says so, naming the setting.
        AlertController* alert = fixture.alert();
        // Exactly one outcome per row: either a draft or an alert, never both and never neither.
        QCOMPARE(alert != nullptr, !sent);
        if (!sent) {
            QVERIFY(alert->message().contains(QStringLiteral("not a valid e-mail address")));
            QVERIFY(alert->message().contains(QStringLiteral("\"supportAddress\"")));
            return;
        }
        // The recipient is the stored string unchanged. The mailto link built from the draft
        // carries no cc query item, and its subject decodes back to the mail's subject.
        QCOMPARE(mails.front().recipients, QStringList { stored });
        const QUrl link = DesktopServices::mailtoUrl(mails.front());
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("cc")), QString());
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Velk Help & Support"));
    }

    void withoutAMailProgramTheAlertNamesTheAddress()
    {
        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::supportAddressKey, QStringLiteral("help@example.org"));
        // With mail sending switched off, the tap records no draft. The settings present a
        // one-button alert that ends with the address, so the user can write to it by hand.
        DesktopServices::setCanSendMailForTesting(false);
        fixture.open();
        fixture.tapRow(Row::supportRow);
        QVERIFY(DesktopServices::recorded().mails.empty());
        auto* alert = qobject_cast<AlertController*>(fixture.settingsScreen()->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Oops"));
        QVERIFY(alert->message().endsWith(QStringLiteral("email us at help@example.org.")));
        QCOMPARE(alert->actions().size(), std::size_t(1));
        QCOMPARE(alert->actions().front().title, QStringLiteral("Ok"));
        QCOMPARE(alert->actions().front().style, AlertController::Action::Style::defaultStyle);
        // The alert finishes presenting before its only action is tapped. Tapping that action
        // dismisses it, leaving nothing over the settings.
        SettingsFixture::advance(1);
        alert->tapAction(0);
        SettingsFixture::advance(1);
        QVERIFY(!fixture.settingsScreen()->presentedViewController());
    }

    // The alert's key keeps the phone's words; the program's English translation speaks of the desktop.
    void englishAlertSpeaksOfTheDesktopsMailProgram()
    {
        QTranslator english;
        QVERIFY(
            english.load(QStringLiteral("velk_en"), Bundle::main().resourcePath() + QStringLiteral("/translations")));
        // The source key keeps the phone's wording. Only its English translation is required to
        // drop the phone's mail app and speak of a mail program.
        const char* key = "It looks like you haven't setup Apple Mail. Setup mail in settings, or use your favorite "
                          "email app and email us at ";
        const QString translated = english.translate("velk", key);
        QVERIFY(!translated.isEmpty());
        QVERIFY(!translated.contains(QStringLiteral("Apple")));
        QVERIFY(translated.contains(QStringLiteral("mail program")));
        QVERIFY(translated.endsWith(QStringLiteral("email us at ")));

        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::supportAddressKey, QStringLiteral("help@example.org"));
        DesktopServices::setCanSendMailForTesting(false);
        fixture.open();
        fixture.tapRow(Row::supportRow);
        auto* alert = qobject_cast<AlertController*>(fixture.settingsScreen()->presentedViewController());
        QVERIFY(alert);
        // The message shown is the translation followed by the address and a full stop. The alert
        // therefore uses the translated key, not the source text.
        QCOMPARE(alert->message(), translated + QStringLiteral("help@example.org."));
    }

    void linksOpenTheirStorePages()
    {
        SettingsFixture fixture;
        fixture.settings.defaults().set(
            ExternalLinks::writeReviewPageKey, QStringLiteral("https://example.org/review"));
        fixture.settings.defaults().set(ExternalLinks::quintelStorePageKey, QStringLiteral("https://example.org/q"));
        fixture.open();
        // The review row opens its stored page with an action=write-review query added. The
        // top-left icon opens the quintel page exactly as stored, equal to the screen's
        // quintelURL().
        fixture.tapRow(Row::reviewRow);
        OnboardingFixture::tap(fixture.settingsScreen()->topLeftIcon());
        const auto& opened = DesktopServices::recorded().openedLinks;
        QCOMPARE(opened.size(), std::size_t(2));
        QCOMPARE(opened.at(0).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral("action")), QStringLiteral("write-review"));
        QCOMPARE(opened.at(1), QUrl(QStringLiteral("https://example.org/q")));
        QCOMPARE(opened.at(1), fixture.settingsScreen()->quintelURL());
    }

    void linkSettingsOpenOnlyHttps_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        // Only https opens. A page without the action query gets "?action=write-review" appended.
        // A page that already carries that query next to others, as with id=7, opens unchanged.
        // The http, file and script rows open nothing.
        QTest::newRow("https") << QStringLiteral("https://example.org/review")
                               << QStringLiteral("https://example.org/review?action=write-review");
        QTest::newRow("keeps its query") << QStringLiteral("https://example.org/r?id=7&action=write-review")
                                         << QStringLiteral("https://example.org/r?id=7&action=write-review");
        QTest::newRow("http") << QStringLiteral("http://example.org/review") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
    }
    void linkSettingsOpenOnlyHttps()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::writeReviewPageKey, stored);
        fixture.open();
        fixture.tapRow(Row::reviewRow);
        const auto& record = DesktopServices::recorded();
        // An empty expected link marks a refused row. One refused link is recorded, nothing is
        // opened, and an alert quotes the refused link's text so it can be copied.
        if (opened.isEmpty()) {
            QVERIFY(record.openedLinks.empty());
            QCOMPARE(record.refusedLinks.size(), std::size_t(1));
            // Refused, and said so, with the link to copy.
            QVERIFY(fixture.alert());
            QVERIFY(fixture.alert()->message().contains(record.refusedLinks.front().toString()));
        } else {
            QCOMPARE(record.openedLinks.size(), std::size_t(1));
            QCOMPARE(record.openedLinks.front(), QUrl(opened));
            QVERIFY(!fixture.settingsScreen()->presentedViewController());
        }
    }

    // Nothing is built in: a destination left unset opens nothing and names the setting that sets it.
    void anUnsetDestinationNamesItsSetting_data()
    {
        // Each destination key is tried with nothing stored. The review key is also tried with a
        // string that is not a link and with a number, and the support key with an empty string.
        // All of these must count as unset.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("review, nothing stored") << ExternalLinks::writeReviewPageKey << QVariant();
        QTest::newRow("review, no link") << ExternalLinks::writeReviewPageKey << QVariant(QStringLiteral("not a link"));
        QTest::newRow("review, a number") << ExternalLinks::writeReviewPageKey << QVariant(7);
        QTest::newRow("top-left icon") << ExternalLinks::quintelStorePageKey << QVariant();
        QTest::newRow("support") << ExternalLinks::supportAddressKey << QVariant();
        QTest::newRow("support, empty") << ExternalLinks::supportAddressKey << QVariant(QString());
        QTest::newRow("tressa") << ExternalLinks::tressaStorePageKey << QVariant();
        QTest::newRow("quintel") << ExternalLinks::quintelStorePageKey << QVariant();
        QTest::newRow("kestrel") << ExternalLinks::kestrelStorePageKey << QVariant();
    }
    void anUnsetDestinationNamesItsSetting()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        SettingsFixture fixture;
        if (stored.isValid())
            fixture.settings.defaults().set(key, stored);
        fixture.open();
        // The data tag, not the key, chooses where to tap, because the quintel key appears in two
        // rows: once through the top-left icon and once on the apps screen.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        ViewController* from = fixture.settingsScreen();
        if (row.startsWith(QStringLiteral("review"))) {
            fixture.tapRow(Row::reviewRow);
        } else if (row == QStringLiteral("top-left icon")) {
            OnboardingFixture::tap(fixture.settingsScreen()->topLeftIcon());
        } else if (row.startsWith(QStringLiteral("support"))) {
            fixture.tapRow(Row::supportRow);
        } else {
            // The app keys belong to buttons on the apps screen, so that screen is opened first
            // and becomes the one that must carry the alert. order lists the keys in the order of
            // storeButtons().
            fixture.tapRow(Row::appsRow);
            SettingsFixture::advance(1);
            auto* apps = qobject_cast<AppsViewController*>(fixture.top());
            QVERIFY(apps);
            from = apps;
            const QStringList order { ExternalLinks::tressaStorePageKey, ExternalLinks::quintelStorePageKey,
                ExternalLinks::kestrelStorePageKey };
            OnboardingFixture::tap(apps->storeButtons().at(order.indexOf(key)));
        }
        const auto& record = DesktopServices::recorded();
        // Nothing is opened, refused or mailed: an unset destination stops before any desktop
        // service is used.
        QVERIFY(record.openedLinks.empty());
        QVERIFY(record.refusedLinks.empty());
        QVERIFY(record.mails.empty());
        auto* alert = qobject_cast<AlertController*>(from->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Not Set Up"));
        QVERIFY2(alert->message().contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(alert->message()));
        // The alert names the setting in quotes and gives the path of the settings file, so the
        // user learns both what to set and where.
        QVERIFY(alert->message().contains(fixture.settings.defaults().filePath()));
        SettingsFixture::advance(1);
        alert->tapAction(0);
        SettingsFixture::advance(1);
        // Dismissing returns to the screen that presented the alert, which is the apps screen for
        // the app rows.
        QCOMPARE(fixture.top(), from);
    }

    // Without a browser for https: links the link is not lost: an alert says so and shows it.
    void aLinkNoBrowserOpensIsShownToCopy_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("review") << ExternalLinks::writeReviewPageKey;
        QTest::newRow("top-left icon") << ExternalLinks::quintelStorePageKey;
        QTest::newRow("kestrel") << ExternalLinks::kestrelStorePageKey;
    }
    void aLinkNoBrowserOpensIsShownToCopy()
    {
        QFETCH(QString, key);
        SettingsFixture fixture;
        const QString link = QStringLiteral("https://example.org/page?action=write-review");
        fixture.settings.defaults().set(key, link);
        // With link opening switched off, the link is recorded as unopened, neither opened nor
        // refused. The alert must still show it.
        DesktopServices::setCanOpenLinksForTesting(false);
        fixture.open();
        ViewController* from = fixture.settingsScreen();
        if (key == ExternalLinks::writeReviewPageKey) {
            fixture.tapRow(Row::reviewRow);
        } else if (key == ExternalLinks::quintelStorePageKey) {
            OnboardingFixture::tap(fixture.settingsScreen()->topLeftIcon());
        } else {
            fixture.tapRow(Row::appsRow);
            SettingsFixture::advance(1);
            auto* apps = qobject_cast<AppsViewController*>(fixture.top());
            QVERIFY(apps);
            from = apps;
            // Button 2 is the kestrel one, third in the tressa, quintel, kestrel order of the apps
            // screen.
            OnboardingFixture::tap(apps->storeButtons().at(2));
        }
        QVERIFY(DesktopServices::recorded().openedLinks.empty());
        QCOMPARE(DesktopServices::recorded().unopenedLinks, std::vector<QUrl> { QUrl(link) });
        auto* alert = qobject_cast<AlertController*>(from->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Link Not Opened"));
        QVERIFY(alert->message().contains(QStringLiteral("No web browser opened this link")));
        // The link ends the message after a newline, so it stands alone on the last line. The
        // selection test depends on that placement.
        QVERIFY(alert->message().endsWith(QLatin1Char('\n') + link));
    }

    // What an alert names (a link, an address) is copied, not typed again: the mouse selects a part
    // of the message and Ctrl+C copies it; with nothing selected Ctrl+C copies the whole message.
    void alertTextIsSelectedWithTheMouseAndCopied()
    {
        SettingsFixture fixture;
        const QString link = QStringLiteral("https://example.org/q");
        fixture.settings.defaults().set(ExternalLinks::quintelStorePageKey, link);
        // Link opening is off, so the top-left icon brings up the link-not-opened alert, whose
        // last line is the link.
        DesktopServices::setCanOpenLinksForTesting(false);
        fixture.open();
        OnboardingFixture::tap(fixture.settingsScreen()->topLeftIcon());
        SettingsFixture::advance(1);
        AlertController* alert = fixture.alert();
        QVERIFY(alert);
        auto* message = alert->view()->findChild<QLabel*>(QStringLiteral("alertMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(), alert->message());
        // The clipboard is cleared first, so each comparison sees only what this test copied.
        QGuiApplication::clipboard()->clear();

        // Ctrl+C on the focused button, nothing selected: all of it.
        const auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : alert->view(); };
        // Ctrl+C goes to the focused widget, not the message label, to show that it copies the
        // whole message with nothing selected. The lambda falls back to the alert's view when no
        // widget has focus.
        QVERIFY(focused() != message);
        QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), alert->message());

        // A drag across the last line, which holds the link, selects the link alone.
        QWindow* window = message->window()->windowHandle();
        // The drag's y is the middle of the last line: height minus half a line spacing minus one.
        // For example, a 120-high label with 20 spacing gives 120 - 10 - 1 = 109.
        const int lastLine = message->height() - QFontMetrics(message->font()).lineSpacing() / 2 - 1;
        const QPoint from = message->mapTo(message->window(), QPoint(0, lastLine));
        const QPoint to = message->mapTo(message->window(), QPoint(message->width() - 1, lastLine));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // A move between press and release makes the label see a drag across the line rather than
        // a click.
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        QCOMPARE(message->selectedText(), link);
        // With text selected, the same key copies only the selection, which is the link.
        QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        // The alert still answers as before.
        QCOMPARE(fixture.alert(), alert);
    }

    void appsOpenTheirStorePages()
    {
        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::tressaStorePageKey, QStringLiteral("https://example.org/t"));
        fixture.settings.defaults().set(ExternalLinks::quintelStorePageKey, QStringLiteral("https://example.org/q"));
        // tressa and quintel hold https pages and open. kestrel holds an ftp page and is refused.
        fixture.settings.defaults().set(ExternalLinks::kestrelStorePageKey, QStringLiteral("ftp://example.org/k"));
        fixture.open();
        fixture.tapRow(Row::appsRow);
        SettingsFixture::advance(1);
        auto* apps = qobject_cast<AppsViewController*>(fixture.top());
        QVERIFY(apps);
        QCOMPARE(apps->storeButtons().size(), 3);
        for (QAbstractButton* button : apps->storeButtons())
            OnboardingFixture::tap(button);
        // The expected links come from an ExternalLinks built on the same defaults. The comparison
        // therefore checks what the program derives from the stored strings, not the raw text.
        const ExternalLinks links(fixture.settings.defaults());
        const auto& record = DesktopServices::recorded();
        QCOMPARE(record.openedLinks, (std::vector<QUrl> { links.tressaStorePage(), links.quintelStorePage() }));
        // The refused link is recorded exactly as stored. Its alert is presented over the apps
        // screen, not over the settings.
        QCOMPARE(record.refusedLinks, std::vector<QUrl> { QUrl(QStringLiteral("ftp://example.org/k")) });
        // The refused one is said so over the apps screen.
        QVERIFY(qobject_cast<AlertController*>(apps->presentedViewController()));
    }
};

// QTEST_MAIN creates the application object and runs each private slot in the order declared, once
// per data row where a _data slot exists.
QTEST_MAIN(SettingsScreenTest)
#include "SettingsScreenTest.moc"
