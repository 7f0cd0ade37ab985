/*
 * Maps the 31 instrument values to localized display names through a table indexed by raw value,
 * and builds the static list orders the profile and onboarding use. listed inserts bagpipes after
 * piano as well as at its own place, and selectable is that list without its first entry, other.
 */
#include "model/Instrument.h"

#include "platform/Localization.h"

#include <array>

namespace {

// The instrument names the display names are made from; `other` and `voice` have none.
constexpr std::array<const char*, 31> names {
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("velk", "Guitar player"),
    QT_TRANSLATE_NOOP("velk", "Banjo player"),
    QT_TRANSLATE_NOOP("velk", "Ukelele player"),
    QT_TRANSLATE_NOOP("velk", "Mandolin player"),
    QT_TRANSLATE_NOOP("velk", "Violin player"),
    QT_TRANSLATE_NOOP("velk", "Viola player"),
    QT_TRANSLATE_NOOP("velk", "Cello player"),
    QT_TRANSLATE_NOOP("velk", "String Bass player"),
    QT_TRANSLATE_NOOP("velk", "Piano player"),
    QT_TRANSLATE_NOOP("velk", "Piccolo player"),
    QT_TRANSLATE_NOOP("velk", "Flute player"),
    QT_TRANSLATE_NOOP("velk", "Oboe player"),
    QT_TRANSLATE_NOOP("velk", "English Horn player"),
    QT_TRANSLATE_NOOP("velk", "Bassoon player"),
    QT_TRANSLATE_NOOP("velk", "Bagpipes player"),
    QT_TRANSLATE_NOOP("velk", "E♭ Clarinet player"),
    QT_TRANSLATE_NOOP("velk", "B♭ Clarinet player"),
    QT_TRANSLATE_NOOP("velk", "Bass Clarinet player"),
    QT_TRANSLATE_NOOP("velk", "Soprano Sax player"),
    QT_TRANSLATE_NOOP("velk", "Alto Sax player"),
    QT_TRANSLATE_NOOP("velk", "Tenor Sax player"),
    QT_TRANSLATE_NOOP("velk", "Baritone Sax player"),
    QT_TRANSLATE_NOOP("velk", "French Horn player"),
    QT_TRANSLATE_NOOP("velk", "Trumpet player"),
    QT_TRANSLATE_NOOP("velk", "Trombone player"),
    QT_TRANSLATE_NOOP("velk", "Bass Trombone player"),
    QT_TRANSLATE_NOOP("velk", "Euphonium player"),
    QT_TRANSLATE_NOOP("velk", "Tuba player"),
    QT_TRANSLATE_NOOP("velk", "Timpani player"),
};

}

std::optional<Instrument> Instrument::fromRawValue(qint64 rawValue)
{
    // Accepts 0 to 30; any other stored value gives no instrument.
    if (rawValue < other || rawValue > timpani)
        return std::nullopt;
    return Instrument(static_cast<Value>(rawValue));
}

const std::vector<Instrument>& Instrument::listed()
{
    static const std::vector<Instrument> instruments = [] {
        std::vector<Instrument> list;
        // Raw values 0 to 10 (other to piano), then bagpipes (16), then 11 to 30, which include
        // bagpipes again: 11 + 1 + 20 = 32 entries.
        for (int raw = other; raw <= piano; ++raw)
            list.emplace_back(static_cast<Value>(raw));
        list.emplace_back(bagpipes);
        for (int raw = piccolo; raw <= timpani; ++raw)
            list.emplace_back(static_cast<Value>(raw));
        return list;
    }();
    return instruments;
}

const std::vector<Instrument>& Instrument::selectable()
{
    // Built once from listed, so it starts at voice and keeps both bagpipes entries.
    static const std::vector<Instrument> instruments(listed().begin() + 1, listed().end());
    return instruments;
}

QString Instrument::displayName() const
{
    // voice and other are handled before the table, whose entries for them are null; other shows
    // as an empty string.
    if (value_ == voice)
        return localized("Singer");
    if (value_ == other)
        return {};
    return localized(names[value_]);
}
