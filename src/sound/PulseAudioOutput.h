#pragma once

#include "sound/AudioFeed.h"
#include "sound/AudioOutput.h"

#include <pulse/pulseaudio.h>

#include <memory>
#include <vector>

// An output through the PulseAudio server (or PipeWire's stand-in for it): one playback stream
// on a client thread of its own. It buffers what the feed says, grows that when the server runs
// short, pauses the stream while the feed allows it to rest (no wake-up, no write while nothing
// sounds) and reports the latency the server grants, its stream share and its sink's.
class PulseAudioOutput final : public AudioOutput {
public:
    // The stream's client thread asks for real-time scheduling at this priority, below the
    // server's own; where it may not, it runs as any thread does.
    static constexpr int realtimePriority = 4;

    // Connects and starts the stream; nothing when no server answers or it refuses the stream.
    [[nodiscard]] static std::unique_ptr<PulseAudioOutput> open(std::shared_ptr<AudioFeed> feed);
    ~PulseAudioOutput() override;

    void resume() override;

private:
    explicit PulseAudioOutput(std::shared_ptr<AudioFeed> feed);
    bool connect();
    void fill(std::size_t bytes);
    void grow();
    void askForLatency();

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
    // The client thread's, under the loop's lock.
    bool corked_ = false;
    bool prioritySet_ = false;
    // A larger buffer has been asked for and is not in place yet.
    bool growing_ = false;
    std::vector<float> left_;
    std::vector<float> right_;
};
