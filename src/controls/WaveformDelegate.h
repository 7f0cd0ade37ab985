#pragma once

// Told of taps on a Waveform; the game screen adopts it to replay the question.
class WaveformDelegate {
public:
    virtual void waveformTapped() = 0;

protected:
    ~WaveformDelegate() = default;
};
