#include "sound/AudioEngine.h"

#include "sound/AudioLibraryLog.h"
#include "sound/FluidDriverOutput.h"
#include "sound/PulseAudioOutput.h"

#include "platform/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

AudioEngine::OutputFactory& testingFactory()
{
    static AudioEngine::OutputFactory factory;
    return factory;
}

// How long a closing output is given to render the fade-out of what still sounds, and the most
// it is then given to play it before it goes.
constexpr auto mostFading = std::chrono::milliseconds(100);
constexpr double mostPlayingOut = 250;

// Longer than any bound our own outputs put on a server while they open: an opening still under
// way then hangs in a driver without a bound of its own (ALSA's default device handing the sound
// to a server that does not answer), and the game hears meanwhile that there is no sound.
constexpr double mostOpeningSeconds = PulseAudioOutput::mostConnectMilliseconds / 1000.0 + 1.0;

// Closing may block for a second or more (a sound server letting a stream go). The thread is
// not waited for, also not when the program ends: it holds the output, its feed and its
// sampler, which need nothing of the program but the audio libraries, never unloaded.
void closeInBackground(std::shared_ptr<AudioFeed> feed, std::unique_ptr<AudioOutput> output)
{
    feed->detach();
    std::thread([feed = std::move(feed), output = std::move(output)]() mutable {
        // The fade-out waits in the output's buffer behind what was queued before it: the output
        // stays open until it has been played.
        if (feed->finish(mostFading)) {
            const double queued = feed->latency() ? feed->latency()->milliseconds : 0;
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(std::min(queued + 5, mostPlayingOut)));
        }
        output.reset();
    }).detach();
}

}

// One attempt to open an output, on a thread of its own, shared with the engine that waits for
// it or has stopped waiting.
struct AudioEngine::Opening {
    std::shared_ptr<Sampler> sampler;
    QStringList drivers;
    OutputFactory factory;

    // Called on the attempt's thread once it has ended.
    std::function<void()> finished;

    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    // The engine stopped before the output opened: the attempt closes what it opened.
    bool abandoned = false;
    std::shared_ptr<AudioFeed> feed;
    std::unique_ptr<AudioOutput> output;
    QString driverName;
};

void AudioEngine::setOutputFactoryForTesting(OutputFactory factory) { testingFactory() = std::move(factory); }

AudioEngine::AudioEngine()
    : self_(std::make_shared<AudioEngine*>(this))
{
}

AudioEngine::~AudioEngine() { stop(); }

void AudioEngine::setOutput(std::shared_ptr<Sampler> sampler) { sampler_ = std::move(sampler); }

bool AudioEngine::start() { return start(drivers); }

bool AudioEngine::start(const QStringList& driverNames)
{
    if (output_)
        return true;
    if (!sampler_)
        return false;
    AudioLibraryLog::capture();
    wanted_ = true;
    wantedDrivers_ = driverNames;
    if (!opening_)
        beginOpening();
    {
        std::unique_lock lock(opening_->mutex);
        opening_->done.wait_for(
            lock, std::chrono::milliseconds(startWaitMilliseconds), [this] { return opening_->ended; });
    }
    // An output still opening after the wait is taken up when it is ready; only one that fails
    // makes the engine silent.
    takeOpened();
    return output_ != nullptr;
}

void AudioEngine::beginOpening()
{
    opening_ = std::make_shared<Opening>();
    opening_->sampler = sampler_;
    opening_->drivers = wantedDrivers_;
    opening_->factory = testingFactory();
    // Whatever comes of it is taken up at once on the engine's thread, so that the game hears of
    // sound that comes or fails without waiting for its next note.
    opening_->finished = [engine = std::weak_ptr(self_)] {
        Scheduler::main().after(0, [engine] {
            if (auto alive = engine.lock())
                (*alive)->takeOpened();
        });
    };
    std::thread([opening = opening_] { open(opening); }).detach();
    Scheduler::main().after(mostOpeningSeconds, [engine = std::weak_ptr(self_), opening = std::weak_ptr(opening_)] {
        const auto alive = engine.lock();
        const auto stillOpening = opening.lock();
        if (alive && stillOpening && (*alive)->opening_ == stillOpening && (*alive)->isOpening())
            (*alive)->tellSilence(true);
    });
}

void AudioEngine::open(const std::shared_ptr<Opening>& opening)
{
    std::shared_ptr<AudioFeed> feed;
    std::unique_ptr<AudioOutput> output;
    QString driverName;
    for (const QString& name : opening->drivers) {
        feed = std::make_shared<AudioFeed>(opening->sampler);
        output = opening->factory ? opening->factory(name, feed) : open(name, feed);
        if (output) {
            driverName = name;
            break;
        }
    }
    {
        std::lock_guard lock(opening->mutex);
        opening->ended = true;
        if (!opening->abandoned && output) {
            opening->feed = std::move(feed);
            opening->output = std::move(output);
            opening->driverName = driverName;
        }
        opening->sampler.reset();
    }
    opening->done.notify_all();
    opening->finished();
    if (output)
        closeInBackground(std::move(feed), std::move(output));
}

