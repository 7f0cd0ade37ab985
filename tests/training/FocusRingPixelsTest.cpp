/*
 * Checks on real screen pixels that keyboard focus draws the focus ring round a control. Each data
 * row is a function that takes the menu fixture to a screen and returns the control, opening a
 * practice game through startGame where needed. The test grabs the control's area before and after
 * giving it tab focus. It then counts the pixels that changed and lie near the ring colour.
 */
#include "HangGuard.h"
#include "MenuFixture.h"

#include "controls/Waveform.h"
#include "training/GameScreenLayout.h"
#include "training/GameViewController.h"
#include "ui_kit/FocusRing.h"

#include <QScreen>

#include <functional>

namespace {

QImage grab(QWidget* window, const QRect& area)
{
    QCoreApplication::processEvents();
    // Pending events are processed first so the latest paint reaches the window before the grab;
    // area is given in window coordinates.
    return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
}

bool nearRingColour(QRgb pixel)
{
    const QColor ring = FocusRing::color();
    // Sum of absolute channel differences, ignoring alpha; a pixel off by 20 in each of red, green
    // and blue sums to 60 and already fails.
    return std::abs(qRed(pixel) - ring.red()) + std::abs(qGreen(pixel) - ring.green())
        + std::abs(qBlue(pixel) - ring.blue())
        < 60;
}

// A practice game of intervals, started from its options past the sound check.
GameViewController* startGame(MenuFixture& f)
{
    f.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
    PracticeOptionsViewController* options = f.openPractice(TrainingMode::intervals);
    MenuFixture::tap(options->startButton());
    MenuFixture::advance(2);
    return qobject_cast<GameViewController*>(f.top());
}

}

// Every control that takes the keyboard focus shows the ring round itself while it has it, on the
// real screens as the X server shows them.
class FocusRingPixelsTest final : public QObject {
    Q_OBJECT

private slots:
    void focusedControlsShowTheRing_data()
    {
        QTest::addColumn<std::function<QWidget*(MenuFixture&)>>("control");
        QTest::newRow("tone generator icon") << std::function<QWidget*(MenuFixture&)>(
            [](MenuFixture& f) { return f.modeScreen()->toneGeneratorButton(); });
        QTest::newRow("settings icon") << std::function<QWidget*(MenuFixture&)>(
            [](MenuFixture& f) { return f.modeScreen()->settingsButton(); });
        QTest::newRow("back arrow of the day list") << std::function<QWidget*(MenuFixture&)>(
            [](MenuFixture& f) { return f.openDays(TrainingMode::intervals)->backButton(); });
        QTest::newRow("back arrow of the practice options") << std::function<QWidget*(MenuFixture&)>(
            [](MenuFixture& f) { return f.openPractice(TrainingMode::intervals)->backButton(); });
        QTest::newRow("pause button") << std::function<QWidget*(MenuFixture&)>([](MenuFixture& f) -> QWidget* {
            GameViewController* game = startGame(f);
            // A null control makes the test's QVERIFY(button) fail rather than crash when the game
            // did not open.
            return game ? game->ui().pauseButton : nullptr;
        });
        QTest::newRow("the wave of the game") << std::function<QWidget*(MenuFixture&)>([](MenuFixture& f) -> QWidget* {
            GameViewController* game = startGame(f);
            return game ? game->ui().waveform : nullptr;
        });
    }

    void focusedControlsShowTheRing()
    {
        QFETCH(std::function<QWidget*(MenuFixture&)>, control);
        MenuFixture menus;
        menus.window->activateWindow();
        // The window must be active for setFocus to make the control the focus widget that
        // hasFocus checks below.
        QVERIFY(QTest::qWaitForWindowActive(menus.window.get(), hangGuardMilliseconds));
        QWidget* button = control(menus);
        QVERIFY(button);
        // One second lets the screen transitions finish, so the before image shows the settled
        // control.
        MenuFixture::advance(1);
        const QRect area(button->mapTo(menus.window.get(), QPoint(0, 0)), button->size());
        const QImage before = grab(menus.window.get(), area);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage after = grab(menus.window.get(), area);
        QCOMPARE(after.size(), before.size());
        int ringPixels = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // A pixel counts only if focus changed it and it lands near the ring colour, so
                // parts of the control that already had that colour do not count.
                if (after.pixel(x, y) != before.pixel(x, y) && nearRingColour(after.pixel(x, y)))
                    ++ringPixels;
            }
        }
        // Most of the ring's outline is drawn in its colour.
        QVERIFY2(ringPixels > area.width() + area.height(), qPrintable(QString::number(ringPixels)));
    }
};

QTEST_MAIN(FocusRingPixelsTest)
#include "FocusRingPixelsTest.moc"
