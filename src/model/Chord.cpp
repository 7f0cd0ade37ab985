/*
 * Describes the nine chord kinds from one table indexed by the enum value: each row gives the
 * answer code, a translatable name and up to three semitone offsets above the root, of which only
 * the first count are used. fromRawValue and withCode turn stored numbers and answer text back
 * into chords, withCode comparing the text to each code in order.
 */
#include "model/Chord.h"

#include "platform/Localization.h"
#include "model/RandomIndex.h"

#include <QHash>

namespace {

struct ChordText {
    const char* code;
    const char* name;
    std::array<int, 3> offsets;
    int count;
};

// Rows must stay in enum order, since code, description and semitoneOffsets index this table by
// value_.
constexpr std::array<ChordText, 9> texts { {
    { "maj", QT_TRANSLATE_NOOP("velk", "Major"), { 4, 7, 0 }, 2 },
    { "min", QT_TRANSLATE_NOOP("velk", "Minor"), { 3, 7, 0 }, 2 },
    { "aug", QT_TRANSLATE_NOOP("velk", "Augmented"), { 4, 8, 0 }, 2 },
    { "dim", QT_TRANSLATE_NOOP("velk", "Diminished"), { 3, 6, 0 }, 2 },
    { "maj7", QT_TRANSLATE_NOOP("velk", "Major 7th"), { 4, 7, 11 }, 3 },
    { "min7", QT_TRANSLATE_NOOP("velk", "Minor 7th"), { 3, 7, 10 }, 3 },
    { "dom7", QT_TRANSLATE_NOOP("velk", "Dominant 7th"), { 4, 7, 10 }, 3 },
    { "hdim7", QT_TRANSLATE_NOOP("velk", "Half-Diminished 7th"), { 3, 6, 10 }, 3 },
    { "dim7", QT_TRANSLATE_NOOP("velk", "Diminished 7th"), { 3, 6, 9 }, 3 },
} };

}

std::optional<Chord> Chord::fromRawValue(qint64 rawValue)
{
    if (rawValue < maj || rawValue > dim7)
        return std::nullopt;
    return Chord(static_cast<Value>(rawValue));
}

const std::array<Chord, 9>& Chord::all()
{
    static constexpr std::array<Chord, 9> chords { maj, min, aug, dim, maj7, min7, dom7, hdim7, dim7 };
    return chords;
}

std::optional<Chord> Chord::withCode(const QString& code)
{
    for (Chord chord : all()) {
        if (chord.matchesCode(code))
            return chord;
    }
    return std::nullopt;
}

QString Chord::code() const
{
    return QString::fromLatin1(texts[value_].code);
}

QString Chord::description() const
{
    return localized(texts[value_].name);
}

std::vector<int> Chord::semitoneOffsets() const
{
    const ChordText& text = texts[value_];
    // Example: min gives {3, 7}; dim7 gives {3, 6, 9}.
    return { text.offsets.begin(), text.offsets.begin() + text.count };
}

std::vector<Pitch> Chord::pitches(Note root, int octave) const
{
    if (root == Note::none)
        root = Note::all()[randomIndex(12)];
    const Pitch rootPitch { root, octave };
    // Example: maj yields the root, then the root transposed by 4 and by 7 semitones.
    std::vector<Pitch> result { rootPitch };
    for (int offset : semitoneOffsets())
        result.push_back(rootPitch.transposed(offset));
    return result;
}

size_t qHash(Chord chord, size_t seed) noexcept
{
    return ::qHash(chord.rawValue(), seed);
}
