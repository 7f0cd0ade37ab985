#include "sound/AudioFeed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

std::atomic<int>& processBuffer()
{
    static std::atomic<int> frames = AudioFeed::firstBufferFrames;
    return frames;
}

double milliseconds(int frames) { return 1000.0 * frames / Sampler::sampleRate; }

}

AudioFeed::AudioFeed(std::shared_ptr<Sampler> sampler)
    : sampler_(std::move(sampler))
    , bufferFrames_(processBuffer().load())
{
}

int AudioFeed::processBufferFrames() { return processBuffer().load(); }

void AudioFeed::resetProcessBufferForTesting() { processBuffer() = firstBufferFrames; }

void AudioFeed::render(float* left, float* right, int frames)
{
    renders_.fetch_add(1, std::memory_order_relaxed);
    wakesAtRender_ = wakes_.load();
    // Held here for the render: the engine may let go of it meanwhile.
    const std::shared_ptr<Sampler> sampler = sampler_.load();
    // Let go while it was silent: nothing to fade.
    if (sampler && detached_.load() && silentFrames_ > 0)
        letGo(false);
    else if (sampler) {
        sampler->render(left, right, frames);
        silentFrames_ = sampler->isSounding() ? 0 : silentFrames_ + frames;
        if (detached_.load())
            fadeOut(left, right, frames);
        return;
    }
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    silentFrames_ += frames;
}

void AudioFeed::fadeOut(float* left, float* right, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        const float gain = std::max(0.0f, 1.0f - float(fadedFrames_ + frame) / float(fadeFrames));
        left[frame] *= gain;
        right[frame] *= gain;
    }
    fadedFrames_ += frames;
    if (fadedFrames_ >= fadeFrames)
        letGo(true);
}

bool AudioFeed::mayRest()
{
    if (silentFrames_ < std::int64_t(restAfterSeconds * Sampler::sampleRate))
        return false;
    // Resting is announced before the wakes are looked at again, and a wake counts before it
    // looks at the rest: one of the two always sees the other, so no struck note waits on a
    // resting output.
    resting_.store(true);
    if (wakes_.load() == wakesAtRender_) {
        if (detached_.load())
            letGo(false);
        return true;
    }
    resting_.store(false);
    return false;
}

bool AudioFeed::wake()
{
    wakes_.fetch_add(1);
    return resting_.exchange(false);
}

std::optional<int> AudioFeed::underrun()
{
    // A shortage while nothing sounded was heard by nobody (a stream starting, a machine waking
    // up): the buffer grows for gaps in the sound only.
    if (!sampler_.load() || silentFrames_ > bufferFrames_.load())
        return std::nullopt;
    const int before = bufferFrames_.load();
    const int grown = std::min(mostBufferFrames, before * 3 / 2);
    if (grown <= before)
        return std::nullopt;
    bufferFrames_.store(grown);
    int process = processBuffer().load();
    while (process < grown && !processBuffer().compare_exchange_weak(process, grown)) { }
    static std::atomic_flag said;
    if (!said.test_and_set())
        std::fprintf(stderr,
            "velk: the sound server ran short of sound; the output now buffers %.0f ms instead of %.0f ms\n",
            milliseconds(grown), milliseconds(before));
    return grown;
}

void AudioFeed::detach()
{
    detached_.store(true);
    // A resting output renders nothing more; one that is about to rest lets go in mayRest().
    if (resting_.load())
        letGo(false);
}

bool AudioFeed::finish(std::chrono::milliseconds most)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, most, [this] { return letGo_; });
    const bool faded = faded_;
    lock.unlock();
    letGo(false);
    return faded;
}

void AudioFeed::letGo(bool faded)
{
    sampler_.store(nullptr);
    {
        std::lock_guard lock(mutex_);
        if (letGo_)
            return;
        letGo_ = true;
        faded_ = faded;
    }
    changed_.notify_all();
}

void AudioFeed::setLatency(std::optional<OutputLatency> latency, bool settled)
{
    if (latency && settled) {
        static std::atomic_flag warned;
        if (const auto line = latency->warning(); line && !warned.test_and_set())
            std::fprintf(stderr, "%s\n", qPrintable(*line));
    }
    {
        std::lock_guard lock(mutex_);
        latency_ = std::move(latency);
        latencySettled_ = settled;
    }
    changed_.notify_all();
}

std::optional<OutputLatency> AudioFeed::latency() const
{
    std::lock_guard lock(mutex_);
    return latency_;
}

std::optional<OutputLatency> AudioFeed::waitForLatency(int milliseconds) const
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return latencySettled_; });
    return latency_;
}
