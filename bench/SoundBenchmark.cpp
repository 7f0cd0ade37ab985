#include "sound/AudioEngine.h"
#include "platform/Scheduler.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr int period = AudioEngine::periodSize;
constexpr float silence = 1e-5f; // -100 dBFS

// Renders period after period until a sample is heard; the number of frames before it.
int framesUntilSound(Sampler& sampler, int limit = Sampler::sampleRate)
{
    std::array<float, period> left {}, right {};
    for (int rendered = 0; rendered < limit; rendered += period) {
        sampler.render(left.data(), right.data(), period);
        for (int i = 0; i < period; ++i) {
            if (std::fabs(left[i]) > silence || std::fabs(right[i]) > silence)
                return rendered + i;
        }
    }
    return limit;
}

Sound soundOf(const benchmark::State& state) { return Sound::fromRawValue(state.range(0)).value(); }

void nameSound(benchmark::State& state) { state.SetLabel(soundOf(state).soundFontName().toStdString()); }

// A game screen's first question: the generator with its sound font, then the first sound of A4.
void BM_GeneratorToFirstSample(benchmark::State& state)
{
    std::optional<SoundGenerator> generator;
    for (auto _ : state) {
        state.PauseTiming();
        generator.reset();
        Scheduler::main().useVirtualClock();
        state.ResumeTiming();
        generator.emplace(soundOf(state));
        generator->play(Note::a, 4, 3.0);
        benchmark::DoNotOptimize(framesUntilSound(*generator->sampler()));
    }
    nameSound(state);
}
BENCHMARK(BM_GeneratorToFirstSample)->DenseRange(Sound::piano, Sound::sine)->Unit(benchmark::kMillisecond);

// From note-on to the first sample that is not silent, inside the sampler, and at worst through
// the driver: a key struck just after a period began waits for the next one, behind the periods
// queued at the device (counters, in milliseconds). The time measured is the strike and the
// rendering up to that sample, on a fresh sampler each time; it must stay far below a period.
void BM_NoteOnToFirstSound(benchmark::State& state)
{
    std::optional<SoundGenerator> generator;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        generator.reset();
        Scheduler::main().useVirtualClock();
        generator.emplace(soundOf(state));
        state.ResumeTiming();
        generator->play(Note::a, 4, 3.0);
        frames = framesUntilSound(*generator->sampler());
    }
    const double delay = 1000.0 * frames / Sampler::sampleRate;
    const double periodMilliseconds = 1000.0 * period / Sampler::sampleRate;
    state.counters["first_sample_ms"] = delay;
    state.counters["worst_key_to_sound_ms"] = delay + periodMilliseconds + AudioEngine::bufferMilliseconds;
    nameSound(state);
}
BENCHMARK(BM_NoteOnToFirstSound)->DenseRange(Sound::piano, Sound::sine)->Iterations(200)->Unit(benchmark::kMicrosecond);

// What the audio driver is configured to buffer, and whether a sound device opened here.
void BM_DriverBuffering(benchmark::State& state)
{
    AudioEngine engine;
    engine.setOutput(std::make_shared<SoundFontSampler>());
    const bool started = engine.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioEngine::bufferMilliseconds);
    state.counters["buffer_ms"] = AudioEngine::bufferMilliseconds;
    state.counters["period_frames"] = AudioEngine::periodSize;
    state.counters["periods"] = AudioEngine::periodCount;
    state.counters["sample_rate"] = Sampler::sampleRate;
    state.SetLabel(started ? engine.driverName().toStdString() : "no sound device");
}
BENCHMARK(BM_DriverBuffering)->Iterations(1);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    QCoreApplication application(argc, argv);
    // The transposition and sound settings come from a fresh store, not from the user's.
    QTemporaryDir settings;
    UserDefaults::standard().open(settings.filePath(QStringLiteral("settings.json")));
    Scheduler::main().useVirtualClock();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
