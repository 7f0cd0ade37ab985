/*
 * Describes the twelve intervals from one table of answer codes and translatable names, indexed by
 * the enum value, and builds the pair of pitches a question plays. withCode turns answer text back
 * into an interval by comparing it to each code in order.
 */
#include "model/Interval.h"

#include "platform/Localization.h"
#include "model/RandomIndex.h"

#include <QHash>

namespace {

struct IntervalText {
    const char* code;
    const char* name;
};

// Rows must stay in enum order, since code and description index this table by value_; codes are
// compared case-sensitively, so m2 and M2 differ.
constexpr std::array<IntervalText, 12> texts { {
    { "m2", QT_TRANSLATE_NOOP("velk", "Minor 2nd") },
    { "M2", QT_TRANSLATE_NOOP("velk", "Major 2nd") },
    { "m3", QT_TRANSLATE_NOOP("velk", "Minor 3rd") },
    { "M3", QT_TRANSLATE_NOOP("velk", "Major 3rd") },
    { "P4", QT_TRANSLATE_NOOP("velk", "Perfect 4th") },
    { "A4", QT_TRANSLATE_NOOP("velk", "Augmented 4th") },
    { "P5", QT_TRANSLATE_NOOP("velk", "Perfect 5th") },
    { "m6", QT_TRANSLATE_NOOP("velk", "Minor 6th") },
    { "M6", QT_TRANSLATE_NOOP("velk", "Major 6th") },
    { "m7", QT_TRANSLATE_NOOP("velk", "Minor 7th") },
    { "M7", QT_TRANSLATE_NOOP("velk", "Major 7th") },
    { "O", QT_TRANSLATE_NOOP("velk", "Octave") },
} };

}

std::optional<Interval> Interval::fromRawValue(qint64 rawValue)
{
    if (rawValue < min2 || rawValue > octave)
        return std::nullopt;
    return Interval(static_cast<Value>(rawValue));
}

const std::array<Interval, 12>& Interval::all()
{
    static constexpr std::array<Interval, 12> intervals {
        min2, maj2, min3, maj3, perf4, aug4, perf5, min6, maj6, min7, maj7, octave
    };
    return intervals;
}

std::optional<Interval> Interval::withCode(const QString& code)
{
    for (Interval interval : all()) {
        if (interval.matchesCode(code))
            return interval;
    }
    return std::nullopt;
}

QString Interval::code() const
{
    return QString::fromLatin1(texts[value_].code);
}

QString Interval::description() const
{
    return localized(texts[value_].name);
}

std::vector<Pitch> Interval::pitches(Note root, int octave) const
{
    if (root == Note::none)
        root = Note::all()[randomIndex(12)];
    const Pitch rootPitch { root, octave };
    // Example: perf5 has raw value 6, so the second pitch is the root transposed by 7 semitones;
    // octave transposes by 12.
    return { rootPitch, rootPitch.transposed(semitones()) };
}

size_t qHash(Interval interval, size_t seed) noexcept
{
    return ::qHash(interval.rawValue(), seed);
}
