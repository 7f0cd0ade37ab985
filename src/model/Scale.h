#pragma once

#include "model/Note.h"

#include <array>
#include <optional>
#include <vector>

// The scales that note practice offers, as notes of the scale on C.
class Scale final {
public:
    enum Value : int {
        custom,
        major,
        naturalMinor,
        melodicMinorAscending,
        melodicMinorDescending,
        harmonicMinor,
        pentatonic,
        blues,
        wholeTone,
        chromatic
    };

    constexpr Scale(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Scale> fromRawValue(qint64 rawValue);
    [[nodiscard]] static const std::array<Scale, 10>& allCases();

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }
    [[nodiscard]] QString name() const;
    // Empty for `custom`: the user picks the notes.
    [[nodiscard]] std::vector<Note> notes() const;

    friend constexpr bool operator==(Scale, Scale) = default;

private:
    Value value_;
};
