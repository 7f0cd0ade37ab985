#pragma once

#include "model/Chord.h"
#include "model/Interval.h"
#include "model/Pitch.h"
#include "model/TrainingMode.h"

#include <QList>
#include <QString>

#include <memory>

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

    [[nodiscard]] virtual size_t hashValue() const;
    // The text shown for the question.
    [[nodiscard]] virtual QString description() const;
    // The text naming the right answer; it keys tallies and stored results.
    [[nodiscard]] virtual QString answerName() const;

    // Two questions are equal when their hash values are.
    friend bool operator==(const Question& lhs, const Question& rhs) { return lhs.hashValue() == rhs.hashValue(); }

protected:
    // A field's own hash; the question's hash joins its fields' hashes by exclusive or.
    [[nodiscard]] static size_t fieldHash(int kind, int value);
    enum FieldKind { modeField, noteField, octaveField, intervalField, chordField };
};

using QuestionPtr = std::shared_ptr<Question>;

// Name a single note, optionally after a reference pitch (a pitch of `Note::none` means none).
class SolvaneQuestion final : public Question {
public:
    SolvaneQuestion(Pitch pitch, Pitch referencePitch);

    Pitch pitch;
    Pitch referencePitch;

    [[nodiscard]] size_t hashValue() const override;
    // The note's name in the current naming style, without the octave.
    [[nodiscard]] QString description() const override;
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

    [[nodiscard]] size_t hashValue() const override;
    [[nodiscard]] QString description() const override;
    [[nodiscard]] QString answerName() const override;
};

class ChordQuestion final : public RootQuestion {
public:
    ChordQuestion(TrainingMode trainingMode, Pitch root, Chord chord);

    Chord chord;

    [[nodiscard]] size_t hashValue() const override;
    [[nodiscard]] QString description() const override;
    [[nodiscard]] QString answerName() const override;
};
