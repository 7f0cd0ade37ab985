// Sound: what opening a game costs before its first note, and how late the output really is.
// Every figure is printed beside its goal (the goal_ms counter).
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/AudioEngine.h"
#include "sound/SamplerPool.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"
#include "support/RunBenchmarks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double firstNoteGoalMilliseconds = 30;
const char* const freshChildArgument = "--first-note-in-a-fresh-process";
constexpr int period = 64;
constexpr float silence = 1e-5f; // -100 dBFS

Sound soundOf(const benchmark::State& state) { return Sound::fromRawValue(int(state.range(0))).value(); }

void label(benchmark::State& state, const std::string& text)
{
    state.SetLabel(soundOf(state).soundFontName().toStdString() + text);
}

// What a game screen does before its first question sounds: make its generator (which loads the
// sound font), start it (which opens the sound device) and strike the note. Seconds.
double openGameToFirstNoteOn(Sound sound, std::optional<SoundGenerator>& generator)
{
    const Clock::time_point begin = Clock::now();
    generator.emplace(sound);
    generator->start();
    generator->play(Note::a, 4, 3.0);
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// In a fresh process: this program again, which measures once and prints the seconds. With
// nothing prepared, as when a game opens at once; prepared, as the program does a second after
// start-up (SamplerPool::prepare), long before a user gets to the first game.
void BM_FirstNoteOnFreshProcess(benchmark::State& state)
{
    const bool prepared = state.range(1) != 0;
    // The fastest: what the machine gives when nothing else runs on it at that moment.
    double fastest = 1e9;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(freshChildArgument), QString::number(state.range(0)),
                QString::number(state.range(1)) });
        if (!child.waitForFinished(20000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        const double seconds = child.readAllStandardOutput().trimmed().toDouble();
        fastest = std::min(fastest, seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["fastest_ms"] = fastest;
    state.counters["goal_ms"] = firstNoteGoalMilliseconds;
    label(state,
        prepared ? ", fresh process, prepared at start-up, goal under 30 ms" : ", fresh process, goal under 30 ms");
}
BENCHMARK(BM_FirstNoteOnFreshProcess)
    ->ArgsProduct({ benchmark::CreateDenseRange(Sound::piano, Sound::sine, 1), { 0, 1 } })
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// The second game of a session, of the same sound: the sampler of the first one is ready.
void BM_FirstNoteOnWarmProcess(benchmark::State& state)
{
    std::optional<SoundGenerator> generator;
    openGameToFirstNoteOn(soundOf(state), generator);
    for (auto _ : state) {
        state.PauseTiming();
        generator.reset();
        state.ResumeTiming();
        state.SetIterationTime(openGameToFirstNoteOn(soundOf(state), generator));
    }
    generator.reset();
    state.counters["goal_ms"] = firstNoteGoalMilliseconds;
    label(state, ", second game, goal under 30 ms");
}
BENCHMARK(BM_FirstNoteOnWarmProcess)
    ->DenseRange(Sound::piano, Sound::sine)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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

// From note-on to the first sample that is not silent, inside the sampler: the attack of the
// instrument's sample (counter, in milliseconds). The time measured is the strike and the
// rendering up to that sample.
void BM_NoteOnToFirstSample(benchmark::State& state)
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
    state.counters["first_sample_ms"] = 1000.0 * frames / Sampler::sampleRate;
    label(state, "");
}
BENCHMARK(BM_NoteOnToFirstSample)
    ->DenseRange(Sound::piano, Sound::sine)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The output latency each driver actually grants here (the latency_ms counter; the time column
// is only the engine's start). A driver with no sound server or device here is reported as such.
void BM_OutputLatency(benchmark::State& state, const char* driver)
{
    std::optional<OutputLatency> latency;
    for (auto _ : state) {
        AudioEngine engine;
        engine.setOutput(std::make_shared<SoundFontSampler>());
        if (!engine.start({ QString::fromLatin1(driver) })) {
            state.SkipWithError((std::string(driver) + ": no sound server or device here").c_str());
            return;
        }
        state.PauseTiming();
        latency = engine.waitForLatency(3000);
        engine.stop();
        state.ResumeTiming();
    }
    if (!latency) {
        state.SkipWithError((std::string(driver) + ": opened, but its latency could not be found out").c_str());
        return;
    }
    state.counters["latency_ms"] = latency->milliseconds;
    state.counters["goal_ms"] = AudioEngine::targetMilliseconds;
    state.SetLabel(QStringLiteral("%1 %2: %3, goal at most 10 ms")
                       .arg(latency->driver, latency->device, latency->detail)
                       .toStdString());
}
BENCHMARK_CAPTURE(BM_OutputLatency, pulseaudio, "pulseaudio")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OutputLatency, alsa, "alsa")->Iterations(3)->Unit(benchmark::kMillisecond);

int freshChild(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir settings;
    UserDefaults::standard().open(settings.filePath(QStringLiteral("settings.json")));
    const Sound sound = Sound::fromRawValue(std::atoi(argv[2])).value();
    if (std::atoi(argv[3]) != 0)
        SamplerPool::shared().prepare(sound);
    std::optional<SoundGenerator> generator;
    const double seconds = openGameToFirstNoteOn(sound, generator);
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    // The process ends as a quit application does not need to wait for: no clean-up measured.
    std::_Exit(0);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (argc == 4 && std::strcmp(argv[1], freshChildArgument) == 0)
        return freshChild(argc, argv);
    QCoreApplication application(argc, argv);
    // The transposition and sound settings come from a fresh store, not from the user's.
    QTemporaryDir settings;
    UserDefaults::standard().open(settings.filePath(QStringLiteral("settings.json")));
    Scheduler::main().useVirtualClock();

    return runBenchmarks(argc, argv);
}
