// The settings screen as the user meets it: opened from the mode screen, every row shows and stores
// exactly its values, the switches store, open the note-names row and schedule or remove the
// reminder, the switch tint follows the theme, and the rows that lead away open the theme picker,
// the other apps, the review page and a support mail.

#include "ScreenFixtures.h"

#include "controls/AccidentalLabel.h"
#include "controls/IconButton.h"
#include "controls/RoundShadowButton.h"
#include "controls/VerticalSlideAnimationController.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/AppsViewController.h"
#include "onboarding_settings/ExternalLinks.h"
#include "onboarding_settings/SettingsTableViewCell.h"
#include "onboarding_settings/ThemeViewController.h"
#include "persistence/NotificationScheduler.h"
#include "platform/Bundle.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Switch.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrlQuery>

using Row = SettingsTableViewController::Row;

class SettingsScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void freshInstallShowsTheDefaults()
    {
        SettingsFixture fixture;
        SettingsViewController* screen = fixture.open();
        QVERIFY(screen);
        QCOMPARE(fixture.top(), screen);
        QVERIFY(dynamic_cast<VerticalSlideAnimationController*>(
            screen->transitioningDelegate()->animationControllerForPresented(screen, nullptr, nullptr).get()));
        SettingsTableViewController* table = fixture.table();
        QVERIFY(table);
        QCOMPARE(table->delegate(), static_cast<SettingsTableViewControllerDelegate*>(screen));
        QCOMPARE(table->displayLabel()->text(), QStringLiteral("♭"));
        QVERIFY(!table->displayLabel()->makesAccidentalsSuperscript());
        QCOMPARE(table->transpositionLabel()->text(), QStringLiteral("C"));
        QCOMPARE(table->soundLabel()->text(), QStringLiteral("Piano"));
        QVERIFY(!table->keyboardSwitch()->isOn());
        QVERIFY(table->noteNameSwitch()->isOn());
        QVERIFY(!table->notificationsSwitch()->isOn());
        QCOMPARE(table->tableView()->rectForRowAt({ 0, Row::noteNamesRow }).height(), 0.0);
        // Nothing is written by looking.
        QVERIFY(!fixture.settings.defaults().contains(QStringLiteral("displayMode")));
    }

    void storedValuesAreShown()
    {
        SettingsFixture fixture;
        UserDefaults& defaults = fixture.settings.defaults();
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
        QCOMPARE(table->tableView()->rectForRowAt({ 0, Row::noteNamesRow }).height(), 84.0);
    }

    // Four taps on the naming style come back to the first; the transposition follows each one.
    void namingStyleCycles()
    {
        SettingsFixture fixture;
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
            QCOMPARE(fixture.settings.defaults().object(QStringLiteral("displayMode")), QVariant(qint64(step.stored)));
            QCOMPARE(table->displayLabel()->text(), QString::fromUtf8(step.style));
            QCOMPARE(table->transpositionLabel()->text(), QString::fromUtf8(step.transposition));
        }
        QCOMPARE(DesktopServices::recorded().haptics, std::vector<Haptic>(4, Haptic::lightImpact));
        // The row does not stay selected.
        QVERIFY(table->tableView()->indexPathsForSelectedRows().empty());
    }

    void soundCycles()
    {
        SettingsFixture fixture;
        fixture.open();
        const char* names[] = { "Guitar", "Cello", "Flute", "Synthesizer", "Sine Wave", "Piano" };
        for (int tap = 0; tap < 6; ++tap) {
            fixture.tapRow(Row::soundRow);
            QCOMPARE(fixture.settings.defaults().object(QStringLiteral("sound")), QVariant(qint64((tap + 1) % 6)));
            QCOMPARE(fixture.table()->soundLabel()->text(), QString::fromLatin1(names[tap]));
        }
    }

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
        if (stored.isValid())
            fixture.settings.defaults().set(QStringLiteral("transposition"), stored);
        fixture.open();
        SettingsTableViewController* table = fixture.table();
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
        TableViewCell* noteNames = table->cell(Row::noteNamesRow);
        OnboardingFixture::tap(table->keyboardSwitch());
        QVERIFY(defaults.boolean(QStringLiteral("keyboardOn")));
        // The row opens in an animation.
        SettingsFixture::advance(0.1);
        QVERIFY(noteNames->height() > 0 && noteNames->height() < 84);
        SettingsFixture::advance(0.5);
        QCOMPARE(noteNames->height(), 84);
        QVERIFY(table->noteNameSwitch()->isVisibleTo(fixture.window.get()));

        OnboardingFixture::tap(table->noteNameSwitch());
        QCOMPARE(defaults.object(QStringLiteral("keyboardNoteNamesOn")), QVariant(false));
        OnboardingFixture::tap(table->keyboardSwitch());
        QCOMPARE(defaults.object(QStringLiteral("keyboardOn")), QVariant(false));
        SettingsFixture::advance(0.5);
        QCOMPARE(noteNames->height(), 0);
        // The note-names setting keeps its value, and its closed switch is out of reach.
        QCOMPARE(defaults.object(QStringLiteral("keyboardNoteNamesOn")), QVariant(false));
        QCOMPARE(table->noteNameSwitch()->focusPolicy(), Qt::NoFocus);
    }

    void reminderSwitchSchedulesAndRemoves()
    {
        SettingsFixture fixture;
        VelkUserDefaults().setNotificationDate(QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
        fixture.open();
        Switch* reminders = fixture.table()->notificationsSwitch();
        OnboardingFixture::tap(reminders);
        TemporaryDataDirectory::settle();
        QVERIFY(fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QList<NotificationRequest> pending = fixture.notifications.pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().identifier, NotificationScheduler::reminderIdentifier);
        QCOMPARE(QTime(pending.first().hour, pending.first().minute), QTime(7, 30));

        OnboardingFixture::tap(reminders);
        TemporaryDataDirectory::settle();
        QCOMPARE(fixture.settings.defaults().object(QStringLiteral("notificationsOn")), QVariant(false));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
        QVERIFY(fixture.notifications.deliveredNotifications().isEmpty());
    }

    void reminderSwitchWithoutATimeSchedulesNothing()
    {
        SettingsFixture fixture;
        fixture.open();
        OnboardingFixture::tap(fixture.table()->notificationsSwitch());
        TemporaryDataDirectory::settle();
        QVERIFY(fixture.settings.defaults().boolean(QStringLiteral("notificationsOn")));
        QVERIFY(fixture.notifications.pendingNotificationRequests().isEmpty());
    }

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
        for (Switch* control : { table->keyboardSwitch(), table->noteNameSwitch(), table->notificationsSwitch() })
            QCOMPARE(control->onTintColor(), tint);
    }

    void aThemeChosenInThePickerRecoloursTheSwitchesOnReturn()
    {
        SettingsFixture fixture;
        fixture.open();
        QCOMPARE(fixture.table()->keyboardSwitch()->onTintColor(), QColor(88, 212, 254));
        fixture.tapRow(Row::themesRow);
        SettingsFixture::advance(1);
        auto* themes = qobject_cast<ThemeViewController*>(fixture.top());
        QVERIFY(themes);
        QCOMPARE(themes->transitioningDelegate(), fixture.settingsScreen());
        OnboardingFixture::tap(themes->themeButtons().at(1));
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
        QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot present")));
        // A second click on the row while the screen slides in presents nothing more.
        fixture.tapRow(row);
        fixture.table()->didSelectRow(*fixture.table()->tableView(), { 0, row });
        SettingsFixture::advance(0.05);
        ViewController* presented = fixture.settingsScreen()->presentedViewController();
        QVERIFY(presented);
        QCOMPARE(QString::fromLatin1(presented->metaObject()->className()), screen);
        // It comes down from above.
        QVERIFY(presented->view()->y() < 0);
        SettingsFixture::advance(1);
        QCOMPARE(fixture.top(), presented);
        QCOMPARE(presented->view()->geometry(), fixture.window->rect());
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
        OnboardingFixture::tap(fixture.settingsScreen()->backButton());
        SettingsFixture::advance(1);
        QVERIFY(!fixture.settingsScreen());
        QCOMPARE(fixture.top(), fixture.window->rootViewController());
    }

    void supportMailGoesToTheSupportAddress()
    {
        SettingsFixture fixture;
        fixture.open();
        fixture.tapRow(Row::supportRow);
        const auto& mails = DesktopServices::recorded().mails;
        QCOMPARE(mails.size(), std::size_t(1));
        const MailDraft& mail = mails.front();
        QCOMPARE(mail.recipients, QStringList { ExternalLinks(fixture.settings.defaults()).supportAddress() });
        QCOMPARE(mail.subject, QStringLiteral("Velk Help & Support"));
        QVERIFY(mail.body.startsWith(QStringLiteral("Having trouble? We're here to help!")));
        QVERIFY(mail.body.endsWith(QStringLiteral(".\n\n\n\n\n\n ")));
        QVERIFY(!fixture.settingsScreen()->presentedViewController());
    }

    void supportAddressIsASetting_data()
    {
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
        // A value that is no address is a link that cannot be opened: no mail, and nothing shown.
        QVERIFY(!fixture.settingsScreen()->presentedViewController());
        if (!sent)
            return;
        QCOMPARE(mails.front().recipients, QStringList { stored });
        const QUrl link = DesktopServices::mailtoUrl(mails.front());
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("cc")), QString());
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Velk Help & Support"));
    }

    void withoutAMailProgramTheAlertNamesTheAddress()
    {
        SettingsFixture fixture;
        DesktopServices::setCanSendMailForTesting(false);
        fixture.open();
        fixture.tapRow(Row::supportRow);
        QVERIFY(DesktopServices::recorded().mails.empty());
        auto* alert = qobject_cast<AlertController*>(fixture.settingsScreen()->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Oops"));
        QVERIFY(alert->message().endsWith(QStringLiteral("email us at support@velk.app.")));
        QCOMPARE(alert->actions().size(), std::size_t(1));
        QCOMPARE(alert->actions().front().title, QStringLiteral("Ok"));
        QCOMPARE(alert->actions().front().style, AlertController::Action::Style::defaultStyle);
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
        const char* key = "It looks like you haven't setup Apple Mail. Setup mail in settings, or use your favorite "
                          "email app and email us at ";
        const QString translated = english.translate("velk", key);
        QVERIFY(!translated.isEmpty());
        QVERIFY(!translated.contains(QStringLiteral("Apple")));
        QVERIFY(translated.contains(QStringLiteral("mail program")));
        QVERIFY(translated.endsWith(QStringLiteral("email us at ")));

        SettingsFixture fixture;
        DesktopServices::setCanSendMailForTesting(false);
        fixture.open();
        fixture.tapRow(Row::supportRow);
        auto* alert = qobject_cast<AlertController*>(fixture.settingsScreen()->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->message(), translated + QStringLiteral("support@velk.app."));
    }

    void linksOpenTheirStorePages()
    {
        SettingsFixture fixture;
        fixture.open();
        fixture.tapRow(Row::reviewRow);
        OnboardingFixture::tap(fixture.settingsScreen()->topLeftIcon());
        const auto& opened = DesktopServices::recorded().openedLinks;
        QCOMPARE(opened.size(), std::size_t(2));
        QCOMPARE(opened.at(0).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral("action")), QStringLiteral("write-review"));
        QCOMPARE(opened.at(1), ExternalLinks(fixture.settings.defaults()).quintelStorePage());
        QCOMPARE(opened.at(1), fixture.settingsScreen()->quintelURL());
    }

    void linkSettingsOpenOnlyHttps_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << QStringLiteral("https://example.org/review")
                               << QStringLiteral("https://example.org/review?action=write-review");
        QTest::newRow("keeps its query") << QStringLiteral("https://example.org/r?id=7&action=write-review")
                                         << QStringLiteral("https://example.org/r?id=7&action=write-review");
        QTest::newRow("http") << QStringLiteral("http://example.org/review") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("no link: the default")
            << QStringLiteral("not a link") << QStringLiteral("https://velk.app/review?action=write-review");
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
        if (opened.isEmpty()) {
            QVERIFY(record.openedLinks.empty());
            QCOMPARE(record.refusedLinks.size(), std::size_t(1));
        } else {
            QCOMPARE(record.openedLinks.size(), std::size_t(1));
            QCOMPARE(record.openedLinks.front(), QUrl(opened));
        }
        // Nothing is shown either way.
        QVERIFY(!fixture.settingsScreen()->presentedViewController());
    }

    void appsOpenTheirStorePages()
    {
        SettingsFixture fixture;
        fixture.settings.defaults().set(ExternalLinks::kestrelStorePageKey, QStringLiteral("ftp://example.org/k"));
        fixture.open();
        fixture.tapRow(Row::appsRow);
        SettingsFixture::advance(1);
        auto* apps = qobject_cast<AppsViewController*>(fixture.top());
        QVERIFY(apps);
        QCOMPARE(apps->storeButtons().size(), 3);
        for (QAbstractButton* button : apps->storeButtons())
            OnboardingFixture::tap(button);
        const ExternalLinks links(fixture.settings.defaults());
        const auto& record = DesktopServices::recorded();
        QCOMPARE(record.openedLinks, (std::vector<QUrl> { links.tressaStorePage(), links.quintelStorePage() }));
        QCOMPARE(record.refusedLinks, std::vector<QUrl> { QUrl(QStringLiteral("ftp://example.org/k")) });
        QCOMPARE(fixture.top(), apps);
    }
};

QTEST_MAIN(SettingsScreenTest)
#include "SettingsScreenTest.moc"
