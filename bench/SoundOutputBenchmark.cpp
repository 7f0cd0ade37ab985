// The sound as a listener gets it, through a PulseAudio server of the benchmark's own with a null
// sink, recorded from the sink's monitor: no gap and no skipped sample while the machine is busy,
// the time from a key press to its sound, and how long leaving a game holds the main thread.
// Every figure is printed beside its goal. Without a PulseAudio server to start (scripts/setup
// installs one), each benchmark says so in one line and skips.

#include "PrivateSoundServer.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredViewController.h"
#include "model/Note.h"
#include "platform/Scheduler.h"
#include "sound/AudioEngine.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"
#include "support/DayPreview.h"
#include "support/ScratchStore.h"
#include "support/ToneGeneratorScreen.h"
#include "training/GameViewController.h"
#include "training/ToneGeneratorViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <pulse/pulseaudio.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rate = Sampler::sampleRate;
constexpr double gapGoalMilliseconds = 1;
constexpr double clickGoalMilliseconds = 15;
constexpr double blockGoalMilliseconds = 16;
const char* const sinkName = PrivateSoundServer::sinkName;

double millisecondsSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The frame number (modulo 65535) a right-channel sample of the CountingSampler stands for; -1
// for silence.
int decoded(float sample) { return int(std::lround(double(sample) * 65536.0)) - 1; }

PrivateSoundServer* server = nullptr;

// Also makes the output start afresh, as in a new program: a buffer grown in one benchmark is not
// carried into the next.
bool skipWithoutServer(benchmark::State& state)
{
    AudioFeed::resetProcessBufferForTesting();
    if (server && server->error().isEmpty())
        return false;
    const QString why = server ? server->error() : QStringLiteral("no server");
    const std::string line
        = QStringLiteral("no PulseAudio server could be started here (%1); scripts/setup installs pulseaudio")
              .arg(why)
              .toStdString();
    state.SkipWithError(line.c_str());
    return true;
}

// Processes at full tilt on every core, as a build of several jobs keeps them: one pinned to each
// core in turn, so that no core is left free for the sound to move to.
class BusyMachine final {
public:
    explicit BusyMachine(int processes)
    {
        const int cores = int(std::thread::hardware_concurrency());
        for (int i = 0; i < processes; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                cpu_set_t core;
                CPU_ZERO(&core);
                CPU_SET(i % std::max(cores, 1), &core);
                sched_setaffinity(0, sizeof core, &core);
                for (std::uint64_t spin = 0;; ++spin)
                    benchmark::DoNotOptimize(spin);
            }
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~BusyMachine()
    {
        for (pid_t child : children_)
            kill(child, SIGKILL);
        for (pid_t child : children_)
            waitpid(child, nullptr, 0);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::vector<pid_t> children_;
};

// Records the null sink's monitor as it plays, with the moment each piece arrived.
class Recorder final {
public:
    struct Piece {
        std::size_t firstFrame;
        Clock::time_point arrived;
    };

    explicit Recorder(double seconds)
    {
        samples_.reserve(std::size_t(seconds * rate * 2));
        loop_ = pa_threaded_mainloop_new();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "velk benchmark recorder");
        pa_context_set_state_callback(context_, &Recorder::signal, this);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_start(loop_);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && pa_context_get_state(context_) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(loop_);
        if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
            const pa_sample_spec format { PA_SAMPLE_FLOAT32NE, std::uint32_t(rate), 2 };
            stream_ = pa_stream_new(context_, "monitor", &format, nullptr);
            pa_stream_set_state_callback(stream_, &Recorder::signalStream, this);
            pa_stream_set_read_callback(stream_, &Recorder::onRead, this);
            pa_buffer_attr attr {};
            attr.maxlength = std::uint32_t(-1);
            attr.fragsize = 48 * 2 * sizeof(float);
            const QByteArray monitor = QByteArray(sinkName) + ".monitor";
            pa_stream_connect_record(stream_, monitor.constData(), &attr, PA_STREAM_ADJUST_LATENCY);
            while (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) && pa_stream_get_state(stream_) != PA_STREAM_READY)
                pa_threaded_mainloop_wait(loop_);
            ready_ = pa_stream_get_state(stream_) == PA_STREAM_READY;
        }
        pa_threaded_mainloop_unlock(loop_);
        // An idle null sink renders two seconds ahead; only once that is played does it follow the
        // short latency the recorder asks for, and until then a new stream waits in it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }

