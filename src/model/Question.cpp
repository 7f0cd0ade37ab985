/*
 * Builds the question kinds on a base whose equality and hash both come from the virtual `fields`
 * list, so each subclass only lists what identifies it. The texts come from the note, interval or
 * chord that a question holds. Questions built on a root can redraw that root's note at random,
 * and this changes their fields.
 */
#include "model/Question.h"

#include "model/RandomIndex.h"

#include <QHashFunctions>

Question::Question(TrainingMode mode)
    : trainingMode(mode)
{
}

size_t Question::hashValue() const
{
    size_t hash = 0;
    const std::vector<Field> all = fields();
    // Every shown `fields` override puts the mode first, so the XOR always mixes in at least one
    // term.
    for (std::size_t position = 0; position < all.size(); ++position)
        hash ^= qHashMulti(0, position, int(all[position].kind), all[position].value);
    return hash;
}

std::vector<Question::Field> Question::fields() const { return { { modeField, trainingMode.rawValue() } }; }

QString Question::description() const { return QStringLiteral("Question"); }

// A subclass that does not override this, such as `SolvaneQuestion`, keys its answers by its
// description, which for a note follows the current naming style.
QString Question::answerName() const { return description(); }

SolvaneQuestion::SolvaneQuestion(Pitch pitchToName, Pitch reference)
    : Question(TrainingMode::solvane)
    , pitch(pitchToName)
    , referencePitch(reference)
{
}

std::vector<Question::Field> SolvaneQuestion::fields() const
{
    return { { modeField, trainingMode.rawValue() }, { noteField, pitch.note.rawValue() },
        { noteField, referencePitch.note.rawValue() }, { octaveField, pitch.octave },
        { octaveField, referencePitch.octave } };
}

QString SolvaneQuestion::description() const { return pitch.noteName(); }

// A root given as `Note::none` marks the question for redrawing; the octave given is kept for
// every draw.
RootQuestion::RootQuestion(TrainingMode mode, Pitch rootPitch)
    : Question(mode)
    , root(rootPitch)
    , randomRoot(rootPitch.note == Note::none)
{
}

void RootQuestion::randomizeRootIfNeeded()
{
    // The flag stays set after a draw, so each call draws again from C to B; the new note is part
    // of `fields`, so equality and hash change with it.
    if (randomRoot)
        root.note = Note::all()[randomIndex(12)];
}

IntervalQuestion::IntervalQuestion(TrainingMode mode, Pitch rootPitch, Interval questionInterval)
    : RootQuestion(mode, rootPitch)
    , interval(questionInterval)
{
}

std::vector<Question::Field> IntervalQuestion::fields() const
{
    return { { modeField, trainingMode.rawValue() }, { intervalField, interval.rawValue() },
        { noteField, root.note.rawValue() }, { octaveField, root.octave } };
}

QString IntervalQuestion::description() const { return interval.description(); }

QString IntervalQuestion::answerName() const { return interval.code(); }

ChordQuestion::ChordQuestion(TrainingMode mode, Pitch rootPitch, Chord questionChord)
    : RootQuestion(mode, rootPitch)
    , chord(questionChord)
{
}

std::vector<Question::Field> ChordQuestion::fields() const
{
    return { { modeField, trainingMode.rawValue() }, { chordField, chord.rawValue() },
        { noteField, root.note.rawValue() }, { octaveField, root.octave } };
}

QString ChordQuestion::description() const { return chord.description(); }

QString ChordQuestion::answerName() const { return chord.code(); }
