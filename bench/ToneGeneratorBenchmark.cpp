// From a key press on the tone generator to the note-on reaching the synthesizer, on the real
// FluidSynth sampler with the piano font. Goal: under 1 ms of our own, on top of what the audio
// output buffers (at most AudioEngine::targetMilliseconds where the device allows).

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/AudioEngine.h"
#include "sound/SoundGenerator.h"
#include "training/ToneGeneratorViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double goalMilliseconds = 1.0;

struct ToneGeneratorScreen {
    Window window;
    ToneGeneratorViewController* screen = nullptr;

    ToneGeneratorScreen()
    {
        window.resize(Window::defaultSize);
        window.setRootViewController(new ViewController);
        window.makeKeyAndVisible();
        screen = qobject_cast<ToneGeneratorViewController*>(
            Storyboard::named("Main").instantiateViewController(ToneGeneratorViewController::identifier));
        window.rootViewController()->present(screen, false);
        Scheduler::main().advance(1);
    }
};

void BM_PressToNoteOn(benchmark::State& state)
{
    Scheduler::main().useVirtualClock();
    ToneGeneratorScreen tone;
    const Note note = Note::all()[std::size_t(state.range(0))];
    for (auto _ : state) {
        tone.screen->didSelectNote(note);
        state.PauseTiming();
        tone.screen->didReleaseNote(note);
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = goalMilliseconds;
    state.counters["output_target_ms"] = AudioEngine::targetMilliseconds;
    state.SetLabel(QStringLiteral("%1, goal < %2 ms").arg(note.sharpName()).arg(goalMilliseconds).toStdString());
}
BENCHMARK(BM_PressToNoteOn)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The sound and transposition come from a fresh store, not from the user's.
    QTemporaryDir settings;
    UserDefaults::standard().open(settings.filePath(QStringLiteral("settings.json")));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
