/*
 * Gives each training mode its fixed texts, colour, image paths and answer list. `printedName`
 * feeds both per-mode keys and image names, so renaming a case changes both. The answer list is
 * built from the note, interval or chord tables, in their order.
 */
#include "model/TrainingMode.h"

#include "platform/Bundle.h"
#include "model/Chord.h"
#include "model/Interval.h"
#include "platform/Localization.h"
#include "model/Note.h"
#include "model/VelkUserDefaults.h"

#include <QHash>

std::optional<TrainingMode> TrainingMode::fromRawValue(qint64 rawValue)
{
    // Only raw values 0 to 2 map to a mode; any other number gives no mode.
    if (rawValue < solvane || rawValue > chords)
        return std::nullopt;
    return TrainingMode(static_cast<Value>(rawValue));
}

const std::array<TrainingMode, 3>& TrainingMode::all()
{
    static constexpr std::array<TrainingMode, 3> modes { solvane, intervals, chords };
    return modes;
}

QString TrainingMode::printedName() const
{
    switch (value_) {
    case solvane:
        // These strings are not localized, because they end up in keys and file names.
        return QStringLiteral("solvane");
    case intervals:
        return QStringLiteral("intervals");
    case chords:
        return QStringLiteral("chords");
    }
    return {};
}

QString TrainingMode::title() const
{
    switch (value_) {
    case solvane:
        return localized("Solvane");
    case intervals:
        return localized("Interval Recognition");
    case chords:
        return localized("Chord Recognition");
    }
    return {};
}

RgbColor TrainingMode::color() const
{
    switch (value_) {
    case solvane:
        return { 49, 75, 17 };
    case intervals:
        return { 16, 47, 92 };
    case chords:
        return { 72, 62, 15 };
    }
    return { 0, 0, 0 };
}

// For example, the prefix "learn_" with `intervals` gives "learn_intervals_bg".
QString TrainingMode::imageName(const QString& prefix) const { return prefix + assetKey() + QStringLiteral("_bg"); }

std::optional<QString> TrainingMode::image(const QString& prefix) const
{
    // There is no value when the bundle holds no such "png" file.
    return Bundle::main().path(imageName(prefix), QStringLiteral("png"));
}

QStringList TrainingMode::answerNames() const
{
    QStringList names;
    switch (value_) {
    case solvane: {
        // One read of the naming style for the whole list.
        const DisplayMode style = VelkUserDefaults().displayMode();
        for (Note note : Note::all())
            names << note.name(style);
        break;
    }
    case intervals:
        // Interval and chord answers use their codes, not their descriptions.
        for (Interval interval : Interval::all())
            names << interval.code();
        break;
    case chords:
        for (Chord chord : Chord::all())
            names << chord.code();
        break;
    }
    return names;
}

// Hashes the raw value, which matches `operator==`, so modes can key QHash tables.
size_t qHash(TrainingMode mode, size_t seed) noexcept { return ::qHash(mode.rawValue(), seed); }
