/*
 * Checks VisualEffectView as shown on screen: the blur pane shows a white-washed version of what
 * lies behind it, ignores anything in front of it, and emits backdropChanged only when what lies
 * behind it changes. Stage builds a 200×200 window: a red view behind, then a screen view holding
 * the blur pane and a blue square in front of it. Each test waits for the window to be exposed and
 * settles. It may then apply a Change and settle again, before reading on-screen pixels and
 * counting backdropChanged.
 */
#include "ui_kit/VisualEffectView.h"
#include "HangGuard.h"
#include "OnScreen.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(QWidget* behind, QWidget* front, VisualEffectView* blur)>;

// The pixel the X server shows at that point of the window.
QColor shownAt(const QWidget& window, QPoint point) { return onScreen(window).pixelColor(point); }

// A colour washed with the pane's white: its own hue still leads.
bool washedFrom(const QColor& shown, Qt::GlobalColor hue)
{
    // led is the channel of the expected hue, and others is the sum of the other two. The test
    // passes when led is above 200 and exceeds the mean of the others by more than 60. For
    // example, (250, 150, 150) gives 500 - 300 = 200 and passes, while (255, 200, 200) gives 110
    // and fails.
    const int led = hue == Qt::red ? shown.red() : hue == Qt::green ? shown.green() : shown.blue();
    const int others = shown.red() + shown.green() + shown.blue() - led;
    return led > 200 && led * 2 - others > 120;
}

// A window with a coloured view behind a screen, the screen's blur over the whole of it, and the
// screen's own square in front of its blur.
struct Stage {
    QWidget window;
    // Members are set up in declaration order: the window comes first so it can parent the rest,
    // and behind is created before screen, so screen stacks above it.
    View* behind = new View(&window);
    View* screen = new View(&window);
    VisualEffectView* blur = new VisualEffectView(VisualEffectView::BlurEffectStyle::light, screen);
    // Created after the blur as a sibling of it, so the blue square stacks in front of the pane.
    View* front = new View(screen);

    Stage()
    {
        window.resize(200, 200);
        behind->setGeometry(window.rect());
        View::setBackgroundColor(behind, QColor(Qt::red));
        screen->setGeometry(window.rect());
        blur->setGeometry(screen->rect());
        front->setGeometry(50, 50, 100, 100);
        View::setBackgroundColor(front, QColor(Qt::blue));
        window.show();
    }
};

}

// The blur shows what lies behind it, never what lies in front of it; it is worked out again when
// what lies behind changes, and only then. Judged from what the X server shows.
class VisualEffectViewTest final : public QObject {
    Q_OBJECT

private slots:
    void blursOnlyWhatLiesBehind()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        settle();

        // The middle of the pane lies under the blue square, yet it must show only washed red.
        const QColor middle = stage.blur->grab().toImage().pixelColor(100, 100);
        // Red washed with white: nothing of the blue square in front.
        QVERIFY2(washedFrom(middle, Qt::red), qPrintable(middle.name()));
        // (20, 20) lies outside the blue square, where only the pane covers the red.
        const QColor corner = shownAt(stage.window, QPoint(20, 20));
        QVERIFY2(washedFrom(corner, Qt::red), qPrintable(corner.name()));
    }

    void standsStillWhileOnlyWhatLiesInFrontChanges_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("a view in front repaints")
            << Change([](QWidget*, QWidget* front, VisualEffectView*) { front->update(); });
        QTest::newRow("a view in front changes colour") << Change(
            [](QWidget*, QWidget* front, VisualEffectView*) { View::setBackgroundColor(front, QColor(Qt::green)); });
        QTest::newRow("a view in front moves")
            << Change([](QWidget*, QWidget* front, VisualEffectView*) { front->move(20, 90); });
        QTest::newRow("a view in front goes")
            << Change([](QWidget*, QWidget* front, VisualEffectView*) { front->hide(); });
        QTest::newRow("the pane itself repaints")
            << Change([](QWidget*, QWidget*, VisualEffectView* blur) { blur->update(); });
    }

    void standsStillWhileOnlyWhatLiesInFrontChanges()
    {
        QFETCH(Change, change);
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        settle();
        QSignalSpy workedOut(stage.blur, &VisualEffectView::backdropChanged);

        // Three rounds, each settled, show that repeated changes in front still cause no
        // recompute.
        for (int frame = 0; frame < 3; ++frame) {
            change(stage.behind, stage.front, stage.blur);
            settle();
        }

        QCOMPARE(workedOut.count(), 0);
        const QColor corner = shownAt(stage.window, QPoint(20, 20));
        QVERIFY2(washedFrom(corner, Qt::red), qPrintable(corner.name()));
    }

    void followsWhatLiesBehind_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QPoint>("at");
        // Every row changes what lies behind the pane, and names the point where green must show
        // through.
        QTest::newRow("what lies behind changes colour") << Change([](QWidget* behind, QWidget*, VisualEffectView*) {
            View::setBackgroundColor(behind, QColor(Qt::green));
        }) << QPoint(20, 20);
        QTest::newRow("a view comes up behind the pane") << Change([](QWidget* behind, QWidget*, VisualEffectView*) {
            auto* added = new View(behind);
            added->setGeometry(0, 0, 200, 100);
            View::setBackgroundColor(added, QColor(Qt::green));
            added->show();
        }) << QPoint(20, 20);
        QTest::newRow("a view behind the pane changes under the view in front") << Change(
            [](QWidget* behind, QWidget*, VisualEffectView*) {
                auto* added = new View(behind);
                added->setGeometry(30, 30, 140, 140);
                View::setBackgroundColor(added, QColor(Qt::green));
                added->show();
            }) << QPoint(40, 100);
        QTest::newRow("the pane's screen moves over another colour") << Change(
            [](QWidget* behind, QWidget*, VisualEffectView* blur) {
                // A green view is placed in the window to the right of the original area and kept
                // under the screen. The window is then widened to 400, and the screen is moved
                // over the green, so (220, 20) sees green through the pane.
                auto* added = new View(behind->parentWidget());
                added->setGeometry(200, 0, 200, 200);
                View::setBackgroundColor(added, QColor(Qt::green));
                added->stackUnder(blur->parentWidget());
                added->show();
                blur->window()->resize(400, 200);
                settle();
                blur->parentWidget()->move(200, 0);
            }) << QPoint(220, 20);
    }

    void followsWhatLiesBehind()
    {
        QFETCH(Change, change);
        QFETCH(QPoint, at);
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        settle();
        QSignalSpy workedOut(stage.blur, &VisualEffectView::backdropChanged);

        change(stage.behind, stage.front, stage.blur);
        settle();

        // At least one recompute is needed. The exact count is left open.
        QVERIFY(workedOut.count() > 0);
        const QColor shown = shownAt(stage.window, at);
        QVERIFY2(washedFrom(shown, Qt::green), qPrintable(shown.name()));
    }
};

QTEST_MAIN(VisualEffectViewTest)
#include "VisualEffectViewTest.moc"
