#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// An opaque colour as red, green and blue of 255; the interface turns it into its own colour type.
struct RgbColor {
    int red;
    int green;
    int blue;
    friend constexpr bool operator==(RgbColor, RgbColor) = default;
};

// The three skills the program trains.
class TrainingMode final {
public:
    enum Value : int { solvane = 0, intervals = 1, chords = 2 };

    constexpr TrainingMode(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<TrainingMode> fromRawValue(qint64 rawValue);
    [[nodiscard]] static const std::array<TrainingMode, 3>& all();

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }

    // The case name: what a mode turns into inside a text, such as a per-mode settings key.
    [[nodiscard]] QString printedName() const;
    // The fragment that the mode's image names share.
    [[nodiscard]] QString assetKey() const { return printedName(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] RgbColor color() const;

    // The bundle image prefix + asset key + "_bg", as a file path, when the bundle has it.
    [[nodiscard]] QString imageName(const QString& prefix) const;
    [[nodiscard]] std::optional<QString> image(const QString& prefix) const;
    [[nodiscard]] std::optional<QString> learnImage() const { return image(QStringLiteral("learn_")); }
    [[nodiscard]] std::optional<QString> statsImage() const { return image(QStringLiteral("stats_")); }

    // Answer texts in the order of the answer buttons; note names in the current naming style.
    [[nodiscard]] QStringList answerNames() const;

    friend constexpr bool operator==(TrainingMode, TrainingMode) = default;

private:
    Value value_;
};

size_t qHash(TrainingMode mode, size_t seed = 0) noexcept;
