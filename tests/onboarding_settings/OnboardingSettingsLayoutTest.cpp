// Every onboarding page, the settings screen in several themes and naming styles, the theme picker,
// the other-apps screen and the mail alert, at the default window size and a larger one: nothing
// lies outside the window and no text is cut off. With VELK_SCREENSHOT_DIR set, each case is also
// saved as a picture there (run under Xvfb with QT_QPA_PLATFORM=xcb to see the real rendering).

#include "ScreenFixtures.h"

#include "controls/AccidentalLabel.h"
#include "onboarding_settings/AppsViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "onboarding_settings/ThemeViewController.h"
#include "ui_kit/AlertController.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

// Chooses which screen fitsTheWindow builds; all screens but onboarding go through the settings
// fixture.
enum class Screen { onboarding, settings, themes, apps, mailAlert };

struct Shot {
    Screen screen;
    int page; // onboarding: the page; others: unused
    // Stored as "themeIndex" for every screen.
    int theme;
    // Stored as "displayMode" only on the settings path; onboarding rows ignore it.
    int displayMode;
    QSize size;
};

// Walks every descendant of root and checks only labels, buttons and line edits, skipping those
// inside a PickerView. Each one that is shown must lie inside the window unless some ancestor
// scrolls. Each non-empty label must also have room for its text, with one pixel of slack: a
// 100x20 label needing 101x21 passes, while one needing 102 wide fails.
void checkFits(QWidget* root, QWidget* window)
{
    const QRect bounds = window->rect();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Hidden, see-through, or in a row closed to no height.
        if (!widget->isVisibleTo(window) || View::alpha(widget) < 0.01 || widget->visibleRegion().isEmpty())
            continue;
        const bool text = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)
            || qobject_cast<QLineEdit*>(widget);
        if (!text || widget->parentWidget()->inherits("PickerView"))
            continue;
        // Rows of tables may scroll out of sight; the rest stays in the window.
        bool scrolls = false;
        // The walk stops at root, so root's own type never counts as scrolling.
        for (QWidget* area = widget; area && area != root; area = area->parentWidget())
            scrolls = scrolls || area->inherits("QAbstractScrollArea") || area->inherits("ScrollView");
        // The widget's frame in window coordinates, so nesting does not matter for the containment
        // check.
        const QRect frame(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!scrolls)
            QVERIFY2(bounds.contains(frame),
                qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                               .arg(widget->objectName())
                               .arg(frame.x())
                               .arg(frame.y())
                               .arg(frame.width())
                               .arg(frame.height())));
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || label->text().isEmpty())
            continue;
        // A word-wrapped label may grow downward, so its height is measured at its current width;
        // other labels need their full size hint.
        const QSize needed
            = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        QVERIFY2(needed.width() <= label->width() + 1 && needed.height() <= label->height() + 1,
            qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6")
                           .arg(label->objectName(), label->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(label->width())
                           .arg(label->height())));
    }
}

// Does nothing unless the variable is set. The file is named after the data tag, e.g.
// "themes_large.png", and mkpath also creates any missing parent folders.
void save(QWidget* window)
{
    const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png")));
}

}

// Needed so that Shot can be a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Shot)

class OnboardingSettingsLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    // 12 rows for each of the default and large sizes (7 onboarding pages and 5 other screens),
    // plus 7 small rows: 31 in total. Tag numbers are 1-based, so "onboarding3" is page 2.
    void fitsTheWindow_data()
    {
        QTest::addColumn<Shot>("shot");
        const QSize phone = Window::defaultSize;
        const QSize large(900, 1000);
        const QSize small(360, 640);
        for (const QSize size : { phone, large }) {
            const char* at = size == phone ? "default" : "large";
            for (int page = 0; page < 7; ++page)
                QTest::addRow("onboarding%d_%s", page + 1, at) << Shot { Screen::onboarding, page, 0, 1, size };
            QTest::addRow("settings_theme0_%s", at) << Shot { Screen::settings, 0, 0, 1, size };
            QTest::addRow("settings_theme5_solfege_%s", at) << Shot { Screen::settings, 0, 5, 2, size };
            QTest::addRow("themes_%s", at) << Shot { Screen::themes, 0, 3, 1, size };
            QTest::addRow("apps_%s", at) << Shot { Screen::apps, 0, 8, 1, size };
            QTest::addRow("mail_alert_%s", at) << Shot { Screen::mailAlert, 0, 10, 1, size };
        }
        for (int page = 0; page < 6; ++page)
            QTest::addRow("onboarding%d_small", page + 1) << Shot { Screen::onboarding, page, 6, 1, small };
        QTest::addRow("settings_theme9_small") << Shot { Screen::settings, 0, 9, 3, small };
    }

    void fitsTheWindow()
    {
        QFETCH(Shot, shot);
        if (shot.screen == Screen::onboarding) {
            OnboardingFixture onboarding;
            // The theme is stored before the window is resized and the pages are advanced.
            onboarding.settings.defaults().set(QStringLiteral("themeIndex"), shot.theme);
            onboarding.window->resize(shot.size);
            OnboardingContainerViewController* container = onboarding.onboarding();
            // The page's look once the user has answered what it asks.
            onboarding.settings.defaults().set(QStringLiteral("name"), QStringLiteral("Alexandra"));
            onboarding.settings.defaults().set(QStringLiteral("instrument"), int(Instrument::voice));
            // Advancing goes no further than reminderPage; page 6 is instead shown by scrolling
            // below.
            for (int page = 0; page < std::min(shot.page, OnboardingContainerViewController::reminderPage); ++page) {
                container->advancePage();
                OnboardingFixture::advance(1.5);
            }
            if (shot.page == 1)
                QTest::keyClicks(onboarding.page<OnboardingNameViewController>(1)->nameField(), "Alexandra");
            if (shot.page == 2 || shot.page == 3) {
                auto* list = onboarding.page<OnboardingTableViewController>(shot.page);
                // Selects row 1 and then calls the controller's selection handler directly, so the
                // choice is stored as a tap would store it.
                list->tableView()->selectRow({ 1, 0 }, false);
                list->didSelectRowAt(*list->tableView(), { 1, 0 });
            }
            if (shot.page == 6) {
                // The flow ends before the developer page; shown here as it would be.
                container->viewControllers().at(6)->view()->setEnabled(true);
                // The pages sit side by side, each one scroll view wide, so page 6 starts at 6
                // widths; at a width of 400 that is an offset of 2400.
                container->scrollView()->setContentOffset(QPointF(6 * container->scrollView()->width(), 0));
            }
            OnboardingFixture::advance(2);
            // Handles pending events so the layout is settled before any geometry is read.
            QCoreApplication::processEvents();
            checkFits(container->view(), onboarding.window.get());
            save(onboarding.window.get());
            return;
        }

        SettingsFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), shot.theme);
        fixture.settings.defaults().set(QStringLiteral("displayMode"), shot.displayMode);
        fixture.settings.defaults().set(QStringLiteral("transposition"), 9);
        // The keyboard setting is on for every theme except theme 0, so rows with both states are
        // covered.
        fixture.settings.defaults().set(QStringLiteral("keyboardOn"), shot.theme != 0);
        QVERIFY(fixture.open());
        // Resized only after open succeeds, so the screen lays out again at the size under test.
        fixture.window->resize(shot.size);
        SettingsFixture::advance(0.1);
        switch (shot.screen) {
        case Screen::themes:
            fixture.tapRow(SettingsTableViewController::themesRow);
            break;
        case Screen::apps:
            fixture.tapRow(SettingsTableViewController::appsRow);
            break;
        case Screen::mailAlert:
            // With mail reported as unavailable, tapping the support row brings up the alert
            // instead.
            DesktopServices::setCanSendMailForTesting(false);
            fixture.tapRow(SettingsTableViewController::supportRow);
            break;
        default:
            break;
        }
        SettingsFixture::advance(2);
        QCoreApplication::processEvents();
        // Checks only the topmost controller's view, i.e. whatever the tapped row opened.
        checkFits(fixture.top()->view(), fixture.window.get());
        save(fixture.window.get());
    }
};

QTEST_MAIN(OnboardingSettingsLayoutTest)
#include "OnboardingSettingsLayoutTest.moc"
