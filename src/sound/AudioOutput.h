#pragma once

// A sound device or server connection that plays an AudioFeed on a thread of its own from its
// making to its destruction. Destroying it closes it, which may block for a long time (a sound
// server can take a second to let a stream go): the engine does it on a thread of its own.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Plays again at once after it rested because its feed allowed it; does nothing otherwise.
    // Called on the engine's thread; never waits for more than the output's own bookkeeping.
    virtual void resume() = 0;

protected:
    AudioOutput() = default;
};
