#pragma once

#include "sound/FluidHandles.h"
#include "sound/Sampler.h"

// A sampler on a FluidSynth synthesizer: dry (no reverb or chorus), one sound font at a time.
class SoundFontSampler final : public Sampler {
public:
    // Loud enough that a single note at velocity 80 is clearly heard, low enough that a four-note
    // chord of any of the instrument sounds stays below full scale.
    static constexpr double gain = 1.2;

    // A synthesizer with no sound loaded.
    SoundFontSampler();

    [[nodiscard]] std::optional<QString> loadSoundBankInstrument(
        const QString& name, int preset, const Bundle& bundle) override;
    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override;
    void stopNote(std::uint8_t note, std::uint8_t channel) override;
    void render(float* left, float* right, int frames) override;

private:
    FluidSettings settings_;
    FluidSynth synth_;
    int soundFontId_ = FLUID_FAILED;
};