void AudioEngine::takeOpened()
{
    if (!opening_)
        return;
    {
        std::lock_guard lock(opening_->mutex);
        if (!opening_->ended)
            return;
        if (opening_->output) {
            feed_ = std::move(opening_->feed);
            output_ = std::move(opening_->output);
            driverName_ = opening_->driverName;
        }
    }
    opening_.reset();
    tellSilence(!output_);
}

bool AudioEngine::isOpening() const
{
    if (!opening_)
        return false;
    std::lock_guard lock(opening_->mutex);
    return !opening_->ended;
}

void AudioEngine::revive()
{
    if (!wanted_)
        return;
    if (output_ && feed_->isLost()) {
        closeInBackground(std::move(feed_), std::move(output_));
        driverName_.clear();
        tellSilence(true);
    }
    if (!output_) {
        takeOpened();
        if (!output_ && !opening_) {
            // What was struck while nothing played is past: the output opened now starts with
            // the notes struck from here on.
            sampler_->allSoundsOff();
            beginOpening();
        }
    }
}

void AudioEngine::tellSilence(bool silent)
{
    if (!wanted_)
        return;
    // A start that plays at once is no news.
    if (toldSilent_.value_or(false) == silent)
        return;
    toldSilent_ = silent;
    if (silent) {
        static std::atomic_flag said;
        if (!said.test_and_set())
            std::fprintf(stderr,
                "velk: no sound: no sound server or device answers; sound comes back by itself once one does\n");
    }
    if (silenceHandler_)
        silenceHandler_(silent);
}

std::unique_ptr<AudioOutput> AudioEngine::open(const QString& driverName, const std::shared_ptr<AudioFeed>& feed)
{
    if (driverName == QLatin1String("pulseaudio"))
        return PulseAudioOutput::open(feed);
    if (driverName == QLatin1String("alsa"))
        return openAlsa(feed);
    return nullptr;
}

std::unique_ptr<AudioOutput> AudioEngine::openAlsa(const std::shared_ptr<AudioFeed>& feed)
{
    // The first device that opens within the target wins; failing that, the one least late.
    std::optional<std::pair<QString, OutputLatency>> best;
    for (const QLatin1String device : alsaDevices) {
        const std::size_t mark = AudioLibraryLog::mark();
        auto output = FluidDriverOutput::open(feed, QStringLiteral("alsa"), device, alsaPeriodSize, alsaPeriodCount);
        if (!output)
            continue;
        const AlsaPeriods periods
            = alsaGrantedPeriods(AudioLibraryLog::since(mark), { alsaPeriodSize, alsaPeriodCount });
        OutputLatency latency { QStringLiteral("alsa"), device, periods.milliseconds(Sampler::sampleRate),
            QStringLiteral("%1 periods of %2 frames").arg(periods.count).arg(periods.frames) };
        if (!best || latency.milliseconds < best->second.milliseconds)
            best.emplace(QString(device), latency);
        if (latency.milliseconds <= targetMilliseconds || device == alsaDevices.back()) {
            if (best->first != device)
                break;
            feed->setLatency(latency, true);
            return output;
        }
        // Closed before the next device is tried: the next one may be the card the shared
        // device itself holds open.
    }
    if (!best)
        return nullptr;
    // An earlier device was less late than the last one tried: open it again.
    auto output = FluidDriverOutput::open(feed, QStringLiteral("alsa"), best->first, alsaPeriodSize, alsaPeriodCount);
    if (output)
        feed->setLatency(best->second, true);
    return output;
}

void AudioEngine::stop()
{
    wanted_ = false;
    toldSilent_.reset();
    if (opening_) {
        takeOpened();
        if (opening_) {
            std::lock_guard lock(opening_->mutex);
            opening_->abandoned = true;
        }
        opening_.reset();
    }
    if (!output_)
        return;
    closeInBackground(std::move(feed_), std::move(output_));
    driverName_.clear();
}

void AudioEngine::wake()
{
    if (!output_)
        return;
    if (feed_->wake())
        output_->resume();
    if (stallChecked_.lock() == feed_)
        return;
    stallChecked_ = feed_;
    Scheduler::main().after(mostStalledSeconds,
        [engine = std::weak_ptr(self_), feed = std::weak_ptr(feed_), renders = feed_->renders()] {
            if (auto alive = engine.lock())
                (*alive)->checkStalled(feed.lock(), renders);
        });
}

void AudioEngine::checkStalled(const std::shared_ptr<AudioFeed>& feed, std::uint64_t rendersAtWake)
{
    if (!feed || feed != feed_)
        return;
    stallChecked_.reset();
    if (feed->renders() != rendersAtWake)
        return;
    // Said at once and not at the next note: the question that fell silent is still on screen.
    feed->setLost();
    revive();
}

std::optional<OutputLatency> AudioEngine::latency() const { return feed_ ? feed_->latency() : std::nullopt; }

std::optional<OutputLatency> AudioEngine::waitForLatency(int milliseconds) const
{
    return feed_ ? feed_->waitForLatency(milliseconds) : std::nullopt;
}
