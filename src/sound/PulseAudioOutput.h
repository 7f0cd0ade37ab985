#pragma once

#include "sound/AudioFeed.h"
#include "sound/AudioOutput.h"

#include <pulse/pulseaudio.h>

#include <memory>
#include <vector>

// An output through the PulseAudio server (or PipeWire's stand-in for it): one playback stream
// on a client thread of its own, which renders and writes with real-time priority where the
// system grants it. It buffers what the feed says, grows that when the server runs short, pauses
// the stream while the feed allows it to rest (no wake-up, no write while nothing sounds),
// reports the latency the server grants, its stream share and its sink's, and tells the feed
// when the server goes away.
class PulseAudioOutput final : public AudioOutput {
public:
    // The longest a server is waited for while the stream is opened: a local one answers within
    // milliseconds, and one that has not answered by then is taken for gone.
    static constexpr int mostConnectMilliseconds = 3000;

    // Connects and starts the stream; nothing when no server answers in time or it refuses the
    // stream. Waits for the server: not for the main thread.
    [[nodiscard]] static std::unique_ptr<PulseAudioOutput> open(std::shared_ptr<AudioFeed> feed);
    ~PulseAudioOutput() override;

    void resume() override;

private:
    explicit PulseAudioOutput(std::shared_ptr<AudioFeed> feed);
    bool connect();
    void fill(std::size_t bytes);
    void grow();
    void askForLatency();
    // On the client thread: the context or the stream changed state; a bad one while playing
    // means the server went away.
    void stateChanged(bool good);

    // Waits for the loop's next event, or for the connection's deadline; false once it has passed.
    bool waitBeforeDeadline();
    static void onDeadline(pa_mainloop_api* api, pa_time_event* event, const struct timeval* time, void* output);
    static void onContextState(pa_context* context, void* output);
    static void onStreamState(pa_stream* stream, void* output);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* output);
    static void onUnderflow(pa_stream* stream, void* output);
    static void onBufferSet(pa_stream* stream, int success, void* output);
    static void onSink(pa_context* context, const pa_sink_info* info, int last, void* output);

    std::shared_ptr<AudioFeed> feed_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    bool deadlinePassed_ = false;
    // The client thread's, under the loop's lock.
    pid_t clientThread_ = 0;
    bool playing_ = false;
    bool corked_ = false;
    // A larger buffer has been asked for and is not in place yet.
    bool growing_ = false;
    std::vector<float> left_;
    std::vector<float> right_;
};
