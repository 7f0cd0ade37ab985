#pragma once

#include "sound/FluidHandles.h"
#include "sound/OutputLatency.h"
#include "sound/Sampler.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The sound output: a FluidSynth audio driver that pulls its signal from one sampler. Without a
// sound device it does not start and stays silent. It finds out how late the output really is and
// says so on stderr when a struck key would be heard noticeably late.
class AudioEngine final {
public:
    // What the output may add at most between a note-on and its sound, where the device allows.
    static constexpr double targetMilliseconds = 10;
    // FluidSynth's PulseAudio driver asks the server to buffer one period and ignores the count;
    // the server adds its sink's latency, which it lowers to what the stream asks for. 5.3 ms.
    static constexpr int pulsePeriodSize = 256;
    // ALSA gets three periods of 128 frames, 8 ms: small, and a late wake-up of the driver's thread
    // still finds two periods queued.
    static constexpr int alsaPeriodSize = 128;
    static constexpr int alsaPeriodCount = 3;
    // The ALSA devices tried in turn while the latency stays above the target: the shared default
    // (often dmix, whose fixed periods can add a third of a second), then the sound card itself.
    static inline const QStringList alsaDevices { QStringLiteral("default"), QStringLiteral("plughw") };
    static inline const QStringList drivers { QStringLiteral("pulseaudio"), QStringLiteral("alsa") };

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
    void stop();

    [[nodiscard]] bool isRunning() const { return driver_ != nullptr; }
    // The FluidSynth driver that runs ("pulseaudio" or "alsa"), empty when stopped.
    [[nodiscard]] const QString& driverName() const { return driverName_; }

    // The latency the running output obtained: known when start() returns for ALSA, a moment
    // later for PulseAudio, whose server is asked for it off the main thread. Nothing until known.
    [[nodiscard]] std::optional<OutputLatency> latency() const;
    // The same, waiting up to `milliseconds` for the server's answer (or for its silence).
    [[nodiscard]] std::optional<OutputLatency> waitForLatency(int milliseconds) const;

private:
    struct Opened {
        FluidSettings settings;
        FluidAudioDriver driver;
    };
    Opened open(const QString& driverName, const QString& device);
    // Keeps an opened driver as the running one, with its latency when already known.
    void adopt(Opened opened, const QString& driverName, const std::optional<OutputLatency>& latency);
    bool startAlsa();
    void setLatency(std::optional<OutputLatency> latency, bool settled);
    void askServerForLatency();

    static int renderOutput(
        void* engine, int frames, int effectCount, float* effects[], int outputCount, float* outputs[]);

    std::shared_ptr<Sampler> output_;
    // What the running driver reads; it is only replaced while no driver runs.
    std::shared_ptr<Sampler> playing_;
    FluidSettings settings_;
    FluidAudioDriver driver_;
    QString driverName_;

    mutable std::mutex latencyMutex_;
    mutable std::condition_variable latencyKnown_;
    std::optional<OutputLatency> latency_;
    bool latencySettled_ = false;
    std::jthread serverQuery_;
};
