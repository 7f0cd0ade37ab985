#pragma once

#include "sound/OutputLatency.h"
#include "sound/Sampler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// What an output plays and what it tells the engine, shared between the engine and the output's
// thread: the sampler's signal, when the output may rest, how much it buffers, how late it is and
// whether its server went away. It outlives the engine's hold on the output, which may still be
// closing on a thread of its own.
class AudioFeed final {
public:
    // How long nothing sounds before an output may stop asking for the signal. Long enough that
    // the notes of one phrase do not make it stop and start, short enough to be idle at once
    // while a question waits for its answer.
    static constexpr double restAfterSeconds = 0.25;
    // The buffer a sound-server stream asks for at first, and the most it grows to when the
    // server runs short of signal. With the server's own share it makes the output's latency,
    // and a key struck while another note sounds is heard after the whole of it. 20 ms: a busy
    // server starves a stream of half that now and then even while the stream's own thread runs
    // with real-time priority, and a gap in a question is worse than a few milliseconds of delay.
    static constexpr int firstBufferFrames = 960;
    static constexpr int mostBufferFrames = 4800;
    // A sound that is let go while it still sounds fades out over this many frames (5 ms): a
    // cut from full level to nothing in one sample is heard as a click.
    static constexpr int fadeFrames = Sampler::sampleRate / 200;

    explicit AudioFeed(std::shared_ptr<Sampler> sampler);
    AudioFeed(const AudioFeed&) = delete;
    AudioFeed& operator=(const AudioFeed&) = delete;

    // On the output's thread: the next frames of the sampler; once the engine has let go, the
    // fade-out and then silence.
    void render(float* left, float* right, int frames);
    // On the output's thread, after render(): whether the output may stop asking for the signal
    // now, because nothing has sounded for a while and no note was struck since that render. An
    // output that rests must play again at resume(), called by the engine's wake().
    [[nodiscard]] bool mayRest();
    // On the output's thread: the server ran out of signal. The buffer, in frames, to ask for
    // from now on, when it can grow and the shortage cut into sound. Every output of the process
    // opened afterwards asks for as much; the first growth is said once on stderr.
    [[nodiscard]] std::optional<int> underrun();
    // The buffer, in frames, the output asks for.
    [[nodiscard]] int bufferFrames() const { return bufferFrames_.load(); }
    void setLatency(std::optional<OutputLatency> latency, bool settled);
    // On the output's thread: its server went away; the output plays nothing any more. On the
    // engine's thread: the output stopped asking for the signal while notes sound.
    void setLost() { lost_.store(true); }
    [[nodiscard]] bool isLost() const { return lost_.load(); }
    // How many times the output has asked for the signal so far.
    [[nodiscard]] std::uint64_t renders() const { return renders_.load(std::memory_order_relaxed); }

    // On the engine's thread: a note was struck. True when the output rests and is to play again.
    [[nodiscard]] bool wake();
    // The engine lets go: what still sounds fades out in the next renders, then the sampler is
    // let go. An output that rests lets it go at once.
    void detach();
    // After detach(), on the thread that closes the output: waits up to `most` for the fade-out
    // to be rendered, then lets the sampler go in any case. True when a fade-out was rendered, so
    // that the output still has it to play.
    bool finish(std::chrono::milliseconds most);

    [[nodiscard]] std::optional<OutputLatency> latency() const;
    [[nodiscard]] std::optional<OutputLatency> waitForLatency(int milliseconds) const;

    // The buffer the next output of the process asks for.
    [[nodiscard]] static int processBufferFrames();
    static void resetProcessBufferForTesting();

private:
    void fadeOut(float* left, float* right, int frames);
    void letGo(bool faded);

    std::atomic<std::shared_ptr<Sampler>> sampler_;
    std::atomic<int> bufferFrames_;
    // Counted by the engine at every wake; an output that saw a wake it did not render yet goes on.
    std::atomic<std::uint64_t> wakes_ = 0;
    std::atomic<bool> resting_ = false;
    std::atomic<bool> detached_ = false;
    std::atomic<bool> lost_ = false;
    std::atomic<std::uint64_t> renders_ = 0;
    // The output's thread only.
    std::uint64_t wakesAtRender_ = 0;
    std::int64_t silentFrames_ = 0;
    int fadedFrames_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<OutputLatency> latency_;
    bool latencySettled_ = false;
    bool letGo_ = false;
    bool faded_ = false;
};
