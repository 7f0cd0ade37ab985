// From a mouse press on a key of the tone generator's keyboard to the note-on reaching the
// synthesizer, on the real FluidSynth sampler with the piano font. Goal: under 1 ms of our own, on top of what the
// audio output buffers (at most AudioEngine::targetMilliseconds where the device allows).

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/AudioEngine.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"
#include "support/RunBenchmarks.h"
#include "support/ToneGeneratorScreen.h"
#include "training/ToneGeneratorViewController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

constexpr double goalMilliseconds = 1.0;

using Clock = std::chrono::steady_clock;

// The real FluidSynth sampler, noting when the latest note-on reached it.
class TimedSampler final : public Sampler {
public:
    Clock::time_point lastNoteOn;

    std::optional<QString> loadSoundBankInstrument(const QString& name, int preset, const Bundle& bundle) override
    {
        return real_.loadSoundBankInstrument(name, preset, bundle);
    }
    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override
    {
        real_.startNote(note, velocity, channel);
        lastNoteOn = Clock::now();
    }
    void stopNote(std::uint8_t note, std::uint8_t channel) override { real_.stopNote(note, channel); }
    void render(float* left, float* right, int frames) override { real_.render(left, right, frames); }

private:
    SoundFontSampler real_;
};

// Timed by hand: from the moment the press is handed to the keyboard to the moment the sampler
// has the note-on; the key's release and the repaint between presses are not counted.
void BM_PressToNoteOn(benchmark::State& state)
{
    Scheduler::main().useVirtualClock();
    std::shared_ptr<TimedSampler> sampler;
    SoundGenerator::setSamplerFactoryForTesting([&sampler](Sound) {
        sampler = std::make_shared<TimedSampler>();
        return sampler;
    });
    ToneGeneratorScreen tone;
    const Note note = Note::all()[std::size_t(state.range(0))];
    Keyboard* keyboard = tone.screen->keyboard();
    const QPointF at = tone.keyAt(note);
    for (auto _ : state) {
        const Clock::time_point pressed = Clock::now();
        send(keyboard, QEvent::MouseButtonPress, at);
        state.SetIterationTime(std::chrono::duration<double>(sampler->lastNoteOn - pressed).count());
        send(keyboard, QEvent::MouseButtonRelease, at);
        QCoreApplication::processEvents();
    }
    SoundGenerator::setSamplerFactoryForTesting({});
    if (!keyboard->selectedNotes().isEmpty())
        state.SkipWithError("the key did not come up");
    state.counters["goal_ms"] = goalMilliseconds;
    state.counters["output_target_ms"] = AudioEngine::targetMilliseconds;
    state.SetLabel(QStringLiteral("%1, goal < %2 ms").arg(note.sharpName()).arg(goalMilliseconds).toStdString());
}
BENCHMARK(BM_PressToNoteOn)->Arg(0)->Arg(9)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

    return runBenchmarks(argc, argv);
}
