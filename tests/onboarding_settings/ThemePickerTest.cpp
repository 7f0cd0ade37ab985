// The theme picker: the check mark on the current theme, a tap that moves it at once, stores the
// theme, cross-fades the screen's background and retints the tab bar behind it.

#include "ScreenFixtures.h"

#include "app/BlurryTabBarController.h"
#include "controls/RoundShadowButton.h"
#include "controls/ThemeBackground.h"
#include "onboarding_settings/ThemeViewController.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "ui_kit/ColorHelpers.h"
#include "ui_kit/Switch.h"

namespace {

// Returns null if the settings screen fails to open or if the screen on top after the tap and a
// one-second advance is not a ThemeViewController, since qobject_cast yields null on a type
// mismatch.
ThemeViewController* openThemes(SettingsFixture& fixture)
{
    if (!fixture.open())
        return nullptr;
    fixture.tapRow(SettingsTableViewController::themesRow);
    SettingsFixture::advance(1);
    return qobject_cast<ThemeViewController*>(fixture.top());
}

// Gives one entry per theme button, in button order; a button with no title contributes an empty
// string, so the list length always equals the button count.
QStringList titles(ThemeViewController* themes)
{
    QStringList list;
    for (RoundShadowButton* button : themes->themeButtons())
        list << button->currentTitle().value_or(QString());
    return list;
}

// Builds the titles expected when only the button at index carries the check mark; an index
// outside 0..themeCount-1, such as -1, yields themeCount empty strings.
QStringList checkMarkOn(int index)
{
    QStringList list;
    for (int i = 0; i < ThemeViewController::themeCount; ++i)
        list << (i == index ? ThemeViewController::checkMark : QString());
    return list;
}

// False when either colour is absent; otherwise each channel must differ by less than 0.01 on the
// 0–1 scale, so red 0.500 against 0.509 matches but 0.500 against 0.511 does not.
bool sameColor(const std::optional<QColor>& a, const std::optional<QColor>& b)
{
    return a && b && std::abs(a->redF() - b->redF()) < 0.01 && std::abs(a->greenF() - b->greenF()) < 0.01
        && std::abs(a->blueF() - b->blueF()) < 0.01 && std::abs(a->alphaF() - b->alphaF()) < 0.01;
}

}

