#pragma once

#include "model/Pitch.h"

#include <array>
#include <optional>
#include <vector>

// The twelve intervals from minor second to octave; an interval spans raw value + 1 semitones.
class Interval final {
public:
    enum Value : int { min2, maj2, min3, maj3, perf4, aug4, perf5, min6, maj6, min7, maj7, octave };

    constexpr Interval(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Interval> fromRawValue(qint64 rawValue);
    [[nodiscard]] static const std::array<Interval, 12>& all();
    // The first interval whose code equals the text.
    [[nodiscard]] static std::optional<Interval> withCode(const QString& code);

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }
    [[nodiscard]] int semitones() const { return value_ + 1; }

    // The fixed answer code ("m2" ... "O"), never localized.
    [[nodiscard]] QString code() const;
    // The localized full name.
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool matchesCode(const QString& text) const { return text == code(); }

    // Root first, then the pitch above it. A root of `Note::none` becomes a random note.
    [[nodiscard]] std::vector<Pitch> pitches(Note root, int octave) const;

    friend constexpr bool operator==(Interval, Interval) = default;

private:
    Value value_;
};

size_t qHash(Interval interval, size_t seed = 0) noexcept;