    ~Recorder()
    {
        stop();
        pa_threaded_mainloop_free(loop_);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }

    void stop()
    {
        if (stopped_)
            return;
        stopped_ = true;
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
    }

    // Interleaved left and right; read after stop().
    [[nodiscard]] const std::vector<float>& samples() const { return samples_; }
    [[nodiscard]] const std::vector<Piece>& pieces() const { return pieces_; }
    [[nodiscard]] std::size_t holes() const { return holes_; }

    // The number of frames recorded so far.
    [[nodiscard]] std::size_t frames() const
    {
        std::lock_guard lock(mutex_);
        return samples_.size() / 2;
    }
    // When the frame arrived; the arrival of the piece that held it.
    [[nodiscard]] std::optional<Clock::time_point> arrival(std::size_t frame) const
    {
        std::lock_guard lock(mutex_);
        auto after = std::upper_bound(pieces_.begin(), pieces_.end(), frame,
            [](std::size_t wanted, const Piece& piece) { return wanted < piece.firstFrame; });
        if (after == pieces_.begin() || frame >= samples_.size() / 2)
            return std::nullopt;
        return std::prev(after)->arrived;
    }
    // The first frame from `from` on that the CountingSampler rendered as that frame number or
    // later (right channel), if one has arrived.
    [[nodiscard]] std::optional<std::size_t> find(std::size_t from, std::size_t number) const
    {
        std::lock_guard lock(mutex_);
        for (std::size_t frame = from; frame < samples_.size() / 2; ++frame) {
            const int code = decoded(samples_[2 * frame + 1]);
            if (code >= 0 && (code - int(number % 65535) + 65535) % 65535 < 65535 / 2)
                return frame;
        }
        return std::nullopt;
    }

private:
    static void signal(pa_context*, void* recorder)
    {
        pa_threaded_mainloop_signal(static_cast<Recorder*>(recorder)->loop_, 0);
    }
    static void signalStream(pa_stream*, void* recorder)
    {
        pa_threaded_mainloop_signal(static_cast<Recorder*>(recorder)->loop_, 0);
    }
    static void onRead(pa_stream* stream, std::size_t, void* data)
    {
        auto* recorder = static_cast<Recorder*>(data);
        if (!recorder->prioritySet_) {
            recorder->prioritySet_ = true;
            sched_param parameters {};
            parameters.sched_priority = 3;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
        }
        const Clock::time_point now = Clock::now();
        const void* bytes = nullptr;
        std::size_t size = 0;
        while (pa_stream_peek(stream, &bytes, &size) == 0 && size > 0) {
            std::lock_guard lock(recorder->mutex_);
            recorder->pieces_.push_back({ recorder->samples_.size() / 2, now });
            if (bytes) {
                const auto* floats = static_cast<const float*>(bytes);
                recorder->samples_.insert(recorder->samples_.end(), floats, floats + size / sizeof(float));
            } else {
                ++recorder->holes_;
                recorder->samples_.insert(recorder->samples_.end(), size / sizeof(float), 0.0f);
            }
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    bool stopped_ = false;
    bool prioritySet_ = false;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<Piece> pieces_;
    std::size_t holes_ = 0;
};

// The real piano on the left; on the right, in place of the piano's right channel, the number of
// every frame rendered, so that the recording tells exactly where the server inserted silence or
// left frames out. It also notes which frames held sound and how often the output pulled signal
// long after the last sound.
class CountingSampler final : public Sampler {
public:
    static constexpr int numbers = 65535;

    // What the right channel holds for the frame of that number: never zero, exact in a float.
    [[nodiscard]] static float code(std::size_t number) { return float(number % numbers + 1) / 65536.0f; }

    explicit CountingSampler(double seconds)
        : audible_(std::size_t(seconds * rate))
    {
    }

    std::optional<QString> loadSoundBankInstrument(const QString& name, int preset, const Bundle& bundle) override
    {
        return real_.loadSoundBankInstrument(name, preset, bundle);
    }
    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override
    {
        onset_ = -1;
        real_.startNote(note, velocity, channel);
        struck_ = true;
    }
    void stopNote(std::uint8_t note, std::uint8_t channel) override { real_.stopNote(note, channel); }
    void allSoundsOff() override { real_.allSoundsOff(); }
    [[nodiscard]] bool isSounding() const override { return real_.isSounding(); }

    // The number of the first frame rendered after the latest note-on, once it is rendered.
    [[nodiscard]] std::optional<std::size_t> onset() const
    {
        const std::int64_t number = onset_;
        return number < 0 ? std::nullopt : std::optional(std::size_t(number));
    }

    void render(float* left, float* right, int frames) override
    {
        if (struck_.exchange(false))
            onset_ = std::int64_t(rendered_.load());
        if (silentFrames_ > rate / 2)
            ++rendersLongAfterSound_;
        real_.render(left, right, frames);
        for (int i = 0; i < frames; ++i) {
            const std::size_t number = rendered_++;
            const bool audible = left[i] != 0.0f || right[i] != 0.0f;
            if (number < audible_.size())
                audible_[number] = audible;
            silentFrames_ = audible ? 0 : silentFrames_ + 1;
            right[i] = code(number);
        }
    }

    // Whether one of the frames up to `number`, and the millisecond before it, held sound.
    [[nodiscard]] bool soundedUpTo(std::size_t number) const
    {
        for (std::size_t n = number >= 47 ? number - 47 : 0; n <= number && n < audible_.size(); ++n) {
            if (audible_[n])
                return true;
        }
        return false;
    }
    [[nodiscard]] bool soundedBetween(std::size_t first, std::size_t last) const
    {
        for (std::size_t n = first; n <= last && n < audible_.size(); ++n) {
            if (audible_[n])
                return true;
        }
        return false;
    }
    [[nodiscard]] std::size_t rendered() const { return rendered_; }
    [[nodiscard]] int rendersLongAfterSound() const { return rendersLongAfterSound_; }

private:
    SoundFontSampler real_;
    std::vector<bool> audible_;
    std::atomic<std::size_t> rendered_ = 0;
    std::size_t silentFrames_ = 0;
    std::atomic<int> rendersLongAfterSound_ = 0;
    std::atomic<bool> struck_ = false;
    std::atomic<std::int64_t> onset_ = -1;
};

struct Damage {
    int gaps = 0;
    double worstGapMilliseconds = 0;
    int skips = 0;
    std::size_t skippedFrames = 0;
    std::size_t framesChecked = 0;
};

// Walks the right channel: every frame must follow its predecessor, with silence between two
// frames only where the music had fallen silent (the output rests), never while it sounded.
Damage damageIn(const std::vector<float>& samples, const CountingSampler& sampler)
{
    Damage damage;
    std::optional<std::size_t> last;
    int lastCode = 0;
    std::size_t silence = 0;
    for (std::size_t frame = 0; frame < samples.size() / 2; ++frame) {
        const float right = samples[2 * frame + 1];
        if (right == 0.0f) {
            ++silence;
            continue;
        }
        const int code = decoded(right);
        if (last) {
            const int step = (code - lastCode + CountingSampler::numbers) % CountingSampler::numbers;
            const std::size_t number = *last + std::size_t(step);
            if (silence > 0 && sampler.soundedUpTo(*last)) {
                std::fprintf(stderr, "gap at %.3f s: %zu frames\n", double(frame) / rate, silence);
                ++damage.gaps;
                damage.worstGapMilliseconds = std::max(damage.worstGapMilliseconds, 1000.0 * double(silence) / rate);
            }
            // A step other than one is frames left out (or, backwards, played twice).
            if (step != 1
                && (step == 0 || step > CountingSampler::numbers / 2
                    || sampler.soundedBetween(*last + 1, number - 1))) {
                ++damage.skips;
                std::fprintf(stderr, "skip at %.3f s: step %d, silence %zu\n", double(frame) / rate, step, silence);
                damage.skippedFrames += step > CountingSampler::numbers / 2 ? 1 : std::size_t(std::max(step - 1, 1));
            }
            last = step > CountingSampler::numbers / 2 ? *last : number;
            damage.framesChecked += 1;
        } else {
            last = std::size_t(code);
        }
        lastCode = code;
        silence = 0;
    }
    return damage;
}

// Moves the program's virtual clock along with real time, handling events, for `seconds`.
void runFor(double seconds)
{
    const double end = Scheduler::main().now() + seconds;
    Clock::time_point previous = Clock::now();
    while (Scheduler::main().now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Clock::time_point now = Clock::now();
        Scheduler::main().advance(
            std::min(end - Scheduler::main().now(), std::chrono::duration<double>(now - previous).count()));
        previous = now;
    }
}

// Questions as a game plays them and keys held as on the tone generator, over and over, with
// the silences of a game between them: a chord, an interval over its end, two keys held over
// each other, then nothing for a while. The range is the seconds; the second number the busy
// processes beside it.
void BM_NoGapUnderLoad(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    const double seconds = double(state.range(0));
    Damage damage;
    std::size_t holes = 0;
    int latePulls = 0;
    double latency = 0;
    for (auto _ : state) {
        auto sampler = std::make_shared<CountingSampler>(seconds + 10);
        Recorder recorder(seconds + 5);
        if (!recorder.ready()) {
            state.SkipWithError("the sink's monitor cannot be recorded");
            return;
        }
        {
            BusyMachine busy(int(state.range(1)));
            SoundGenerator generator(Sound::piano, sampler);
            generator.start();
            if (generator.engine()->driverName() != QLatin1String("pulseaudio")) {
                state.SkipWithError("the engine did not reach the private PulseAudio server");
                return;
            }
            if (auto granted = generator.engine()->waitForLatency(2000))
                latency = granted->milliseconds;
            runFor(0.5);
            const Note notes[] = { Note::c, Note::e, Note::g, Note::a, Note::d, Note::f };
            for (int cycle = 0; cycle * 6.0 < seconds; ++cycle) {
                const Note root = notes[cycle % 6];
                generator.playChord(Chord::all()[std::size_t(cycle) % Chord::all().size()], root, 3, 3.0);
                runFor(1.5);
                generator.playInterval(Interval::all()[std::size_t(cycle) % Interval::all().size()], root, 4, 3.0);
                runFor(2.0);
                generator.play(root, 5, 60);
                runFor(0.5);
                generator.play(notes[(cycle + 2) % 6], 4, 60);
                runFor(0.4);
                generator.stopNote(notes[(cycle + 2) % 6], 4);
                runFor(0.3);
                generator.stopNote(root, 5);
                runFor(1.3);
            }
            if (auto granted = generator.engine()->latency())
                latency = granted->milliseconds;
        }
        runFor(1.0);
        recorder.stop();
        damage = damageIn(recorder.samples(), *sampler);
        holes = recorder.holes();
        latePulls = sampler->rendersLongAfterSound();
    }
    state.counters["gaps"] = damage.gaps;
    state.counters["worst_gap_ms"] = damage.worstGapMilliseconds;
    state.counters["skips"] = damage.skips;
    state.counters["skipped_frames"] = double(damage.skippedFrames);
    state.counters["recorder_holes"] = double(holes);
    state.counters["latency_ms"] = latency;
    state.counters["silent_pulls"] = latePulls;
    state.counters["frames_checked"] = double(damage.framesChecked);
    state.SetLabel(QStringLiteral("%1 s, %2 busy processes; goal: no gap of %3 ms or more, no skipped frame")
                       .arg(seconds)
                       .arg(state.range(1))
                       .arg(gapGoalMilliseconds)
                       .toStdString());
}
BENCHMARK(BM_NoGapUnderLoad)->Args({ 120, 8 })->Iterations(1)->Unit(benchmark::kSecond);

// From the press of a tone-generator key, on the real screen with the real piano, to the moment
// the first frame rendered after its note-on reaches the recorder from the sink's monitor (the
// note's attack starts within the synthesizer's 64-frame step of it). Every other press comes
// after the last note has died away, so that the output rests and must play again; the others
// while a held key still sounds. The range is the busy processes beside it.
void BM_ClickToSound(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    auto sampler = std::make_shared<CountingSampler>(60.0 + 3.0 * double(state.max_iterations));
    SoundGenerator::setSamplerFactoryForTesting([sampler](Sound) { return sampler; });
    std::vector<double> afterRest, whileSounding;
    double latency = 0;
    Recorder recorder(60.0 + 3.0 * double(state.max_iterations));
    BusyMachine busy(int(state.range(0)));
    ToneGeneratorScreen tone;
    SoundGenerator::setSamplerFactoryForTesting({});
    if (auto granted = tone.screen->soundGenerator()->engine()->waitForLatency(2000))
        latency = granted->milliseconds;
    Keyboard* keyboard = tone.screen->keyboard();
    int pressed = 0;
    for (auto _ : state) {
        const bool sounding = pressed % 2 == 1;
        const Note note = Note::all()[std::size_t(pressed++ % 12)];
        const Note held = Note::all()[std::size_t((pressed + 5) % 12)];
        SoundGenerator* generator = tone.screen->soundGenerator();
        if (sounding) {
            // As a key held down with another finger.
            generator->play(held, 3, 60);
            runFor(0.4);
            if (!sampler->isSounding()) {
                state.SkipWithError("the held note did not sound");
                return;
            }
        } else {
            // Long enough for the last note to die away and the output to rest.
            runFor(2.0);
        }
        const std::size_t before = recorder.frames();
        const Clock::time_point press = Clock::now();
        send(keyboard, QEvent::MouseButtonPress, tone.keyAt(note));
        std::optional<std::size_t> heard;
        while (millisecondsSince(press) < 2000) {
            if (const auto onset = sampler->onset(); onset && (heard = recorder.find(before, *onset)))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto arrived = heard ? recorder.arrival(*heard) : std::nullopt;
        if (!arrived) {
            state.SkipWithError("a key press was never heard");
            return;
        }
        const double delay = std::chrono::duration<double>(*arrived - press).count();
        (sounding ? whileSounding : afterRest).push_back(delay * 1000);
        state.SetIterationTime(delay);
        runFor(0.3);
        send(keyboard, QEvent::MouseButtonRelease, tone.keyAt(note));
        if (sounding)
            generator->stopNote(held, 3);
    }
    const auto median = [](std::vector<double> delays) {
        std::sort(delays.begin(), delays.end());
        return delays.empty() ? 0.0 : delays[delays.size() / 2];
    };
    std::vector<double> all = afterRest;
    all.insert(all.end(), whileSounding.begin(), whileSounding.end());
    state.counters["median_ms"] = median(all);
    state.counters["after_rest_ms"] = median(afterRest);
    state.counters["while_sounding_ms"] = median(whileSounding);
    state.counters["worst_ms"] = *std::max_element(all.begin(), all.end());
    state.counters["latency_ms"] = latency;
    state.counters["goal_ms"] = clickGoalMilliseconds;
    state.SetLabel(QStringLiteral("%1 busy processes; goal: median at most %2 ms")
                       .arg(state.range(0))
                       .arg(clickGoalMilliseconds)
                       .toStdString());
}
BENCHMARK(BM_ClickToSound)->Arg(0)->Arg(8)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Leaves a game that plays through the server the given milliseconds after Start, as its
// main-menu button does, and times every step the main thread takes from the leaving on until
// the screen is gone and half a second has passed: the longest one is the figure.
void BM_LeaveGame(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    Window window;
    auto* list = new ColoredViewController;
    auto* preview = new DayPreview;
    window.setRootViewController(list);
    window.makeKeyAndVisible();
    list->present(preview, false);
    double longest = 0;
    for (auto _ : state) {
        preview->performSegue(QStringLiteral("previewToGame"));
        auto* game = qobject_cast<GameViewController*>(preview->presentedViewController());
        // A busy machine may take longer than the start's own wait to open the stream.
        for (int waited = 0;
             game && game->soundGenerator() && !game->soundGenerator()->engine()->isRunning() && waited < 200; ++waited)
            runFor(0.01);
        if (!game || !game->soundGenerator() || !game->soundGenerator()->engine()->isRunning()) {
            state.SkipWithError("the game has no running sound");
            return;
        }
        runFor(double(state.range(0)) / 1000.0);
        Clock::time_point step = Clock::now();
        preview->dismiss(false);
        longest = std::max(longest, millisecondsSince(step));
        step = Clock::now();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        longest = std::max(longest, millisecondsSince(step));
        const Clock::time_point left = Clock::now();
        while (millisecondsSince(left) < 500) {
            step = Clock::now();
            QCoreApplication::processEvents();
            Scheduler::main().advance(Scheduler::frameInterval);
            longest = std::max(longest, millisecondsSince(step));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        state.SetIterationTime(longest / 1000);
    }
    state.counters["longest_ms"] = longest;
    state.counters["goal_ms"] = blockGoalMilliseconds;
    state.SetLabel(QStringLiteral("left %1 ms after Start; goal: no step over %2 ms")
                       .arg(state.range(0))
                       .arg(blockGoalMilliseconds)
                       .toStdString());
}
BENCHMARK(BM_LeaveGame)
    ->Arg(0)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1500)
    ->Arg(3500)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PrivateSoundServer privateServer(Sampler::sampleRate);
    server = &privateServer;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server = nullptr;
    return 0;
}
