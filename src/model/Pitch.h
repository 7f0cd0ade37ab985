#pragma once

#include "model/Note.h"

#include <QVariantMap>

#include <compare>
#include <cstdint>
#include <vector>

// A note in a scientific octave (octave 4 holds middle C, MIDI 60).
struct Pitch {
    Note note = Note::none;
    int octave = 4;

    // The 108 pitches C0 to B8 that the program can sound, rising.
    [[nodiscard]] static const std::vector<Pitch>& allPitches();

    // The note's name in the current naming style; the octave is not part of it.
    [[nodiscard]] QString noteName() const;

    // Moves by semitones inside the table, stopping at C0 and B8. A pitch outside the table
    // (no note, or an octave outside 0 to 8) comes back unchanged.
    [[nodiscard]] Pitch transposed(int semitones) const;

    // The MIDI number for the current instrument sound: cello sounds two octaves lower, and no
    // number falls below 12.
    [[nodiscard]] std::uint8_t midiNoteNumber() const;

    // Keyed form: "note" (the raw value) and "octave".
    [[nodiscard]] QVariantMap encoded() const;
    [[nodiscard]] static std::optional<Pitch> decoded(const QVariantMap& map);

    friend bool operator==(const Pitch&, const Pitch&) = default;
    friend std::strong_ordering operator<=>(const Pitch& lhs, const Pitch& rhs);
};

char* toString(const Pitch& pitch);
