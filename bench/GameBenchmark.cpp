// From the tap that starts a game to the first note-on of its first question: the game screen is
// built, its generator takes a sampler from the process's pool and loads the sound font into it,
// the audio engine starts, the screen is presented and the answering layout fades in, then the
// question sounds. The fixed durations of those animations run on the virtual clock, so they are
// left out while every step of them still runs; the sound check is left out too (a game has been
// played since launch).

#include "controls/BundleFonts.h"
#include "controls/ColoredViewController.h"
#include "model/Note.h"
#include "model/VelkUserDefaults.h"
#include "platform/Scheduler.h"
#include "sound/SamplerPool.h"
#include "sound/SoundGenerator.h"
#include "support/DayPreview.h"
#include "support/RunBenchmarks.h"
#include "support/ScratchStore.h"
#include "training/GameViewController.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double goalMilliseconds = 30;
const QString oneGameArgument = QStringLiteral("--one-game");

// The processor time of the calling thread, in seconds: what the game start costs whatever else
// the machine is busy with.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct GameStart {
    double seconds;
    double processorSeconds;
};

struct Stage {
    Window window;
    ViewController* list = new ColoredViewController;
    DayPreview* preview = new DayPreview;

    Stage()
    {
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        list->present(preview, false);
    }
};

// Taps Start on the preview and measures the time until the first question's note-on (the
// generator counts its strikes); then leaves the game as its main-menu button does.
GameStart tapToFirstNoteOn(Stage& stage)
{
    const double processorAtTap = threadSeconds();
    const Clock::time_point tap = Clock::now();
    stage.preview->performSegue(QStringLiteral("previewToGame"));
    auto* game = qobject_cast<GameViewController*>(stage.preview->presentedViewController());
    const auto sounded
        = [game] { return game && game->soundGenerator() && !game->soundGenerator()->noteMap().empty(); };
    for (int frame = 0; frame < 600 && !sounded(); ++frame)
        Scheduler::main().advance(Scheduler::frameInterval);
    if (!sounded())
        qFatal("GameBenchmark: the first question never sounded");
    const GameStart start { std::chrono::duration<double>(Clock::now() - tap).count(),
        threadSeconds() - processorAtTap };
    stage.preview->dismiss(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return start;
}

// The first game of a program that has just started: each run is a new process. Prepared as the
// program is by the time a user taps Start (a synthesizer with the chosen sound made a second
// after start-up, the game's pictures decoded while the day preview showed), or not, as when a
// game opens at once. The counter is the processor time of the main thread over the same span.
void BM_TapToFirstNoteOn_FreshProcess(benchmark::State& state)
{
    const bool prepared = state.range(0) != 0;
    double processor = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { oneGameArgument, prepared ? QStringLiteral("prepared") : QStringLiteral("unprepared") });
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(figures.value(0).toDouble());
        processor += figures.value(1).toDouble();
    }
    state.counters["processor_ms"] = benchmark::Counter(processor * 1000, benchmark::Counter::kAvgIterations);
    state.counters["goal_ms"] = goalMilliseconds;
    state.SetLabel(prepared ? "prepared at start-up" : "unprepared");
}
BENCHMARK(BM_TapToFirstNoteOn_FreshProcess)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// A game after others in the same process.
void BM_TapToFirstNoteOn_AfterAGame(benchmark::State& state)
{
    Stage stage;
    tapToFirstNoteOn(stage);
    double processor = 0;
    for (auto _ : state) {
        const GameStart start = tapToFirstNoteOn(stage);
        state.SetIterationTime(start.seconds);
        processor += start.processorSeconds;
    }
    state.counters["processor_ms"] = benchmark::Counter(processor * 1000, benchmark::Counter::kAvgIterations);
    state.counters["goal_ms"] = goalMilliseconds;
}
BENCHMARK(BM_TapToFirstNoteOn_AfterAGame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ScratchStore store;
    registerBundleFonts();
    Scheduler::main().useVirtualClock();

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == oneGameArgument) {
        Stage stage;
        if (arguments.value(2) == QLatin1String("prepared")) {
            prepareSharedImages(GameViewController::imageNames());
            SamplerPool::shared().prepare(VelkUserDefaults().sound());
        }
        const GameStart start = tapToFirstNoteOn(stage);
        std::printf("%.6f %.6f\n", start.seconds, start.processorSeconds);
        return 0;
    }
    return runBenchmarks(argc, argv);
}
