/*
 * Turns questions, chords, intervals and single pitches into transposed MIDI strikes on one
 * sampler, which an audio engine renders. Each strike raises a per-number count in noteMap_ and
 * schedules a release on the main scheduler that carries that count. The release happens only if
 * no later strike of the same number came in between. Scheduled releases reach the generator
 * through a weak pointer to self_, so those due after it is gone do nothing.
 */
#include "sound/SoundGenerator.h"

#include "model/VelkUserDefaults.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "sound/SamplerPool.h"

namespace {

// A function-local static, so it exists before the first generator asks for it.
SoundGenerator::SamplerFactory& testingFactory()
{
    static SoundGenerator::SamplerFactory factory;
    return factory;
}

}

void SoundGenerator::setSamplerFactoryForTesting(SamplerFactory factory) { testingFactory() = std::move(factory); }

// With a testing factory set, no pool sampler is taken: the other constructor gets null and asks
// the factory instead.
SoundGenerator::SoundGenerator(Sound sound)
    : SoundGenerator(sound, testingFactory() ? nullptr : SamplerPool::shared().acquire(sound))
{
}

SoundGenerator::SoundGenerator(Sound sound, std::shared_ptr<Sampler> sampler)
    : sampler_(testingFactory() ? testingFactory()(sound) : std::move(sampler))
    , engine_(std::make_unique<AudioEngine>())
    , self_(std::make_shared<SoundGenerator*>(this))
{
    setSound(sound);
}

// The engine stops before any member is destroyed, so its thread no longer renders the sampler
// when the generator's hold on it ends.
SoundGenerator::~SoundGenerator() { engine_->stop(); }

void SoundGenerator::setSound(Sound sound)
{
    sound_ = sound;
    if (auto failure = sampler_->loadSoundBankInstrument(sound.soundFontName(), sound.preset(), Bundle::main()))
        installationError(*failure);
}

void SoundGenerator::start()
{
    engine_->setOutput(sampler_);
    // Desktop audio neither mutes other sounds nor feedback while it plays, so there is nothing
    // to allow beforehand; a failed start leaves the generator silent until an output opens at a
    // later note.
    engine_->start();
}

void SoundGenerator::play(const Question* question, bool reference)
{
    if (!question)
        return;
    // The casts check the question's actual type; one that does not match its mode plays nothing.
    switch (question->trainingMode.value()) {
    case TrainingMode::solvane:
        if (auto* note = dynamic_cast<const SolvaneQuestion*>(question)) {
            const Pitch& pitch = reference ? note->referencePitch : note->pitch;
            play(pitch.note, pitch.octave, questionDuration);
        }
        break;
    case TrainingMode::intervals:
        if (auto* interval = dynamic_cast<const IntervalQuestion*>(question))
            playInterval(interval->interval, interval->root.note, interval->root.octave, questionDuration);
        break;
    case TrainingMode::chords:
        if (auto* chord = dynamic_cast<const ChordQuestion*>(question))
            playChord(chord->chord, chord->root.note, chord->root.octave, questionDuration);
        break;
    }
}

void SoundGenerator::playChord(Chord chord, Note root, int octave, double duration)
{
    for (const Pitch& pitch : chord.pitches(root, octave))
        play(pitch.note, pitch.octave, duration);
}

void SoundGenerator::playInterval(Interval interval, Note root, int octave, double duration)
{
    for (const Pitch& pitch : interval.pitches(root, octave))
        play(pitch.note, pitch.octave, duration);
}

void SoundGenerator::play(Note note, int octave, double duration)
{
    const Pitch pitch = transposed(note, octave);
    const std::uint8_t midiNoteNumber = pitch.midiNoteNumber();
    engine_->revive();
    sampler_->startNote(midiNoteNumber, velocity, channel);
    // After the strike, so that an output that rests renders the note once it plays again.
    engine_->wake();
    // Example: a number struck at 0 s and again at 2 s, 3 s each, gets tokens 1 and 2. The stop at
    // 3 s finds 2 and leaves the note sounding; the stop at 5 s releases it.
    const int token = nextPlayToken(midiNoteNumber);
    Scheduler::main().after(duration, [generator = std::weak_ptr(self_), pitch, token] {
        if (auto alive = generator.lock())
            (*alive)->timedStop(pitch, token);
    });
}

void SoundGenerator::timedStop(Pitch pitch, int token)
{
    // The number is taken anew: the instrument's rule applies as it stands when the note ends.
    const std::uint8_t midiNoteNumber = pitch.midiNoteNumber();
    const auto strikes = noteMap_.find(midiNoteNumber);
    if (strikes != noteMap_.end() && strikes->second == token)
        sampler_->stopNote(midiNoteNumber, channel);
}

void SoundGenerator::stopAll()
{
    // noteMap_ is left as is, so releases still scheduled go on comparing against the latest
    // strike.
    for (const Pitch& pitch : Pitch::allPitches())
        sampler_->stopNote(pitch.midiNoteNumber(), channel);
}

// operator[] starts an unseen number at 0, so its first token is 1.
int SoundGenerator::nextPlayToken(std::uint8_t midiNoteNumber) { return ++noteMap_[midiNoteNumber]; }

void SoundGenerator::stopNote(Note note, int octave)
{
    sampler_->stopNote(transposed(note, octave).midiNoteNumber(), channel);
}

Pitch SoundGenerator::transposed(Note note, int octave)
{
    // A transposition setting of C gives an offset of 0; any other note shifts every pitch by the
    // difference of its raw value from C's.
    const int offset = VelkUserDefaults().transposition().rawValue() - Note(Note::c).rawValue();
    return Pitch { note, octave }.transposed(offset);
}
