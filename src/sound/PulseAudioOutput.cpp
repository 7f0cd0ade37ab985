/*
 * open builds the object, and connect sets up a threaded main loop, a context and a playback
 * stream. It waits under the loop's lock for state callbacks that signal it, with a timer that
 * ends the wait after mostConnectMilliseconds. From then on the client thread drives everything
 * through callbacks: write requests render the feed into left_ and right_ and interleave them, an
 * underflow asks the feed for a larger buffer, and each new buffer leads to a sink query that
 * reports the latency back to the feed. The engine's thread touches the stream only in resume and
 * in the destructor, both under the loop's lock.
 */
#include "sound/PulseAudioOutput.h"

#include "sound/AudioLibraries.h"
#include "sound/RealtimeThread.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int channels = 2;
// One frame is one float per channel, 8 bytes, and every byte count below is a multiple of it.
constexpr std::size_t frameBytes = channels * sizeof(float);
// The most frames rendered at once; a request for more is filled in several renders.
constexpr int blockFrames = 1024;

pa_buffer_attr attributes(int frames)
{
    // Fields left at -1 let the server choose; only the target length is set. For example, 512
    // frames become 4096 bytes.
    pa_buffer_attr attr {};
    attr.maxlength = std::uint32_t(-1);
    // With latency adjustment the target length is the whole latency: the server gives part of
    // it to its sink and keeps the rest queued for the stream.
    attr.tlength = std::uint32_t(frames * frameBytes);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    return attr;
}

void release(pa_operation* operation)
{
    // No result of these operations is needed, so each is dropped as soon as it is issued; a
    // request that failed returns null, which is skipped.
    if (operation)
        pa_operation_unref(operation);
}

// Holds the loop's lock for one scope; the client thread runs its callbacks with that lock held,
// and resume, connect and the destructor take it through this class.
class Locked final {
public:
    explicit Locked(pa_threaded_mainloop* loop)
        : loop_(loop)
    {
        pa_threaded_mainloop_lock(loop_);
    }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}

PulseAudioOutput::PulseAudioOutput(std::shared_ptr<AudioFeed> feed)
    : feed_(std::move(feed))
    , left_(blockFrames)
    , right_(blockFrames)
{
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::open(std::shared_ptr<AudioFeed> feed)
{
    if (!AudioLibraries::pulseAvailable())
        return nullptr;
    // connect can fail with some handles already made; returning null destroys the object, and the
    // destructor frees whatever exists.
    std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput(std::move(feed)));
    if (!output->connect())
        return nullptr;
    return output;
}

bool PulseAudioOutput::connect()
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, "velk");
    if (!context_)
        return false;
    // Set before connecting, so no state change goes unseen; stateChanged signals the loop and so
    // wakes the waits below.
    pa_context_set_state_callback(context_, &PulseAudioOutput::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // Held from here to the end of connect, except while waiting in pa_threaded_mainloop_wait,
    // which lets the client thread run the callbacks.
    Locked locked(loop_);
    // A server that accepts the connection and then never answers would be waited for forever.
    timeval due {};
    gettimeofday(&due, nullptr);
    due.tv_sec += mostConnectMilliseconds / 1000;
    due.tv_usec += (mostConnectMilliseconds % 1000) * 1000;
    // Carries whole seconds out of the microseconds. With 2500 ms and a start at x.700000 s,
    // tv_usec reaches 1200000 and becomes 200000 with one second more.
    due.tv_sec += due.tv_usec / 1000000;
    due.tv_usec %= 1000000;
    deadline_ = api->time_new(api, &due, &PulseAudioOutput::onDeadline, this);
    if (pa_threaded_mainloop_start(loop_) < 0)
        return false;
    // Each wake-up rechecks the state, because a signal may come from the deadline or from an
    // intermediate state; a failed state or a passed deadline ends the attempt.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || !waitBeforeDeadline())
            return false;
    }

    const pa_sample_spec format { PA_SAMPLE_FLOAT32NE, std::uint32_t(Sampler::sampleRate), channels };
    stream_ = pa_stream_new(context_, "velk", &format, nullptr);
    if (!stream_)
        return false;
    pa_stream_set_state_callback(stream_, &PulseAudioOutput::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutput::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseAudioOutput::onUnderflow, this);
    // The buffer starts at the feed's size; grow changes it later.
    const pa_buffer_attr attr = attributes(feed_->bufferFrames());
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state) || !waitBeforeDeadline())
            return false;
    }
    // The connection is made, so the deadline no longer applies and cannot fire later.
    api->time_free(deadline_);
    deadline_ = nullptr;
    // From here on, a bad state from either callback means the server was lost, not that the open
    // failed.
    playing_ = true;
    askForLatency();
    // The state callbacks ran on the client thread, which is known from then on.
    const pid_t clientThread = clientThread_;
    // Raising the priority may wait on D-Bus, so the lock is released to let the client thread run
    // meanwhile; taking it again afterwards leaves it held for Locked to release once.
    pa_threaded_mainloop_unlock(loop_);
    RealtimeThread::request(clientThread);
    pa_threaded_mainloop_lock(loop_);
    return true;
}

bool PulseAudioOutput::waitBeforeDeadline()
{
    if (deadlinePassed_)
        return false;
    pa_threaded_mainloop_wait(loop_);
    return !deadlinePassed_;
}

