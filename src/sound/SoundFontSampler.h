#pragma once

#include "sound/FluidHandles.h"
#include "sound/Sampler.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <map>

// A sampler on a FluidSynth synthesizer: dry (no reverb or chorus). It keeps every sound font it
// has loaded, so that going back to an instrument played before costs only a preset change.
class SoundFontSampler final : public Sampler {
public:
    // Loud enough that a single note at velocity 80 is clearly heard, low enough that a four-note
    // chord of any of the instrument sounds stays below full scale.
    static constexpr double gain = 1.2;

    // The most voices that can sound at once. A note takes up to two voices (the stereo samples
    // of the piano); the most notes the program strikes and holds are the twelve keys of the tone
    // generator's keyboard (a chord has four), and as many again may still ring out after their
    // release. Beyond that FluidSynth ends the quietest releasing voice, which nobody hears. Far
    // below FluidSynth's default of 256, whose voices take most of a synthesizer's making.
    static constexpr int voicesPerNote = 2;
    static constexpr int mostHeldNotes = 12;
    static constexpr int polyphony = voicesPerNote * (mostHeldNotes + mostHeldNotes);

    // A synthesizer with no sound loaded.
    SoundFontSampler();

    // Silences whatever still sounds, then plays the preset; a font loaded before is not read again.
    [[nodiscard]] std::optional<QString> loadSoundBankInstrument(
        const QString& name, int preset, const Bundle& bundle) override;
    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override;
    void stopNote(std::uint8_t note, std::uint8_t channel) override;
    void allSoundsOff() override;
    void render(float* left, float* right, int frames) override;
    // Whether the last render held sound.
    [[nodiscard]] bool isSounding() const override { return sounding_.load(std::memory_order_relaxed); }

    // Whether the font of that file is loaded already.
    [[nodiscard]] bool holdsSoundFont(const QString& path) const { return soundFonts_.contains(path); }
    [[nodiscard]] int soundFontCount() const { return int(soundFonts_.size()); }

private:
    struct NoteEvent {
        enum class Kind : std::uint8_t { on, off, allOff };
        Kind kind;
        std::uint8_t note;
        std::uint8_t velocity;
        std::uint8_t channel;
    };
    // Strikes and releases wait here for the next render, which hands them to the synthesizer on
    // the rendering thread: struck straight into the synthesizer, a note would take its lock, and
    // the rendering thread would wait for the striking thread whenever that one lost its processor
    // while holding it, a gap in the sound on a busy machine. One thread strikes, one renders.
    static constexpr std::size_t queueLength = 1024;
    void enqueue(NoteEvent event);
    void apply(const NoteEvent& event);
    void applyQueued();

    FluidSettings settings_;
    FluidSynth synth_;
    // FluidSynth's id of every font loaded, by file path.
    std::map<QString, int> soundFonts_;
    std::atomic<bool> sounding_ = false;
    std::array<NoteEvent, queueLength> queue_ {};
    std::atomic<std::size_t> queued_ = 0;
    std::atomic<std::size_t> applied_ = 0;
};
