#pragma once

#include <QString>

#include <optional>

// The instrument sound every note is played with: a SoundFont 2 file of the bundle and a preset.
class Sound final {
public:
    enum Value : int { piano, guitar, cello, flute, synth, sine };

    constexpr Sound(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Sound> fromRawValue(qint64 rawValue);

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }

    // Base name of the "sf2" file in the bundle.
    [[nodiscard]] QString soundFontName() const;
    [[nodiscard]] int preset() const { return value_ == synth ? 3 : 0; }
    [[nodiscard]] QString displayName() const;

    friend constexpr bool operator==(Sound, Sound) = default;

private:
    Value value_;
};
