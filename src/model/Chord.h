#pragma once

#include "model/Pitch.h"

#include <array>
#include <optional>
#include <vector>

// The nine chord kinds; a chord's code is its case name.
class Chord final {
public:
    enum Value : int { maj, min, aug, dim, maj7, min7, dom7, hdim7, dim7 };

    constexpr Chord(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Chord> fromRawValue(qint64 rawValue);
    [[nodiscard]] static const std::array<Chord, 9>& all();
    [[nodiscard]] static std::optional<Chord> withCode(const QString& code);

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }

    [[nodiscard]] QString code() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool matchesCode(const QString& text) const { return text == code(); }
    // Semitones of the notes above the root.
    [[nodiscard]] std::vector<int> semitoneOffsets() const;

    // Root first, then the chord's notes above it. A root of `Note::none` becomes a random note.
    [[nodiscard]] std::vector<Pitch> pitches(Note root, int octave) const;

    friend constexpr bool operator==(Chord, Chord) = default;

private:
    Value value_;
};

size_t qHash(Chord chord, size_t seed = 0) noexcept;
