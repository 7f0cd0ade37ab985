/*
 * Tests LumoConfettiView on the Scheduler's virtual clock. It covers the default colours and
 * intensity, the emitter cells whose settings scale with intensity, the particle images, the
 * number and motion of pieces after given times, and what happens on stop, on a second start and
 * on deletion. Each test sizes a view, calls start(), then moves time with run() or advance() and
 * reads the pieces through emitter() or emitters(). run adds half a frame, so the frame due at the
 * exact time has run before the checks.
 */
#include "controls/LumoConfettiView.h"
#include "platform/Scheduler.h"

#include <QTest>

#include <cmath>
#include <map>
#include <numbers>

namespace {

using Cell = LumoConfettiView::EmitterCell;
using Kind = LumoConfettiView::ConfettiType::Kind;

// A little more than `seconds`, so that the frame due at exactly that time has run.
void run(double seconds) { Scheduler::main().advance(seconds + Scheduler::frameInterval / 2); }

std::vector<QColor> summaryColors()
{
    // Three colours give three emitter cells, which the counts below rely on.
    return { QColor::fromRgbF(247 / 255.0f, 226 / 255.0f, 117 / 255.0f, 1),
        QColor::fromRgbF(200 / 255.0f, 240 / 255.0f, 118 / 255.0f, 1),
        QColor::fromRgbF(148 / 255.0f, 228 / 255.0f, 207 / 255.0f, 1) };
}

}

// Registering Kind lets it be a column in QTest data tables.
Q_DECLARE_METATYPE(Kind)

