#pragma once

#include "model/Chord.h"
#include "model/Interval.h"
#include "model/Pitch.h"
#include "model/TrainingMode.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One exercise item. Questions are shared objects: every list that holds one (a learning day,
// a game configuration, the game logic) sees the same object, so a root drawn for it is seen
// by all of them.
class Question {
public:
    explicit Question(TrainingMode trainingMode);
    virtual ~Question() = default;
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

    TrainingMode trainingMode;

    // Joins the hashes of the fields, each hashed together with its position, so that fields
    // cannot cancel each other out (C4 against C5 without a reference, a pitch and its reference
    // swapped).
    [[nodiscard]] virtual size_t hashValue() const;
    // The text shown for the question.
    [[nodiscard]] virtual QString description() const;
    // The text naming the right answer; it keys tallies and stored results.
    [[nodiscard]] virtual QString answerName() const;

    // Two questions are equal when they have the same fields in the same places; equal questions
    // have equal hash values.
    friend bool operator==(const Question& lhs, const Question& rhs) { return lhs.fields() == rhs.fields(); }

protected:
    enum FieldKind { modeField, noteField, octaveField, intervalField, chordField };
    struct Field {
        FieldKind kind;
        int value;
        friend bool operator==(const Field&, const Field&) = default;
    };
    // The fields that make the question what it is, in a fixed order: the training mode first.
    [[nodiscard]] virtual std::vector<Field> fields() const;
};

using QuestionPtr = std::shared_ptr<Question>;

// Name a single note, optionally after a reference pitch (a pitch of `Note::none` means none).
class SolvaneQuestion final : public Question {
public:
    SolvaneQuestion(Pitch pitch, Pitch referencePitch);

    Pitch pitch;
    Pitch referencePitch;

    // The note's name in the current naming style, without the octave.
    [[nodiscard]] QString description() const override;

protected:
    // The mode, the pitch's note, the reference's note, the pitch's octave, the reference's octave.
    [[nodiscard]] std::vector<Field> fields() const override;
};

// A question built on a root pitch, which is drawn anew each time when it was given as no note.
class RootQuestion : public Question {
public:
    RootQuestion(TrainingMode trainingMode, Pitch root);

    Pitch root;
    const bool randomRoot;

    virtual void randomizeRootIfNeeded();
};

class IntervalQuestion final : public RootQuestion {
public:
    IntervalQuestion(TrainingMode trainingMode, Pitch root, Interval interval);

    Interval interval;

    [[nodiscard]] QString description() const override;
    [[nodiscard]] QString answerName() const override;

protected:
    // The mode, the interval, the root's note and the root's octave; whether the root is drawn
    // anew is no part of the question's identity.
    [[nodiscard]] std::vector<Field> fields() const override;
};

class ChordQuestion final : public RootQuestion {
public:
    ChordQuestion(TrainingMode trainingMode, Pitch root, Chord chord);

    Chord chord;

    [[nodiscard]] QString description() const override;
    [[nodiscard]] QString answerName() const override;

protected:
    // The mode, the chord, the root's note and the root's octave.
    [[nodiscard]] std::vector<Field> fields() const override;
};
