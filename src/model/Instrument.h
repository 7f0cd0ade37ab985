#pragma once

#include <QString>

#include <optional>
#include <vector>

// The instrument a user plays, named in the profile.
class Instrument final {
public:
    enum Value : int {
        other,
        voice,
        guitar,
        banjo,
        ukelele,
        mandolin,
        violin,
        viola,
        cello,
        stringbass,
        piano,
        piccolo,
        flute,
        oboe,
        englishHorn,
        bassoon,
        bagpipes,
        eFlatClarinet,
        bFlatClarinet,
        bassClarinet,
        sopranoSax,
        altoSax,
        tenorSax,
        bariSax,
        frenchHorn,
        trumpet,
        trombone,
        bassTrombone,
        euphonium,
        tuba,
        timpani
    };

    constexpr Instrument(Value value)
        : value_(value)
    {
    }
    [[nodiscard]] static std::optional<Instrument> fromRawValue(qint64 rawValue);

    // 32 entries: raw values 0 to 10, then bagpipes, then 11 to 30, so bagpipes stands twice.
    [[nodiscard]] static const std::vector<Instrument>& listed();
    // `listed` without `other`: the rows the onboarding offers.
    [[nodiscard]] static const std::vector<Instrument>& selectable();

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr int rawValue() const { return value_; }
    [[nodiscard]] QString displayName() const;

    friend constexpr bool operator==(Instrument, Instrument) = default;

private:
    Value value_;
};
