#pragma once

#include "sound/AudioFeed.h"
#include "sound/AudioOutput.h"
#include "sound/OutputLatency.h"
#include "sound/Sampler.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The sound output: plays one sampler through the PulseAudio server or, without one, through
// ALSA. Outputs are opened and closed on threads of their own, so that a sound server that does
// not answer never holds up the caller: without a sound device, or while the server does not
// answer, the engine stays silent, says so to its silence handler, and opens an output again at
// the next note until one plays. It finds out how late the output really is and says so on
// stderr when a struck key would be heard noticeably late. The stream rests while nothing sounds
// and plays again at the next note; stopping fades out what still sounds and never waits for the
// output to close.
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
    // Constant data, never destroyed: an opening thread may still read it while the program ends.
    static constexpr std::array alsaDevices { QLatin1String("default"), QLatin1String("plughw") };
    static inline const QStringList drivers { QStringLiteral("pulseaudio"), QStringLiteral("alsa") };
    // How long start() waits for the output it opens. A local server answers within a few
    // milliseconds, and then the first note of a game is heard from the output's first render;
    // one that takes longer is not waited for: its output plays from the note it is ready for.
    static constexpr int startWaitMilliseconds = 200;
    // An output that has asked for nothing this long after a note was struck on it plays no more
    // (a sound server that stopped answering without closing the stream): it is let go and
    // another one opened, as for a server that went away. Far longer than the largest buffer an
    // output asks for, or a busy machine's late wake-up.
    static constexpr double mostStalledSeconds = 2.0;

    // Told on the engine's thread whenever the engine goes silent because no output opens or its
    // server went away (true), and when an output plays again (false).
    using SilenceHandler = std::function<void(bool silent)>;

    // Opens the named driver's output on a feed (tests use outputs of their own); nothing when it
    // cannot. An empty function brings back the real drivers.
    using OutputFactory
        = std::function<std::unique_ptr<AudioOutput>(const QString& driverName, std::shared_ptr<AudioFeed> feed)>;
    static void setOutputFactoryForTesting(OutputFactory factory);

    // An engine with no output, not running.
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The sampler whose signal the engine plays; it takes effect at the next start.
    void setOutput(std::shared_ptr<Sampler> sampler);
    void setSilenceHandler(SilenceHandler handler) { silenceHandler_ = std::move(handler); }

    // Opens the sound device through PulseAudio, else through ALSA (or through the given drivers
    // only, in that order), waiting for it up to startWaitMilliseconds. False when no output
    // plays by then or no sampler is set; the engine is then silent until an output opens.
    bool start();
    bool start(const QStringList& driverNames);
    // What still sounds fades out and the sampler is let go a few milliseconds later; the output
    // closes on a thread of its own, however long its driver takes.
    void stop();
    // Before a note is struck on the sampler: takes up an output that has opened meanwhile; without
    // one, or when the running one's server went away, opens one again. Returns at once.
    void revive();
    // A note was struck on the sampler: an output that rests while nothing sounds plays again.
    void wake();

    [[nodiscard]] bool isRunning() const { return output_ != nullptr; }
    // Whether an output is being opened on its own thread at this moment.
    [[nodiscard]] bool isOpening() const;
    // The driver that runs ("pulseaudio" or "alsa"), empty when stopped.
    [[nodiscard]] const QString& driverName() const { return driverName_; }

    // The latency of the running output: known when start() returns for ALSA, a moment later for
    // PulseAudio, whose server is asked for it, and again whenever its buffer grows. Nothing until
    // known.
    [[nodiscard]] std::optional<OutputLatency> latency() const;
    // The same, waiting up to `milliseconds` for the server's answer (or for its silence).
    [[nodiscard]] std::optional<OutputLatency> waitForLatency(int milliseconds) const;

private:
    struct Opening;
    static void open(const std::shared_ptr<Opening>& opening);
    static std::unique_ptr<AudioOutput> open(const QString& driverName, const std::shared_ptr<AudioFeed>& feed);
    static std::unique_ptr<AudioOutput> openAlsa(const std::shared_ptr<AudioFeed>& feed);
    void beginOpening();
    void takeOpened();
    void tellSilence(bool silent);
    void checkStalled(const std::shared_ptr<AudioFeed>& feed, std::uint64_t rendersAtWake);

    std::shared_ptr<Sampler> sampler_;
    // What the running output plays; it may outlive the engine's hold on the output.
    std::shared_ptr<AudioFeed> feed_;
    std::unique_ptr<AudioOutput> output_;
    QString driverName_;
    // Between start() and stop(): the engine is meant to sound.
    QStringList wantedDrivers_;
    bool wanted_ = false;
    // The output being opened on a thread of its own, if any.
    std::shared_ptr<Opening> opening_;
    SilenceHandler silenceHandler_;
    std::optional<bool> toldSilent_;
    // A note struck on the running output is followed by a look, mostStalledSeconds later,
    // whether it has asked for the signal since; this is the feed such a look is pending for.
    std::weak_ptr<AudioFeed> stallChecked_;
    // Held weakly by what an opening posts back to the engine's thread.
    std::shared_ptr<AudioEngine*> self_;
};
