#pragma once

#include "sound/AudioFeed.h"
#include "sound/AudioOutput.h"
#include "sound/OutputLatency.h"
#include "sound/Sampler.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The sound output: plays one sampler through the PulseAudio server or, without one, through
// ALSA. Without a sound device it does not start and stays silent. It finds out how late the
// output really is and says so on stderr when a struck key would be heard noticeably late. The
// stream rests while nothing sounds and plays again at the next note; stopping never waits for
// the output to close.
class AudioEngine final {
public:
    // What ALSA may add at most between a note-on and its sound, where the device allows.
    static constexpr double targetMilliseconds = 10;
    // ALSA gets three periods of 128 frames, 8 ms: small, and a late wake-up of the driver's thread
    // still finds two periods queued.
    static constexpr int alsaPeriodSize = 128;
    static constexpr int alsaPeriodCount = 3;
    // The ALSA devices tried in turn while the latency stays above the target: the shared default
    // (often dmix, whose fixed periods can add a third of a second), then the sound card itself.
    static inline const QStringList alsaDevices { QStringLiteral("default"), QStringLiteral("plughw") };
    static inline const QStringList drivers { QStringLiteral("pulseaudio"), QStringLiteral("alsa") };

    // Opens the named driver's output on a feed (tests use outputs of their own); nothing when it
    // cannot. An empty function brings back the real drivers.
    using OutputFactory
        = std::function<std::unique_ptr<AudioOutput>(const QString& driverName, std::shared_ptr<AudioFeed> feed)>;
    static void setOutputFactoryForTesting(OutputFactory factory);

    // An engine with no output, not running.
    AudioEngine() = default;
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The sampler whose signal the engine plays; it takes effect at the next start.
    void setOutput(std::shared_ptr<Sampler> sampler);

    // Opens the sound device through PulseAudio, else through ALSA (or through the given drivers
    // only, in that order). False when none opens or no output is set; the engine then stays
    // silent.
    bool start();
    bool start(const QStringList& driverNames);
    // Silent at once, and the sampler is let go as soon as the output is done with the render in
    // progress; the output closes on a thread of its own, however long its driver takes.
    void stop();
    // A note was struck on the sampler: an output that rests while nothing sounds plays again.
    void wake();

    [[nodiscard]] bool isRunning() const { return output_ != nullptr; }
    // The driver that runs ("pulseaudio" or "alsa"), empty when stopped.
    [[nodiscard]] const QString& driverName() const { return driverName_; }

    // The latency of the running output: known when start() returns for ALSA, a moment later for
    // PulseAudio, whose server is asked for it, and again whenever its buffer grows. Nothing until
    // known.
    [[nodiscard]] std::optional<OutputLatency> latency() const;
    // The same, waiting up to `milliseconds` for the server's answer (or for its silence).
    [[nodiscard]] std::optional<OutputLatency> waitForLatency(int milliseconds) const;

private:
    std::unique_ptr<AudioOutput> open(const QString& driverName);
    std::unique_ptr<AudioOutput> openAlsa();

    std::shared_ptr<Sampler> sampler_;
    // What the running output plays; it may outlive the engine's hold on the output.
    std::shared_ptr<AudioFeed> feed_;
    std::unique_ptr<AudioOutput> output_;
    QString driverName_;
};
