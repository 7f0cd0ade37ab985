// The confetti's frame: moving every piece on by one frame and repainting the window under it,
// at the window's default size, once in the summary's steady state and once with every living
// piece in sight. Goal: under 4 ms per frame. QT_SCALE_FACTOR=2 measures a high-density screen.

#include "controls/ColoredViewController.h"
#include "controls/LumoConfettiView.h"
#include "controls/ThemeBackground.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/RunBenchmarks.h"
#include "training/SummaryViewController.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

constexpr double goalMilliseconds = 4.0;

// A picture under the confetti, drawn at its size as the summary's blurred background is.
class Backdrop final : public QWidget {
public:
    Backdrop()
        : image_(resized(imageNamed(QStringLiteral("theme0")), Window::defaultSize, screenScale()))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

struct Scene {
    Backdrop backdrop;
    LumoConfettiView* confetti = new LumoConfettiView(&backdrop);
    QImage frame;

    Scene()
    {
        const double scale = qApp->devicePixelRatio();
        backdrop.resize(Window::defaultSize);
        confetti->setGeometry(backdrop.rect());
        confetti->setColors({ QColor(247, 226, 117), QColor(200, 240, 118), QColor(148, 228, 207) });
        confetti->setIntensity(1.0f);
        frame = QImage(backdrop.size() * scale, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(scale);
    }

    void drawFrame()
    {
        confetti->step(Scheduler::frameInterval);
        backdrop.render(&frame);
    }
};

void report(benchmark::State& state, const LumoConfettiView& confetti)
{
    state.counters["pieces"] = double(confetti.particleCount());
    state.counters["sprite_MiB"] = double(confetti.emitter()->spriteBytes()) / (1 << 20);
    state.counters["goal_ms"] = goalMilliseconds;
    state.SetLabel(QStringLiteral("%1x%2 @%3x, goal < %4 ms per frame")
                       .arg(Window::defaultSize.width())
                       .arg(Window::defaultSize.height())
                       .arg(qApp->devicePixelRatio())
                       .arg(goalMilliseconds)
                       .toStdString());
}

// The summary's rain after 20 s: every piece that a cell lets go lives its 14 s, most of them
// already below the window.
void BM_ConfettiFrameSteadyState(benchmark::State& state)
{
    Scheduler::main().useVirtualClock();
    Scene scene;
    scene.confetti->start();
    Scheduler::main().advance(20);
    for (auto _ : state)
        scene.drawFrame();
    report(state, *scene.confetti);
}
BENCHMARK(BM_ConfettiFrameSteadyState)->Unit(benchmark::kMillisecond);

// The worst case: all the pieces that can live at once (3 cells x 12 per second x 14 s), spread
// over the window and spinning, none of them gone yet.
void BM_ConfettiFrameEveryPieceInSight(benchmark::State& state)
{
    Scheduler::main().useVirtualClock();
    Scene scene;
    scene.confetti->start();
    scene.confetti->stop();
    auto* emitter = scene.confetti->emitter();
    auto* random = QRandomGenerator::global();
    const int count = int(emitter->emitterCells().size()) * 12 * 14;
    for (int i = 0; i < count; ++i) {
        LumoConfettiView::Particle particle;
        particle.cell = i % int(emitter->emitterCells().size());
        particle.origin = QPointF(random->bounded(double(Window::defaultSize.width())),
            random->bounded(double(Window::defaultSize.height())));
        particle.lifetime = 1e9;
        particle.spin = 3.5 + random->bounded(8.0) - 4.0;
        particle.initialScale = 0.2 + random->bounded(1.8);
        emitter->addParticle(particle);
    }
    for (auto _ : state)
        scene.drawFrame();
    report(state, *scene.confetti);
}
BENCHMARK(BM_ConfettiFrameEveryPieceInSight)->Unit(benchmark::kMillisecond);

// The whole window at every frame of a good game's summary: the rain over the blurred game, the
// blur looking again at what lies behind it, and everything that the pieces pass over repainted.
void BM_SummaryFrameWithConfetti(benchmark::State& state)
{
    Scheduler::main().useVirtualClock();
    Window window;
    window.resize(Window::defaultSize);
    auto* list = new ColoredViewController;
    window.setRootViewController(list);
    window.makeKeyAndVisible();
    auto* opener = new ColoredViewController;
    list->present(opener, false);
    auto* game = new ColoredViewController;
    opener->present(game, false);
    GameResult result;
    result.overallPercentage = 0.95f;
    result._questionResults = { { "C", 3, 3 }, { "E", 2, 3 }, { "G", 3, 4 }, { "B", 1, 1 } };
    auto* summary = qobject_cast<SummaryViewController*>(
        Storyboard::named("Main").instantiateSegueDestination(SummaryViewController::segueIdentifier));
    summary->setResult(result);
    summary->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
    game->present(summary, false);
    // Past the springs, with the rain at its steady state.
    for (int frame = 0; frame < 16 * 60; ++frame) {
        Scheduler::main().advance(Scheduler::frameInterval);
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        Scheduler::main().advance(Scheduler::frameInterval);
        QCoreApplication::processEvents();
    }
    report(state, *summary->confettiView());
}
BENCHMARK(BM_SummaryFrameWithConfetti)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir settings;
    UserDefaults::standard().open(settings.filePath(QStringLiteral("settings.json")));

    return runBenchmarks(argc, argv);
}
