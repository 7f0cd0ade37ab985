#pragma once

#include "sound/FluidHandles.h"
#include "sound/Sampler.h"

#include <QString>

#include <memory>

// The sound output: a FluidSynth audio driver that pulls its signal from one sampler. Without a
// sound device it does not start and stays silent.
class AudioEngine final {
public:
    // Small buffers, so that a struck key is heard within a few milliseconds.
    static constexpr int periodSize = 64;
    static constexpr int periodCount = 2;
    // What the driver is asked to buffer, in milliseconds (2.7 ms at 48 kHz).
    static constexpr double bufferMilliseconds = 1000.0 * periodSize * periodCount / Sampler::sampleRate;

    // An engine with no output, not running.
    AudioEngine() = default;
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The sampler whose signal the engine plays; it takes effect at the next start.
    void setOutput(std::shared_ptr<Sampler> sampler);

    // Opens the sound device through PulseAudio, else through ALSA. False when neither opens or
    // no output is set; the engine then stays silent.
    bool start();
    void stop();

    [[nodiscard]] bool isRunning() const { return driver_ != nullptr; }
    // The FluidSynth driver that runs ("pulseaudio" or "alsa"), empty when stopped.
    [[nodiscard]] const QString& driverName() const { return driverName_; }

private:
    static int renderOutput(
        void* engine, int frames, int effectCount, float* effects[], int outputCount, float* outputs[]);

    std::shared_ptr<Sampler> output_;
    // What the running driver reads; it is only replaced while no driver runs.
    std::shared_ptr<Sampler> playing_;
    FluidSettings settings_;
    FluidAudioDriver driver_;
    QString driverName_;
};
