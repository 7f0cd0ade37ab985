#pragma once

#include "sound/AudioFeed.h"
#include "sound/AudioOutput.h"
#include "sound/FluidHandles.h"

#include <QString>

#include <memory>

// An output through one of FluidSynth's own audio drivers (ALSA), which pulls the feed in
// periods of a fixed size for as long as it is open. It never rests.
class FluidDriverOutput final : public AudioOutput {
public:
    // Opens the driver on `device` with that many periods of that size; nothing when it fails.
    [[nodiscard]] static std::unique_ptr<FluidDriverOutput> open(std::shared_ptr<AudioFeed> feed,
        const QString& driverName, const QString& device, int periodSize, int periodCount);
    ~FluidDriverOutput() override;

    void resume() override { }

private:
    explicit FluidDriverOutput(std::shared_ptr<AudioFeed> feed);
    static int renderFeed(void* feed, int frames, int effectCount, float* effects[], int outputCount, float* outputs[]);

    // Declared first, so that it outlives the driver's thread that reads it.
    std::shared_ptr<AudioFeed> feed_;
    FluidSettings settings_;
    FluidAudioDriver driver_;
};
