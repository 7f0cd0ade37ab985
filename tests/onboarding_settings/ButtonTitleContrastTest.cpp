// The light titles of the onboarding's "No thanks" and of the settings' transposition steps against
// what the X server shows behind their letters, in the themes whose pictures are lightest where they
// sit: at least 3:1, 4.5:1 under 18 px.

#include "HangGuard.h"
#include "ScreenContrast.h"
#include "ScreenFixtures.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "ui_kit/TableView.h"

namespace {

// How the button's title stands against what lies around its letters, as the X server shows it.
double contrastOf(Button* button)
{
    const QWidget& window = *button->window();
    return titleContrast(onScreen(window), window, *button);
}

void clickFirstRow(TableView* table, int section)
{
    TableViewCell* cell = table->cellForRowAt({ section, 0 });
    QVERIFY(cell);
    OnboardingFixture::tap(table->viewport(), cell->geometry().center());
}

}

class ButtonTitleContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void noThanksIsReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("first theme") << 0;
        QTest::newRow("orange theme") << 5;
    }

    void noThanksIsReadable()
    {
        QFETCH(int, theme);
        OnboardingFixture onboarding;
        // The onboarding reads the theme as it is built: built again in the theme of the row.
        onboarding.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        onboarding.window->setRootViewController(
            Storyboard::named(QStringLiteral("Main")).instantiateViewController(QStringLiteral("confetti")));
        OnboardingFixture::advance(0.1);
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window.get(), hangGuardMilliseconds));
        // To the reminder page as a user goes: a name, an instrument, a goal.
        onboarding.tapNext();
        QTest::keyClicks(onboarding.page<OnboardingNameViewController>(1)->nameField(), QStringLiteral("Ada"));
        onboarding.tapNext();
        clickFirstRow(onboarding.page<OnboardingTableViewController>(2)->tableView(), 0);
        onboarding.tapNext();
        clickFirstRow(onboarding.page<OnboardingTableViewController>(3)->tableView(), 1);
        onboarding.tapNext();
        onboarding.tapNext();
        QCOMPARE(onboarding.onboarding()->page(), OnboardingContainerViewController::reminderPage);
        Button* button = onboarding.noThanks();
        const double contrast = contrastOf(button);
        QVERIFY2(contrast >= contrastGoal(button->font().pixelSize()), qPrintable(QString::number(contrast)));
    }

    void transpositionStepsAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        for (int theme : { 4, 9, 10 })
            QTest::addRow("theme %d", theme) << theme;
    }

    void transpositionStepsAreReadable()
    {
        QFETCH(int, theme);
        SettingsFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        QVERIFY(fixture.open());
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get(), hangGuardMilliseconds));
        for (Button* button :
            { fixture.table()->transpositionMinusButton(), fixture.table()->transpositionPlusButton() }) {
            const double contrast = contrastOf(button);
            QVERIFY2(contrast >= contrastGoal(button->font().pixelSize()),
                qPrintable(QStringLiteral("\"%1\" %2:1").arg(*button->currentTitle()).arg(contrast, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(ButtonTitleContrastTest)
#include "ButtonTitleContrastTest.moc"
