// From the tap that starts a game to the first note-on of its first question: the game screen is
// built, its generator loads the sound font and starts the audio engine, the screen is presented
// and the answering layout fades in, then the question sounds. The fixed durations of those
// animations run on the virtual clock, so they are left out while every step of them still runs;
// the sound check is left out too (a game has been played since launch).

#include "controls/BundleFonts.h"
#include "controls/ColoredViewController.h"
#include "model/Note.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"
#include "training/GameViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Passes everything on to the real sampler and notes when the first note is struck.
class TimingSampler final : public Sampler {
public:
    std::optional<Clock::time_point> firstNoteOn;

    std::optional<QString> loadSoundBankInstrument(const QString& name, int preset, const Bundle& bundle) override
    {
        return real_.loadSoundBankInstrument(name, preset, bundle);
    }
    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override
    {
        real_.startNote(note, velocity, channel);
        if (!firstNoteOn)
            firstNoteOn = Clock::now();
    }
    void stopNote(std::uint8_t note, std::uint8_t channel) override { real_.stopNote(note, channel); }
    void render(float* left, float* right, int frames) override { real_.render(left, right, frames); }

private:
    SoundFontSampler real_;
};

// The day preview: it hands the game a learning day of the first mode while the segue is prepared.
class Preview final : public ColoredViewController {
protected:
    void prepare(StoryboardSegue& segue, const std::any&) override
    {
        if (auto* game = qobject_cast<GameViewController*>(segue.destination())) {
            GameConfig config;
            config.learningDayNumber = 4;
            config.timeToAnswer = 4;
            config.numQuestions = 10;
            for (Note note : { Note::c, Note::e, Note::g, Note::b })
                config.possibleQuestions.append(
                    std::make_shared<SolvaneQuestion>(Pitch { note, 4 }, Pitch { Note::none, 4 }));
            game->setGameConfig(config);
        }
    }
};

struct Stage {
    Window window;
    ViewController* list = new ColoredViewController;
    Preview* preview = new Preview;

    Stage()
    {
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        list->present(preview, false);
    }
};

// Taps Start on the preview and returns the seconds until the first question's note-on; then
// leaves the game as its main-menu button does.
double tapToFirstNoteOn(Stage& stage)
{
    std::shared_ptr<TimingSampler> sampler;
    SoundGenerator::setSamplerFactoryForTesting(
        [&sampler](Sound) { return sampler = std::make_shared<TimingSampler>(); });
    const Clock::time_point tap = Clock::now();
    stage.preview->performSegue(QStringLiteral("previewToGame"));
    for (int frame = 0; frame < 600 && !(sampler && sampler->firstNoteOn); ++frame)
        Scheduler::main().advance(Scheduler::frameInterval);
    if (!sampler || !sampler->firstNoteOn)
        qFatal("GameBenchmark: the first question never sounded");
    const double seconds = std::chrono::duration<double>(*sampler->firstNoteOn - tap).count();
    stage.preview->dismiss(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SoundGenerator::setSamplerFactoryForTesting({});
    return seconds;
}

// The first game of a program that has just started: each run is a new process.
void BM_TapToFirstNoteOn_FreshProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--one-game") });
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(child.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_TapToFirstNoteOn_FreshProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A game after others in the same process.
void BM_TapToFirstNoteOn_AfterAGame(benchmark::State& state)
{
    Stage stage;
    tapToFirstNoteOn(stage);
    for (auto _ : state)
        state.SetIterationTime(tapToFirstNoteOn(stage));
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
    // Settings and data of their own, never the user's; a game has been played since launch.
    QTemporaryDir scratch;
    qputenv("VELK_DATA_DIR", scratch.filePath(QStringLiteral("data")).toUtf8());
    UserDefaults::standard().open(scratch.filePath(QStringLiteral("settings.json")));
    UserDefaults::standard().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
    registerBundleFonts();
    Scheduler::main().useVirtualClock();

    if (QCoreApplication::arguments().contains(QStringLiteral("--one-game"))) {
        Stage stage;
        std::printf("%.6f\n", tapToFirstNoteOn(stage));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
