#include "sound/AudioEngine.h"

#include "sound/AudioLibraryLog.h"
#include "sound/FluidDriverOutput.h"
#include "sound/PulseAudioOutput.h"

#include <thread>

namespace {

AudioEngine::OutputFactory& testingFactory()
{
    static AudioEngine::OutputFactory factory;
    return factory;
}

// Closing may block for a second or more (a sound server letting a stream go). The thread is
// not waited for, also not when the program ends: it holds the output, its feed and its
// sampler, which need nothing of the program but the audio libraries, never unloaded.
void closeInBackground(std::unique_ptr<AudioOutput> output)
{
    std::thread([output = std::move(output)]() mutable { output.reset(); }).detach();
}

}

void AudioEngine::setOutputFactoryForTesting(OutputFactory factory) { testingFactory() = std::move(factory); }

AudioEngine::~AudioEngine() { stop(); }

void AudioEngine::setOutput(std::shared_ptr<Sampler> sampler) { sampler_ = std::move(sampler); }

bool AudioEngine::start() { return start(drivers); }

bool AudioEngine::start(const QStringList& driverNames)
{
    if (isRunning())
        return true;
    if (!sampler_)
        return false;
    AudioLibraryLog::capture();
    for (const QString& name : driverNames) {
        feed_ = std::make_shared<AudioFeed>(sampler_);
        if (std::unique_ptr<AudioOutput> output = open(name)) {
            output_ = std::move(output);
            driverName_ = name;
            return true;
        }
    }
    feed_.reset();
    return false;
}

std::unique_ptr<AudioOutput> AudioEngine::open(const QString& driverName)
{
    if (testingFactory())
        return testingFactory()(driverName, feed_);
    if (driverName == QLatin1String("pulseaudio"))
        return PulseAudioOutput::open(feed_);
    if (driverName == QLatin1String("alsa"))
        return openAlsa();
    return nullptr;
}

std::unique_ptr<AudioOutput> AudioEngine::openAlsa()
{
    // The first device that opens within the target wins; failing that, the one least late.
    std::optional<std::pair<QString, OutputLatency>> best;
    for (const QString& device : alsaDevices) {
        const std::size_t mark = AudioLibraryLog::mark();
        auto output = FluidDriverOutput::open(feed_, QStringLiteral("alsa"), device, alsaPeriodSize, alsaPeriodCount);
        if (!output)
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
            feed_->setLatency(latency, true);
            return output;
        }
        // Closed before the next device is tried: the next one may be the card the shared
        // device itself holds open.
    }
    if (!best)
        return nullptr;
    // An earlier device was less late than the last one tried: open it again.
    auto output = FluidDriverOutput::open(feed_, QStringLiteral("alsa"), best->first, alsaPeriodSize, alsaPeriodCount);
    if (output)
        feed_->setLatency(best->second, true);
    return output;
}

void AudioEngine::stop()
{
    if (!output_)
        return;
    feed_->detach();
    closeInBackground(std::move(output_));
    feed_.reset();
    driverName_.clear();
}

void AudioEngine::wake()
{
    if (output_ && feed_->wake())
        output_->resume();
}

std::optional<OutputLatency> AudioEngine::latency() const { return feed_ ? feed_->latency() : std::nullopt; }

std::optional<OutputLatency> AudioEngine::waitForLatency(int milliseconds) const
{
    return feed_ ? feed_->waitForLatency(milliseconds) : std::nullopt;
}
