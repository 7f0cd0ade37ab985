#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class Bundle;

// The instrument the sound generator plays on: a melodic SoundFont 2 preset, struck and released
// by MIDI number, whose signal the audio engine pulls.
class Sampler {
public:
    // The rate every sampler renders at and the audio engine plays at.
    static constexpr int sampleRate = 48000;

    virtual ~Sampler() = default;
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // Loads the preset (bank 0) of the bundle's "<name>.sf2" in place of any sound loaded before.
    // Gives the reason when the font is missing or cannot be loaded, nothing when it plays.
    [[nodiscard]] virtual std::optional<QString> loadSoundBankInstrument(
        const QString& name, int preset, const Bundle& bundle)
        = 0;

    virtual void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) = 0;
    // Releasing a note that does not sound does nothing.
    virtual void stopNote(std::uint8_t note, std::uint8_t channel) = 0;
    // Ends at once everything struck before, as if it had never sounded: the notes struck while
    // no output played are not to sound all together when one plays again.
    virtual void allSoundsOff() { }

    // Writes the next `frames` frames of the left and right channel. The audio engine calls it on
    // its own thread; tests call it to render without a sound device.
    virtual void render(float* left, float* right, int frames) = 0;

    // Whether anything still sounded in the last render: a held note or one ringing out. An
    // output may rest while nothing does; a sampler that cannot tell says it sounds. Called on
    // the engine's thread, after render(); it must not wait for the thread that strikes notes.
    [[nodiscard]] virtual bool isSounding() const { return true; }

protected:
    Sampler() = default;
};
