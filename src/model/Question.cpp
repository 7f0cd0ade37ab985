#include "model/Question.h"

#include "model/RandomIndex.h"

#include <QHashFunctions>

Question::Question(TrainingMode mode)
    : trainingMode(mode)
{
}

size_t Question::fieldHash(int kind, int value)
{
    // The kind is part of the hashed value, so that equal numbers in fields of different kinds
    // (a note's raw value and an octave, say) do not cancel each other out in the join.
    return qHashMulti(0, kind, value);
}

size_t Question::hashValue() const
{
    return fieldHash(modeField, trainingMode.rawValue());
}

QString Question::description() const
{
    return QStringLiteral("Question");
}

QString Question::answerName() const
{
    return description();
}

SolvaneQuestion::SolvaneQuestion(Pitch pitchToName, Pitch reference)
    : Question(TrainingMode::solvane)
    , pitch(pitchToName)
    , referencePitch(reference)
{
}

size_t SolvaneQuestion::hashValue() const
{
    return fieldHash(modeField, trainingMode.rawValue()) ^ fieldHash(noteField, pitch.note.rawValue())
        ^ fieldHash(noteField, referencePitch.note.rawValue()) ^ fieldHash(octaveField, pitch.octave)
        ^ fieldHash(octaveField, referencePitch.octave);
}

QString SolvaneQuestion::description() const
{
    return pitch.noteName();
}

RootQuestion::RootQuestion(TrainingMode mode, Pitch rootPitch)
    : Question(mode)
    , root(rootPitch)
    , randomRoot(rootPitch.note == Note::none)
{
}

void RootQuestion::randomizeRootIfNeeded()
{
    if (randomRoot)
        root.note = Note::all()[randomIndex(12)];
}

IntervalQuestion::IntervalQuestion(TrainingMode mode, Pitch rootPitch, Interval questionInterval)
    : RootQuestion(mode, rootPitch)
    , interval(questionInterval)
{
}

size_t IntervalQuestion::hashValue() const
{
    return fieldHash(modeField, trainingMode.rawValue()) ^ fieldHash(intervalField, interval.rawValue())
        ^ fieldHash(noteField, root.note.rawValue()) ^ fieldHash(octaveField, root.octave);
}

QString IntervalQuestion::description() const
{
    return interval.description();
}

QString IntervalQuestion::answerName() const
{
    return interval.code();
}

ChordQuestion::ChordQuestion(TrainingMode mode, Pitch rootPitch, Chord questionChord)
    : RootQuestion(mode, rootPitch)
    , chord(questionChord)
{
}

size_t ChordQuestion::hashValue() const
{
    return fieldHash(modeField, trainingMode.rawValue()) ^ fieldHash(chordField, chord.rawValue())
        ^ fieldHash(noteField, root.note.rawValue()) ^ fieldHash(octaveField, root.octave);
}

QString ChordQuestion::description() const
{
    return chord.description();
}

QString ChordQuestion::answerName() const
{
    return chord.code();
}
