#pragma once

#include <QString>

#include <array>
#include <optional>

// The naming style of notes, stored under "displayMode".
class DisplayMode final {
public:
    enum Value : int { sharps = 0, flats = 1, solfegeSharps = 2, solfegeFlats = 3 };

    constexpr DisplayMode(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<DisplayMode> fromRawValue(qint64 rawValue);

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }
    // The label in the settings.
    [[nodiscard]] QString description() const;

    friend constexpr bool operator==(DisplayMode, DisplayMode) = default;

private:
    Value value_;
};

// One of the twelve pitch classes, or `none` for "no note". The raw values start at F♯, so C is 6.
class Note final {
public:
    enum Value : int { fsharp, g, gsharp, a, asharp, b, c, csharp, d, dsharp, e, f, none };

    constexpr Note(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Note> fromRawValue(qint64 rawValue);

    // C to B, the order of keys, answer buttons and the pitch table.
    [[nodiscard]] static const std::array<Note, 12>& all();
    // `all` followed by `none`; a note's position in it is its semitone offset above C.
    [[nodiscard]] static const std::array<Note, 13>& allWithNone();

    // The first note of `allWithNone` that the text names in any of the four styles.
    [[nodiscard]] static std::optional<Note> named(const QString& name);

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }
    // Position in `allWithNone`: C = 0 ... B = 11, none = 12.
    [[nodiscard]] int semitonesAboveC() const;

    [[nodiscard]] QString sharpName() const;
    [[nodiscard]] QString flatName() const;
    [[nodiscard]] QString solfegeSharpName() const;
    [[nodiscard]] QString solfegeFlatName() const;
    [[nodiscard]] QString name(DisplayMode style) const;
    // The name in the style the settings hold right now.
    [[nodiscard]] QString description() const;

    [[nodiscard]] bool matches(const QString& name) const;

    friend constexpr bool operator==(Note, Note) = default;

private:
    Value value_;
};

size_t qHash(Note note, size_t seed = 0) noexcept;
