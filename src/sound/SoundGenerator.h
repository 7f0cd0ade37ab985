#pragma once

#include "model/Chord.h"
#include "model/Interval.h"
#include "model/Note.h"
#include "model/Pitch.h"
#include "model/Question.h"
#include "model/Sound.h"
#include "sound/AudioEngine.h"
#include "sound/Sampler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// Makes every sound of the program: a question, a single pitch for a given time, a held key of
// the tone generator. Plays on the chosen instrument sound, moved by the transposition setting,
// and stops each note on time.
class SoundGenerator final {
public:
    // Per MIDI number, how many times it has been struck; the latest count is the stop token of
    // the latest strike.
    using NoteMap = std::map<std::uint8_t, int>;

    static constexpr std::uint8_t velocity = 80;
    static constexpr std::uint8_t channel = 0;
    static constexpr double questionDuration = 3.0;

    // Makes the sampler of every generator created from now on, including those made by
    // SoundGenerator(Sound); tests use it to hear what screens play without a synthesizer. An
    // empty function brings back the real sampler.
    using SamplerFactory = std::function<std::shared_ptr<Sampler>(Sound)>;
    static void setSamplerFactoryForTesting(SamplerFactory factory);

    // Loads the sound's font from the main bundle into a sampler of the process's pool (ready
    // from an earlier game when there was one); the engine does not run until start().
    // A missing or unreadable sound font stops the program with a message naming it.
    explicit SoundGenerator(Sound sound);
    // The same on a sampler of the caller's (tests use one that records what it is told). The
    // testing factory, when set, takes precedence even here, so that one test switch covers every
    // generator a screen makes.
    SoundGenerator(Sound sound, std::shared_ptr<Sampler> sampler);
    ~SoundGenerator();
    SoundGenerator(const SoundGenerator&) = delete;
    SoundGenerator& operator=(const SoundGenerator&) = delete;

    [[nodiscard]] AudioEngine* engine() const { return engine_.get(); }
    [[nodiscard]] Sampler* sampler() const { return sampler_.get(); }
    [[nodiscard]] Sound sound() const { return sound_; }
    [[nodiscard]] const NoteMap& noteMap() const { return noteMap_; }

    // Connects the sampler to the engine and starts it. Without a sound device the engine stays
    // silent and everything else goes on as usual; every note struck then tries again.
    void start();
    // Told whenever sound goes missing (true) and when it comes back (false); set before start().
    void setSilenceHandler(AudioEngine::SilenceHandler handler) { engine_->setSilenceHandler(std::move(handler)); }

    // A note question plays its reference pitch when `reference` is set, else its pitch; an
    // interval or chord question plays all its notes together. No question, no sound.
    void play(const Question* question, bool reference);
    void playChord(Chord chord, Note root, int octave, double duration);
    void playInterval(Interval interval, Note root, int octave, double duration);
    // Strikes the pitch and releases it `duration` seconds later unless it was struck again.
    void play(Note note, int octave, double duration);

    // Releases every MIDI number of the pitch table at once, untransposed; the stop tokens stay.
    void stopAll();
    [[nodiscard]] int nextPlayToken(std::uint8_t midiNoteNumber);
    // Releases the pitch, transposed as play() moves it, whatever strikes came before.
    void stopNote(Note note, int octave);

private:
    void setSound(Sound sound);
    void timedStop(Pitch pitch, int token);
    [[nodiscard]] static Pitch transposed(Note note, int octave);

    NoteMap noteMap_;
    std::shared_ptr<Sampler> sampler_;
    std::unique_ptr<AudioEngine> engine_;
    Sound sound_ = Sound::piano;
    // Timed stops hold it weakly: one that falls due after the generator is gone has nothing
    // left to stop, since the engine went silent with it.
    std::shared_ptr<SoundGenerator*> self_;
};
