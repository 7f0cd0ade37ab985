#include "sound/AudioEngine.h"

#include "sound/AudioLibraryLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// How long the server is given to answer, and how long the stream plays before it is asked, so
// that its buffer holds what it will hold while the game runs.
constexpr int serverTimeoutMilliseconds = 500;
constexpr auto streamSettleTime = std::chrono::milliseconds(150);

void warnOnce(const OutputLatency& latency)
{
    static std::atomic_flag warned;
    if (const auto line = latency.warning(); line && !warned.test_and_set())
        std::fprintf(stderr, "%s\n", qPrintable(*line));
}

}

AudioEngine::~AudioEngine() { stop(); }

void AudioEngine::setOutput(std::shared_ptr<Sampler> sampler) { output_ = std::move(sampler); }

bool AudioEngine::start() { return start(drivers); }

bool AudioEngine::start(const QStringList& driverNames)
{
    if (isRunning())
        return true;
    if (!output_)
        return false;
    AudioLibraryLog::capture();
    playing_ = output_;
    setLatency(std::nullopt, false);
    for (const QString& name : driverNames) {
        if (name == QLatin1String("alsa")) {
            if (startAlsa())
                return true;
            continue;
        }
        Opened opened = open(name, {});
        if (!opened.driver)
            continue;
        adopt(std::move(opened), name, std::nullopt);
        if (name == QLatin1String("pulseaudio"))
            askServerForLatency();
        return true;
    }
    playing_.reset();
    return false;
}

AudioEngine::Opened AudioEngine::open(const QString& driverName, const QString& device)
{
    Opened opened;
    opened.settings.reset(new_fluid_settings());
    if (!opened.settings)
        return opened;
    fluid_settings_t* settings = opened.settings.get();
    fluid_settings_setstr(settings, "audio.driver", qPrintable(driverName));
    fluid_settings_setnum(settings, "synth.sample-rate", Sampler::sampleRate);
    const bool alsa = driverName == QLatin1String("alsa");
    fluid_settings_setint(settings, "audio.period-size", alsa ? alsaPeriodSize : pulsePeriodSize);
    fluid_settings_setint(settings, "audio.periods", alsa ? alsaPeriodCount : 2);
    if (alsa)
        fluid_settings_setstr(settings, "audio.alsa.device", qPrintable(device));
    opened.driver.reset(new_fluid_audio_driver2(settings, &AudioEngine::renderOutput, this));
    if (!opened.driver)
        opened.settings.reset();
    return opened;
}

void AudioEngine::adopt(Opened opened, const QString& driverName, const std::optional<OutputLatency>& latency)
{
    settings_ = std::move(opened.settings);
    driver_ = std::move(opened.driver);
    driverName_ = driverName;
    if (latency) {
        setLatency(latency, true);
        warnOnce(*latency);
    }
}

bool AudioEngine::startAlsa()
{
    // The first device that opens within the target wins; failing that, the one least late.
    std::optional<std::pair<QString, OutputLatency>> best;
    for (const QString& device : alsaDevices) {
        const std::size_t mark = AudioLibraryLog::mark();
        Opened opened = open(QStringLiteral("alsa"), device);
        if (!opened.driver)
            continue;
        const AlsaPeriods periods
            = alsaGrantedPeriods(AudioLibraryLog::since(mark), { alsaPeriodSize, alsaPeriodCount });
        OutputLatency latency { QStringLiteral("alsa"), device, periods.milliseconds(Sampler::sampleRate),
            QStringLiteral("%1 periods of %2 frames").arg(periods.count).arg(periods.frames) };
        if (!best || latency.milliseconds < best->second.milliseconds)
            best.emplace(device, latency);
        if (latency.milliseconds <= targetMilliseconds || device == alsaDevices.last()) {
            if (best->first != device)
                break;
            adopt(std::move(opened), QStringLiteral("alsa"), latency);
            return true;
        }
        // Closed before the next device is tried: the next one may be the card the shared
        // device itself holds open.
    }
    if (!best)
        return false;
    // An earlier device was less late than the last one tried: open it again.
    Opened opened = open(QStringLiteral("alsa"), best->first);
    if (!opened.driver)
        return false;
    adopt(std::move(opened), QStringLiteral("alsa"), best->second);
    return true;
}

void AudioEngine::askServerForLatency()
{
    serverQuery_ = std::jthread([this](std::stop_token stop) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_for(lock, stop, streamSettleTime, [] { return false; });
        if (stop.stop_requested())
            return;
        std::optional<OutputLatency> latency = pulseStreamLatency(stop, serverTimeoutMilliseconds);
        if (stop.stop_requested())
            return;
        if (latency)
            warnOnce(*latency);
        setLatency(latency, true);
    });
}

void AudioEngine::setLatency(std::optional<OutputLatency> latency, bool settled)
{
    {
        std::lock_guard lock(latencyMutex_);
        latency_ = std::move(latency);
        latencySettled_ = settled;
    }
    latencyKnown_.notify_all();
}

std::optional<OutputLatency> AudioEngine::latency() const
{
    std::lock_guard lock(latencyMutex_);
    return latency_;
}

std::optional<OutputLatency> AudioEngine::waitForLatency(int milliseconds) const
{
    std::unique_lock lock(latencyMutex_);
    latencyKnown_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return latencySettled_; });
    return latency_;
}

void AudioEngine::stop()
{
    // The query of the server is cut short; it touches nothing of the engine's afterwards.
    if (serverQuery_.joinable()) {
        serverQuery_.request_stop();
        serverQuery_.join();
    }
    // The driver's thread is joined here, so nothing reads the sampler afterwards.
    driver_.reset();
    settings_.reset();
    playing_.reset();
    driverName_.clear();
    setLatency(std::nullopt, false);
}

int AudioEngine::renderOutput(void* engine, int frames, int, float*[], int outputCount, float* outputs[])
{
    auto* self = static_cast<AudioEngine*>(engine);
    if (outputCount < 2)
        return FLUID_FAILED;
    self->playing_->render(outputs[0], outputs[1], frames);
    return FLUID_OK;
}