// The confetti emitter: its cells, its rain on the virtual clock, and that it costs nothing once over.
class ConfettiTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void defaults()
    {
        LumoConfettiView view;
        QCOMPARE(view.colors().size(), std::size_t(5));
        QCOMPARE(view.colors().front(), QColor::fromRgbF(0.95f, 0.4f, 0.27f, 1));
        QCOMPARE(view.colors().back(), QColor::fromRgbF(0.58f, 0.39f, 0.55f, 1));
        QCOMPARE(view.intensity(), 0.5f);
        QCOMPARE(view.type().kind, Kind::confetti);
        QVERIFY(!view.isActive());
        // No emitter exists before start().
        QVERIFY(!view.emitter());
        QVERIFY(!view.isRunning());
    }

    void cellsScaleWithTheIntensity_data()
    {
        QTest::addColumn<float>("intensity");
        QTest::addColumn<float>("birthRate");
        QTest::addColumn<float>("lifetime");
        QTest::addColumn<float>("velocity");
        QTest::addColumn<float>("velocityRange");
        QTest::addColumn<float>("spin");
        QTest::addColumn<float>("spinRange");
        QTest::addColumn<float>("scaleRange");
        QTest::addColumn<float>("scaleSpeed");
        // Every value in the 1.0 row is double the 0.5 row (birth rate 6 to 12, lifetime 7 to 14,
        // velocity 175 to 350), so each setting is proportional to intensity.
        QTest::newRow("default 0.5") << 0.5f << 6.0f << 7.0f << 175.0f << 40.0f << 1.75f << 2.0f << 0.5f << -0.05f;
        QTest::newRow("summary 1.0") << 1.0f << 12.0f << 14.0f << 350.0f << 80.0f << 3.5f << 4.0f << 1.0f << -0.1f;
    }

    void cellsScaleWithTheIntensity()
    {
        QFETCH(float, intensity);
        LumoConfettiView view;
        view.resize(400, 700);
        view.setIntensity(intensity);
        view.start();
        QVERIFY(view.isActive());
        const auto& cells = view.emitter()->emitterCells();
        // There is one cell per colour, in the same order as colors().
        QCOMPARE(cells.size(), view.colors().size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            QCOMPARE(cell.color, view.colors()[i]);
            QTEST(cell.birthRate, "birthRate");
            QTEST(cell.lifetime, "lifetime");
            QCOMPARE(cell.lifetimeRange, 0.0f);
            QTEST(cell.velocity, "velocity");
            QTEST(cell.velocityRange, "velocityRange");
            // Emission longitude and range are both π. The rain test below checks that the
            // resulting pieces move down or sideways, never up.
            QCOMPARE(cell.emissionLongitude, std::numbers::pi);
            QCOMPARE(cell.emissionRange, std::numbers::pi);
            QTEST(cell.spin, "spin");
            QTEST(cell.spinRange, "spinRange");
            QTEST(cell.scaleRange, "scaleRange");
            QTEST(cell.scaleSpeed, "scaleSpeed");
            QVERIFY(!cell.contents.isNull());
        }
        // A line along the top edge.
        QCOMPARE(view.emitter()->emitterPosition(), QPointF(200, 0));
        QCOMPARE(view.emitter()->emitterSize(), QSizeF(400, 1));
    }

    void particleImagesComeFromTheBundle_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("confetti") << Kind::confetti;
        QTest::newRow("triangle") << Kind::triangle;
        QTest::newRow("star") << Kind::star;
        QTest::newRow("diamond") << Kind::diamond;
    }

    void particleImagesComeFromTheBundle()
    {
        QFETCH(Kind, kind);
        // An empty second member asks for the bundle's picture for this kind.
        const QImage image = LumoConfettiView::particleImage({ kind, {} });
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 4 && image.width() <= 32);
        QImage own(5, 5, QImage::Format_ARGB32);
        own.fill(Qt::blue);
        // A type made withImage hands back its own image unchanged.
        QCOMPARE(LumoConfettiView::particleImage(LumoConfettiView::ConfettiType::withImage(own)), own);
    }

    void emptyColourListIsActiveButNothingFalls()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        // With no colours there are no cells, so start() leaves the view active while nothing is
        // born.
        view.setColors({});
        view.start();
        QVERIFY(view.isActive());
        run(2);
        QCOMPARE(view.particleCount(), std::size_t(0));
        // With no pieces there is no frame work, so isRunning is false.
        QVERIFY(!view.isRunning());
    }

    // After two seconds each of the three cells has let 24 pieces go, all still alive, and every
    // piece flies in a straight line from a point of the top edge, downwards or sideways, at the
    // cell's speed give or take its range.
    void rainAfterAFewSeconds()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        view.setColors(summaryColors());
        view.setIntensity(1.0f);
        view.start();
        run(2);
        // 3 cells × birth rate 12 × 2 s gives 72 pieces, none old enough to expire at a lifetime
        // of 14 s.
        QCOMPARE(view.particleCount(), std::size_t(72));
        std::map<int, int> perCell;
        for (const auto& particle : view.emitter()->particles())
            ++perCell[particle.cell];
        QCOMPARE(perCell, (std::map<int, int> { { 0, 24 }, { 1, 24 }, { 2, 24 } }));

        std::vector<QPointF> before;
        for (const auto& particle : view.emitter()->particles())
            before.push_back(particle.position());
        const double dt = 0.5;
        Scheduler::main().advance(dt);
        const auto& after = view.emitter()->particles();
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The velocity is measured from the displacement over 0.5 s. This pairs pieces by
            // index, which holds because none expires within these 2.5 s.
            const QPointF velocity = (after[i].position() - before[i]) / dt;
            const double speed = std::hypot(velocity.x(), velocity.y());
            // A velocity of 350 ± 80 gives speeds from 270 to 430.
            QVERIFY2(speed >= 270 - 1e-6 && speed <= 430 + 1e-6, qPrintable(QString::number(speed)));
            QVERIFY(velocity.y() >= -1e-9);
            // Traced back to its birth, the piece left the top edge between its two ends.
            const double age = after[i].age;
            // The oldest piece can be at most 2.5 s plus the half frame old.
            QVERIFY(age > 0 && age <= 2.6);
            // Running the straight-line motion back by its age must land on y 0, somewhere between
            // x 0 and the 400 width.
            const QPointF origin = after[i].position() - velocity * age;
            QVERIFY(std::abs(origin.y()) < 1e-6);
            QVERIFY(origin.x() >= -1e-6 && origin.x() <= 400 + 1e-6);
        }
        // The spread is real: pieces go left, right and straight down.
        const auto leftward
            = std::count_if(after.begin(), after.end(), [](const auto& p) { return p.velocity.x() < -100; });
        const auto rightward
            = std::count_if(after.begin(), after.end(), [](const auto& p) { return p.velocity.x() > 100; });
        // More than five pieces each way with a sideways speed above 100 shows the emission range
        // really spreads them.
        QVERIFY(leftward > 5 && rightward > 5);
    }

    // Every piece lives its lifetime: in the steady state there are birth rate x lifetime per cell.
    void steadyStateHoldsEveryLivingPiece()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        view.setColors(summaryColors());
        view.setIntensity(1.0f);
        view.start();
        run(20);
        const std::size_t count = view.particleCount();
        // 12 births per second × 14 s lifetime gives 168 per cell. 167 is allowed for a birth or
        // death at the edge of the frame, times 3 cells.
        QVERIFY2(count >= 3 * 167 && count <= 3 * 168, qPrintable(QString::number(count)));
        for (const auto& particle : view.emitter()->particles())
            QVERIFY(particle.age < 14.0);
    }

    void stopEndsTheRainAndThenAllWork()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        view.start();
        run(3);
        const std::size_t flying = view.particleCount();
        QVERIFY(flying > 0);
        view.stop();
        QVERIFY(!view.isActive());
        // stop() only sets the latest emitter's birth rate to 0, and the pieces already flying go
        // on.
        QCOMPARE(view.emitter()->birthRate(), 0.0f);
        run(1);
        QVERIFY(view.particleCount() <= flying);
        // Frames keep running while any piece is alive.
        QVERIFY(view.isRunning());
        // The pieces expire after the lifetime of 7 s at the default intensity; then nothing runs.
        run(7);
        QCOMPARE(view.particleCount(), std::size_t(0));
        QVERIFY(!view.isRunning());
    }

    // Each start adds an emitter; stop ends only the latest one.
    void secondStartAddsAnEmitter()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        view.start();
        run(1);
        view.start();
        // A second start() adds an emitter rather than replacing the first.
        QCOMPARE(view.emitters().size(), std::size_t(2));
        view.stop();
        const std::size_t first = view.emitters().front()->particles().size();
        run(1);
        // The first emitter still gives birth, since stop() ended only the second.
        QVERIFY(view.emitters().front()->particles().size() > first);
        // The second emitter was stopped at once, before its first birth, so it never had pieces.
        QCOMPARE(view.emitters().back()->particles().size(), std::size_t(0));
        // The first emitter's pieces keep the frames running.
        QVERIFY(view.isRunning());
    }

    void viewThatGoesAwayLeavesNoFrameWork()
    {
        auto* view = new LumoConfettiView;
        view->resize(400, 700);
        view->start();
        run(1);
        delete view;
        run(1); // a frame reaching the deleted view would crash here
    }

    void emitterFollowsTheWidth()
    {
        LumoConfettiView view;
        view.resize(400, 700);
        view.show();
        view.start();
        view.resize(900, 700);
        // After resizing a shown view, the emitter line follows the new width, with its centre at
        // 450 for 900.
        QCOMPARE(view.emitter()->emitterPosition(), QPointF(450, 0));
        QCOMPARE(view.emitter()->emitterSize(), QSizeF(900, 1));
    }

    // The pieces are drawn in their cell's colour (the white picture times the colour) on a clear view.
    void piecesAreDrawnInTheirColour()
    {
        LumoConfettiView view;
        view.resize(300, 400);
        view.setColors({ QColor(255, 0, 0) });
        view.setIntensity(1.0f);
        view.start();
        run(1);
        // The picture starts transparent, so only what the view paints is opaque.
        QImage picture(view.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        int red = 0;
        int other = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Semi-transparent edge pixels from antialiasing are skipped.
                if (pixel.alpha() < 200)
                    continue;
                if (pixel.red() > 200 && pixel.green() < 30 && pixel.blue() < 30)
                    ++red;
                else
                    ++other;
            }
        }
        QVERIFY(red > 100);
        // Not a single opaque pixel in another colour: the white particle picture tinted red gives
        // pure red.
        QCOMPARE(other, 0);
    }
};

QTEST_MAIN(ConfettiTest)
#include "ConfettiTest.moc"
