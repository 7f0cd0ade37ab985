// A view that only fades is drawn on a canvas of its own and laid on with its opacity, and drawn
// again only in the rows a repaint asks for. Judged from what the X server shows.
#include "HangGuard.h"
#include "OnScreen.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

QColor blend(const QColor& over, double opacity, const QColor& under)
{
    const auto channel = [&](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(
        channel(over.red(), under.red()), channel(over.green(), under.green()), channel(over.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

const QColor backdrop(20, 40, 200);
const QColor outerFill(240, 240, 240);
const QColor innerFill(200, 20, 20);

// On a blue window: a large light panel at half opacity holding a red square at half opacity of its
// own (a faded view inside a faded view), and beside it a small faded label.
struct Stage {
    QWidget window;
    View* outer = new View(&window);
    View* inner = new View(outer);
    QLabel* small = new QLabel(QStringLiteral("C"), &window);

    Stage()
    {
        window.resize(300, 260);
        View::setBackgroundColor(&window, backdrop);
        outer->setGeometry(20, 20, 200, 200);
        View::setBackgroundColor(outer, outerFill);
        View::setAlpha(outer, 0.5);
        inner->setGeometry(50, 50, 60, 60);
        View::setBackgroundColor(inner, innerFill);
        View::setAlpha(inner, 0.5);
        small->setGeometry(230, 30, 60, 20);
        View::setAlpha(small, 0.4);
        window.show();
    }

    [[nodiscard]] QImage shown() const
    {
        settle();
        return onScreen(window);
    }
};

}

class LayerFadeTest final : public QObject {
    Q_OBJECT

private slots:
    // Each fade applies once, the inner one over what the outer shows of its own.
    void fadedViewInsideAFadedViewShowsBothOpacities()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        const QImage shown = stage.shown();
        const QColor panel = blend(outerFill, 0.5, backdrop);
        QVERIFY2(near(shown.pixelColor(30, 30), panel), qPrintable(shown.pixelColor(30, 30).name()));
        // Inside the panel, the square is drawn at half opacity over the panel's fill, and the two
        // are laid on the window together at the panel's opacity.
        const QColor square = blend(blend(innerFill, 0.5, outerFill), 0.5, backdrop);
        QVERIFY2(near(shown.pixelColor(100, 100), square), qPrintable(shown.pixelColor(100, 100).name()));
    }

    // Repainted a few rows at a time, from the bottom up and across the faded views, the window
    // ends as a fresh one shows it: no rows left stale on a canvas kept from an earlier paint.
    void rowByRowRepaintMatchesAFreshWindow()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        settle();
        View::setBackgroundColor(&stage.window, QColor(30, 160, 60));
        for (int row = stage.window.height() - 3; row >= 0; row -= 3) {
            stage.window.repaint(0, row, stage.window.width(), 3);
            // A large faded view and a small one take turns, each drawing on a canvas sized by the
            // other before it.
            stage.small->repaint();
        }
        const QImage repaired = stage.shown();

        Stage fresh;
        View::setBackgroundColor(&fresh.window, QColor(30, 160, 60));
        fresh.window.move(stage.window.pos() + QPoint(0, 300));
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.window, hangGuardMilliseconds));
        QCOMPARE(repaired, fresh.shown());
        // Beside its letter the small label shows only the window: nothing of the large panel
        // drawn on the same canvas before it.
        const QPoint beside = stage.small->geometry().bottomRight() - QPoint(4, 4);
        QVERIFY2(
            near(repaired.pixelColor(beside), QColor(30, 160, 60)), qPrintable(repaired.pixelColor(beside).name()));
    }
};

QTEST_MAIN(LayerFadeTest)
#include "LayerFadeTest.moc"