class ThemePickerTest final : public QObject {
    Q_OBJECT

private slots:
    void currentThemeCarriesTheCheckMark_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("checked");
        // An invalid QVariant means nothing is written to the defaults, so this row covers the
        // unset key and expects theme 0.
        QTest::newRow("fresh install") << QVariant() << 0;
        QTest::newRow("theme 7") << QVariant(7) << 7;
        QTest::newRow("theme 11") << QVariant(11) << 11;
    }
    void currentThemeCarriesTheCheckMark()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, checked);
        SettingsFixture fixture;
        if (stored.isValid())
            fixture.settings.defaults().set(QStringLiteral("themeIndex"), stored);
        ThemeViewController* themes = openThemes(fixture);
        QVERIFY(themes);
        QCOMPARE(themes->themeButtons().size(), ThemeViewController::themeCount);
        // Each button's tag must equal its position, which ties button i to theme i.
        for (int i = 0; i < ThemeViewController::themeCount; ++i)
            QCOMPARE(View::tag(themes->themeButtons().at(i)), i);
        QCOMPARE(titles(themes), checkMarkOn(checked));
        // Besides moving the check mark, the chosen button's title colour must be white.
        QCOMPARE(themes->themeButtons().at(checked)->currentTitleColor(), QColor(Qt::white));
    }

    // A number without a picture (a hand-edited settings file) is theme 0 on every screen alike.
    void aThemeWithoutAPictureIsTheFirstEverywhere_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Valid indices run 0..themeCount-1, so themeCount is the first index with no picture.
        QTest::newRow("one past the last") << QVariant(ThemeViewController::themeCount);
        QTest::newRow("far past the last") << QVariant(500);
        QTest::newRow("negative") << QVariant(-3);
    }
    void aThemeWithoutAPictureIsTheFirstEverywhere()
    {
        QFETCH(QVariant, stored);
        SettingsFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), stored);
        QVERIFY(fixture.open());
        auto* tabs = qobject_cast<BlurryTabBarController*>(fixture.window->rootViewController());
        QVERIFY(tabs);
        // The wait and the event pass let queued global work and anything it posts finish before
        // the tint is read.
        DispatchQueue::waitForGlobalTasks();
        QCoreApplication::processEvents();
        const std::optional<QColor> first = themeAverageColor(Bundle::main(), 0, screenScale());
        QVERIFY(first);
        // The expected tint is the average colour of theme 0's picture passed through lighter with
        // -40.
        QVERIFY(sameColor(tabs->tabBar()->tintColor(), lighter(*first, -40)));
        SettingsTableViewController* table = fixture.table();
        // Each of the three switches must use the tint for theme 0 rather than the stored number.
        for (Switch* control : { table->keyboardSwitch(), table->noteNameSwitch(), table->notificationsSwitch() })
            QCOMPARE(control->onTintColor(), SettingsTableViewController::switchTint(0));

        fixture.tapRow(SettingsTableViewController::themesRow);
        SettingsFixture::advance(1);
        auto* themes = qobject_cast<ThemeViewController*>(fixture.top());
        QVERIFY(themes);
        QCOMPARE(titles(themes), checkMarkOn(0));
        QCOMPARE(themes->colorImageView()->image(), themeImage(Bundle::main(), 0, screenScale()));
    }

    void tapMovesTheCheckMarkStoresAndRetints()
    {
        SettingsFixture fixture;
        ThemeViewController* themes = openThemes(fixture);
        QVERIFY(themes);
        auto* tabs = qobject_cast<BlurryTabBarController*>(fixture.window->rootViewController());
        QVERIFY(tabs);
        DispatchQueue::waitForGlobalTasks();
        QCoreApplication::processEvents();
        const std::optional<QColor> before = tabs->tabBar()->tintColor();
        // Cleared so that only the haptics caused by the tap below are compared.
        DesktopServices::recorded() = {};

        OnboardingFixture::tap(themes->themeButtons().at(5));
        // At once, not animated.
        QCOMPARE(titles(themes), checkMarkOn(5));
        // The value read back must equal a 64-bit integer 5.
        QCOMPARE(fixture.settings.defaults().object(QStringLiteral("themeIndex")), QVariant(qint64(5)));
        QCOMPARE(DesktopServices::recorded().haptics, std::vector<Haptic> { Haptic::lightImpact });
        // The background cross-fades over 0.2 s to the new theme's picture.
        QVERIFY(View::layer(themes->view()).hasContentTransition());
        // The picture is swapped at once; only the layer transition takes time.
        QCOMPARE(themes->colorImageView()->image(), themeBackgroundImage());
        // 0.25 is past the 0.2 s fade, so the transition must be over.
        SettingsFixture::advance(0.25);
        QVERIFY(!View::layer(themes->view()).hasContentTransition());

        // The tab bar behind follows the stored theme by itself.
        DispatchQueue::waitForGlobalTasks();
        QCoreApplication::processEvents();
        const std::optional<QColor> average = themeAverageColor(Bundle::main(), 5, screenScale());
        QVERIFY(average);
        QVERIFY(sameColor(tabs->tabBar()->tintColor(), lighter(*average, -40)));
        // Ensures the tint really changed from theme 0 rather than matching by chance.
        QVERIFY(!sameColor(tabs->tabBar()->tintColor(), before));
    }

    void tappingTheCheckedThemeStoresItAgainAndFades()
    {
        SettingsFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), 3);
        ThemeViewController* themes = openThemes(fixture);
        QVERIFY(themes);
        int changes = 0;
        // Using themes as the context object ties the connection to the screen's lifetime; the
        // bool adds 1 only for the themeIndex key.
        connect(&fixture.settings.defaults(), &UserDefaults::valueChanged, themes,
            [&](const QString& key) { changes += key == QLatin1String("themeIndex"); });
        OnboardingFixture::tap(themes->themeButtons().at(3));
        // Exactly one write, so tapping the already checked theme still stores it.
        QCOMPARE(changes, 1);
        QCOMPARE(titles(themes), checkMarkOn(3));
        QVERIFY(View::layer(themes->view()).hasContentTransition());
    }

    void otherTitlesSurviveClearingTheCheckMarks()
    {
        SettingsFixture fixture;
        ThemeViewController* themes = openThemes(fixture);
        QVERIFY(themes);
        // Button 0 holds the check mark on a fresh install, so after clearing it must be empty
        // while the non-check-mark title on button 4 stays.
        themes->themeButtons().at(4)->setTitle(QStringLiteral("New"));
        themes->clearCheckMarks();
        QStringList expected(ThemeViewController::themeCount, QString());
        expected[4] = QStringLiteral("New");
        QCOMPARE(titles(themes), expected);
    }

    void aThemeChosenShowsOnTheScreensUnderneath()
    {
        SettingsFixture fixture;
        ThemeViewController* themes = openThemes(fixture);
        QVERIFY(themes);
        OnboardingFixture::tap(themes->themeButtons().at(9));
        // The back action must report success before the pop is advanced.
        QVERIFY(themes->backAction());
        SettingsFixture::advance(1);
        QCOMPARE(fixture.top(), fixture.settingsScreen());
        // The settings screen underneath must show the same background picture as the picker.
        QCOMPARE(fixture.settingsScreen()->colorImageView()->image(), themeBackgroundImage());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ThemePickerTest)
#include "ThemePickerTest.moc"