PulseAudioOutput::~PulseAudioOutput()
{
    if (!loop_)
        return;
    {
        Locked locked(loop_);
        if (deadline_)
            pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
        // The callbacks are cleared before disconnecting, so none of them runs on an object being
        // destroyed; while the lock is held, none can be running.
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    // Joins the client thread; a loop that never started simply goes.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::resume()
{
    Locked locked(loop_);
    if (!corked_)
        return;
    corked_ = false;
    // What the server still holds from before the rest is silence: it goes, so that the note
    // just struck is the first thing heard. The server then asks for a whole buffer at once.
    release(pa_stream_flush(stream_, nullptr, nullptr));
    release(pa_stream_cork(stream_, 0, nullptr, nullptr));
}

void PulseAudioOutput::fill(std::size_t bytes)
{
    // A remainder smaller than one frame is left for the server's next request.
    while (bytes >= frameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data)
            return;
        // The server may offer more or less than asked, so the frames are capped by the request,
        // the offer and one block. A request of 20000 bytes, fully offered, is filled as 1024,
        // 1024 and then 452 frames.
        const int frames = int(std::min<std::size_t>({ size, bytes, blockFrames * frameBytes }) / frameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        // left_ and right_ hold blockFrames each, and the cap above keeps the render within them.
        feed_->render(left_.data(), right_.data(), frames);
        auto* out = static_cast<float*>(data);
        for (int frame = 0; frame < frames; ++frame) {
            out[2 * frame] = left_[std::size_t(frame)];
            out[2 * frame + 1] = right_[std::size_t(frame)];
        }
        if (pa_stream_write(stream_, data, std::size_t(frames) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= std::size_t(frames) * frameBytes;
    }
    // Checked only after the request is filled; corked_ is set under the same lock, so resume
    // knows to uncork.
    if (feed_->mayRest()) {
        corked_ = true;
        release(pa_stream_cork(stream_, 1, nullptr, nullptr));
    }
}

void PulseAudioOutput::grow()
{
    // One shortage often reports several underruns before the larger buffer is in place; it
    // counts once.
    if (growing_)
        return;
    // underrun gives the new buffer size in frames, or nothing when the buffer is not to grow.
    const std::optional<int> frames = feed_->underrun();
    if (!frames)
        return;
    const pa_buffer_attr attr = attributes(*frames);
    growing_ = true;
    // growing_ stays set until onBufferSet, whether or not the server accepts the new size.
    release(pa_stream_set_buffer_attr(stream_, &attr, &PulseAudioOutput::onBufferSet, this));
}

void PulseAudioOutput::askForLatency()
{
    release(pa_context_get_sink_info_by_index(
        context_, pa_stream_get_device_index(stream_), &PulseAudioOutput::onSink, this));
}

void PulseAudioOutput::onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data)
{
    auto* output = static_cast<PulseAudioOutput*>(data);
    output->deadlinePassed_ = true;
    pa_threaded_mainloop_signal(output->loop_, 0);
}

void PulseAudioOutput::stateChanged(bool good)
{
    // Runs on the client thread, so gettid names that thread; connect reads the value after the
    // first callbacks.
    clientThread_ = gettid();
    // During connect a bad state only wakes the wait, which then sees the state and fails.
    if (playing_ && !good)
        feed_->setLost();
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseAudioOutput::onContextState(pa_context* context, void* output)
{
    static_cast<PulseAudioOutput*>(output)->stateChanged(PA_CONTEXT_IS_GOOD(pa_context_get_state(context)));
}

void PulseAudioOutput::onStreamState(pa_stream* stream, void* output)
{
    static_cast<PulseAudioOutput*>(output)->stateChanged(PA_STREAM_IS_GOOD(pa_stream_get_state(stream)));
}

void PulseAudioOutput::onWrite(pa_stream*, std::size_t bytes, void* output)
{
    static_cast<PulseAudioOutput*>(output)->fill(bytes);
}

void PulseAudioOutput::onUnderflow(pa_stream*, void* output) { static_cast<PulseAudioOutput*>(output)->grow(); }

void PulseAudioOutput::onBufferSet(pa_stream*, int success, void* data)
{
    auto* output = static_cast<PulseAudioOutput*>(data);
    // Cleared even on failure, so the next underrun can ask again.
    output->growing_ = false;
    if (success)
        output->askForLatency();
}

void PulseAudioOutput::onSink(pa_context*, const pa_sink_info* info, int last, void* data)
{
    auto* output = static_cast<PulseAudioOutput*>(data);
    // The sink query ends with a call that has last set and no info; only the one sink's entry is
    // used.
    if (last || !info)
        return;
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(output->stream_);
    if (!attr)
        return;
    // The configured latency is what the server settled on for the sink; a sink without one has
    // a fixed latency.
    const double sink = double(info->configured_latency > 0 ? info->configured_latency : info->latency) / 1000.0;
    // tlength in bytes divided by 8 gives frames: 4096 bytes are 512 frames, which is 10.7 ms at
    // 48000 Hz.
    const double stream = 1000.0 * double(attr->tlength) / frameBytes / Sampler::sampleRate;
    OutputLatency latency;
    latency.driver = QStringLiteral("pulseaudio");
    latency.device = QString::fromUtf8(info->name);
    latency.milliseconds = stream + sink;
    latency.detail
        = QStringLiteral("server: %1 ms in the stream, %2 ms in the sink").arg(stream, 0, 'f', 1).arg(sink, 0, 'f', 1);
    output->feed_->setLatency(latency, true);
}
