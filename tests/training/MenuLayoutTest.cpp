// Every menu screen in every mode, at the default window size and a larger one: nothing of it lies
// outside the window and no text is cut off. With VELK_SCREENSHOT_DIR set, each case is also saved
// as a picture there (run under Xvfb with QT_QPA_PLATFORM=xcb to see the real rendering).

#include "MenuFixture.h"

#include "controls/AccidentalLabel.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Button.h"

#include <QDir>
#include <QLabel>

namespace {

// Which menu a case opens; fitsTheWindow switches on it to reach that screen from the mode screen.
enum class Screen { mode, days, lockAlert, preview, practice };

// One case: the screen, the mode's raw value, the themeIndex and displayMode settings written
// before opening, the window size, and an option.
struct Shot {
    Screen screen;
    int mode;
    int theme;
    int displayMode;
    QSize size;
    int option; // practice options: the scale chosen; preview: the day; -1: the default
};

}

// Lets QTest carry a Shot as a data column, so fitsTheWindow can QFETCH it.
Q_DECLARE_METATYPE(Shot)

class MenuLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    // Per size: three themed mode screens, four screens for each of the three modes, and the lock
    // alert, so 16 rows. Both sizes give 32 rows, and the phone-only rows bring the total to 43.
    void fitsTheWindow_data()
    {
        QTest::addColumn<Shot>("shot");
        const QSize phone = Window::defaultSize;
        const QSize large(900, 1000);
        const char* modes[] = { "solvane", "intervals", "chords" };
        for (const QSize size : { phone, large }) {
            // The size suffix keeps row tags unique between the two passes, and the tags also name
            // the screenshot files.
            const QString at = size == phone ? QStringLiteral("default") : QStringLiteral("large");
            for (int theme : { 0, 5, 9 })
                QTest::addRow("mode_theme%d_%s", theme, qPrintable(at)) << Shot { Screen::mode, 0, theme, 1, size, -1 };
            for (int mode = 0; mode < 3; ++mode) {
                QTest::addRow("days_%s_%s", modes[mode], qPrintable(at)) << Shot { Screen::days, mode, 2, 1, size, -1 };
                QTest::addRow("preview_%s_sharps_%s", modes[mode], qPrintable(at))
                    << Shot { Screen::preview, mode, 3, 0, size, -1 };
                QTest::addRow("preview_%s_last_day_%s", modes[mode], qPrintable(at))
                    << Shot { Screen::preview, mode, 8, 1, size, 100 };
                QTest::addRow("practice_%s_%s", modes[mode], qPrintable(at))
                    << Shot { Screen::practice, mode, 7, 2, size, -1 };
            }
            QTest::addRow("lock_alert_%s", qPrintable(at)) << Shot { Screen::lockAlert, 1, 4, 1, size, -1 };
        }
        // displayMode cycles with the scale, so scale 6 is shown with displayMode 6 % 4 = 2.
        for (int scale = 0; scale < 10; ++scale)
            QTest::addRow("practice_solvane_scale%d", scale)
                << Shot { Screen::practice, 0, 1, scale % 4, phone, scale };
        QTest::addRow("preview_solvane_solfege") << Shot { Screen::preview, 0, 6, 3, phone, -1 };
    }

    void fitsTheWindow()
    {
        QFETCH(Shot, shot);
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("themeIndex"), shot.theme);
        menus.settings.defaults().set(QStringLiteral("displayMode"), shot.displayMode);
        // fromRawValue gives an optional; the data rows only use 0 to 2, so dereferencing it is
        // expected to hold.
        const TrainingMode mode = *TrainingMode::fromRawValue(shot.mode);
        // Days 1 to 3 with three, two and one star; day 4 locked with a result of its own.
        MenuFixture::storeResult(mode, 1, 10);
        MenuFixture::storeResult(mode, 2, 6);
        MenuFixture::storeResult(mode, 3, 3);
        MenuFixture::storeResult(mode, 4, 9);
        // The fixture builds the window at its default size; resizing and advancing 0.1 s lets the
        // layout follow before any menu opens.
        menus.window->resize(shot.size);
        MenuFixture::advance(0.1);

        switch (shot.screen) {
        case Screen::mode:
            break;
        case Screen::days:
            QVERIFY(menus.openDays(mode));
            break;
        case Screen::lockAlert:
            // Day 6 lies past the four stored results, so tapping it is expected to raise an
            // AlertController rather than a preview.
            MenuFixture::tapRow(menus.openDays(mode), 6);
            QVERIFY(qobject_cast<AlertController*>(menus.top()));
            break;
        case Screen::preview: {
            auto* list = menus.openDays(mode);
            QVERIFY(list);
            // The last day, opened by a pass of the day before it.
            const int day = shot.option < 0 ? 2 : int(list->days().size());
            MenuFixture::storeResult(mode, day - 1, 10);
            MenuFixture::tapRow(list, day);
            QVERIFY(qobject_cast<DayPreviewViewController*>(menus.top()));
        } break;
        case Screen::practice: {
            auto* options = menus.openPractice(mode);
            QVERIFY(options);
            if (shot.option >= 0) {
                // Calls the collection's selection handler directly, as a tap on that scale cell
                // would, then scrolls so the chosen scale is in sight.
                options->didSelectItemAt(*options->scaleCollectionView(), { 0, shot.option });
                options->scrollToSelectedScale();
            }
            break;
        }
        }
        // Three seconds lets every slide and fade finish; processEvents then runs the pending
        // layouts before measuring.
        MenuFixture::advance(3);
        QCoreApplication::processEvents();

        QWidget* root = menus.top()->view();
        const QRect window = menus.window->rect();
        // Only visible labels and buttons are checked; near-transparent widgets and the rows of a
        // PickerView are skipped.
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(menus.window.get()) || View::alpha(widget) < 0.01)
                continue;
            const bool text = qobject_cast<QLabel*>(widget) || qobject_cast<Button*>(widget);
            if (!text || widget->parentWidget()->inherits("PickerView"))
                continue;
            // Rows of tables and collections may scroll out of sight; the rest stays in the window.
            QWidget* area = widget;
            bool scrolls = false;
            // The walk starts at the widget itself, so a scroll area counts as scrolling too, not
            // only what it contains.
            for (; area && area != root; area = area->parentWidget())
                scrolls = scrolls || area->inherits("QAbstractScrollArea");
            // The widget's rectangle in window coordinates, to compare with the window's own rect.
            const QRect frame(widget->mapTo(menus.window.get(), QPoint(0, 0)), widget->size());
            if (!scrolls)
                QVERIFY2(window.contains(frame), qPrintable(widget->objectName()));
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
                // Wrapping labels are measured by the height they need at their current width, the
                // others by sizeHint. One pixel of slack allows for rounding: a 100x20 label
                // needing 101x21 passes, one needing 102 fails.
                const QSize needed = label->wordWrap() || label->hasHeightForWidth()
                    ? QSize(label->width(), label->heightForWidth(label->width()))
                    : label->sizeHint();
                QVERIFY2(needed.width() <= label->width() + 1 && needed.height() <= label->height() + 1,
                    qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6")
                                   .arg(label->objectName(), label->text())
                                   .arg(needed.width())
                                   .arg(needed.height())
                                   .arg(label->width())
                                   .arg(label->height())));
            }
        }

        // Each picture is named after its data tag, for example "days_chords_large.png", and the
        // folder is created if needed.
        const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(menus.window->grab().save(
                QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png")));
        }
    }
};

QTEST_MAIN(MenuLayoutTest)
#include "MenuLayoutTest.moc"
