/*
 * Gives typed access to the user's settings kept in a UserDefaults store, reading every value
 * fresh on each call and writing straight through. Each getter reads the raw value, checks its
 * stored kind with the helpers below, and falls back to a per-key default when the key is absent,
 * holds another kind, or holds a number that the enum's fromRawValue does not map. Dates are
 * stored as seconds since the epoch in a double. Per-mode lists and values use keys built by key()
 * from a prefix and the mode's printed name.
 */
#include "model/VelkUserDefaults.h"

#include "platform/AppPaths.h"

#include <QFileInfo>

namespace {

// These strings are the names under which values sit in the settings file; renaming one leaves any
// value already stored under the old name unread.
const QString displayModeKey = QStringLiteral("displayMode");
const QString keyboardNoteNamesOnKey = QStringLiteral("keyboardNoteNamesOn");
const QString soundKey = QStringLiteral("sound");
const QString notificationDateKey = QStringLiteral("notificationDate");
const QString themeIndexKey = QStringLiteral("themeIndex");
const QString transpositionKey = QStringLiteral("transposition");
const QString lastCloudKitSyncDateKey = QStringLiteral("lastCloudKitSyncDate");
// The prefixes below are never used alone: key() appends the training mode's printed name, so each
// mode keeps its own value.
const QString selectedQuestionsPrefix = QStringLiteral("selectedQuestions_");
const QString selectedOctavesPrefix = QStringLiteral("selectedOctaves_");
const QString referenceRootPrefix = QStringLiteral("referenceRoot_");
const QString timeToAnswerPrefix = QStringLiteral("timeToAnswer_");
const QString scaleKey = QStringLiteral("scaleForSolvanePractice");
const QString instrumentKey = QStringLiteral("instrument");

// The stored value of a scalar key in the kind that key is written in. A value of another kind
// reads as absent, so it falls back to the key's default instead of to the 0 it fails to
// convert to (a text under "transposition" would otherwise transpose every note by a tritone).
std::optional<qint64> storedInteger(const UserDefaults& defaults, const QString& key)
{
    // Integers are the only kind accepted here, so a double or text under an enum key falls back
    // to that key's default.
    const QVariant stored = defaults.object(key);
    if (!UserDefaults::isInteger(stored))
        return std::nullopt;
    return stored.toLongLong();
}

// Integers are accepted as well as doubles, so a date or time written as a whole number still
// reads.
std::optional<double> storedDouble(const UserDefaults& defaults, const QString& key)
{
    const QVariant stored = defaults.object(key);
    if (stored.typeId() != QMetaType::Double && !UserDefaults::isInteger(stored))
        return std::nullopt;
    return stored.toDouble();
}

// Integers are accepted as booleans: 0 reads as false and any other integer as true.
std::optional<bool> storedBoolean(const UserDefaults& defaults, const QString& key)
{
    const QVariant stored = defaults.object(key);
    if (stored.typeId() != QMetaType::Bool && !UserDefaults::isInteger(stored))
        return std::nullopt;
    return stored.toBool();
}

}

VelkUserDefaults::VelkUserDefaults(UserDefaults& store)
    : defaults(store)
{
}

// Two fallbacks lead to flats: an absent or non-integer value, and an integer that fromRawValue
// does not map.
DisplayMode VelkUserDefaults::displayMode() const
{
    const auto stored = storedInteger(defaults, displayModeKey);
    if (!stored)
        return DisplayMode::flats;
    return DisplayMode::fromRawValue(*stored).value_or(DisplayMode::flats);
}

bool VelkUserDefaults::keyboardNoteNamesOn() const
{
    return storedBoolean(defaults, keyboardNoteNamesOnKey).value_or(true);
}

Sound VelkUserDefaults::sound() const
{
    const auto stored = storedInteger(defaults, soundKey);
    if (!stored)
        return Sound::piano;
    return Sound::fromRawValue(*stored).value_or(Sound::piano);
}

// The stored seconds are turned into whole milliseconds by rounding, e.g. 1234.567 becomes 1234567
// ms, and the result is always in UTC.
std::optional<QDateTime> VelkUserDefaults::date(const QString& key) const
{
    const auto seconds = storedDouble(defaults, key);
    if (!seconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qRound64(*seconds * 1000.0), Qt::UTC);
}

// Milliseconds are divided by 1000, so 1234567 ms is stored as 1234.567 and date() restores
// 1234567 by multiplying and rounding. An empty optional removes the key, so the next read gives
// nothing rather than a stale date.
void VelkUserDefaults::setDate(const QString& key, const std::optional<QDateTime>& date)
{
    if (date)
        defaults.set(key, static_cast<double>(date->toMSecsSinceEpoch()) / 1000.0);
    else
        defaults.remove(key);
}

std::optional<QDateTime> VelkUserDefaults::notificationDate() const { return date(notificationDateKey); }

void VelkUserDefaults::setNotificationDate(const std::optional<QDateTime>& value)
{
    setDate(notificationDateKey, value);
}

int VelkUserDefaults::themeIndex() const
{
    // Read the same everywhere (background, tab tint, switch tint, the picker's check mark), so a
    // hand-edited number without a picture cannot leave the screens disagreeing.
    const qint64 stored = storedInteger(defaults, themeIndexKey).value_or(0);
    // With themeCount 12, a stored 11 is kept, while 12 or -1 both read as theme 0.
    return stored >= 0 && stored < themeCount ? static_cast<int>(stored) : 0;
}

// No stored number, or one that names no note, reads as C, i.e. no transposition.
Note VelkUserDefaults::transposition() const
{
    const auto stored = storedInteger(defaults, transpositionKey);
    if (!stored)
        return Note::c;
    return Note::fromRawValue(*stored).value_or(Note::c);
}

std::optional<QDateTime> VelkUserDefaults::lastCloudKitSyncDate() const { return date(lastCloudKitSyncDateKey); }

void VelkUserDefaults::setLastCloudKitSyncDate(const std::optional<QDateTime>& value)
{
    setDate(lastCloudKitSyncDateKey, value);
}

// The install date is taken from the data folder's file times rather than from a stored setting.
QDateTime VelkUserDefaults::installDate() const
{
    const QFileInfo folder(AppPaths::dataDirectory());
    // With no data folder the current time is returned, which differs on every call.
    if (!folder.exists())
        return QDateTime::currentDateTimeUtc();
    // Not every file system records a birth time; the oldest time it does record stands in.
    QDateTime created = folder.birthTime();
    if (!created.isValid())
        created = std::min(folder.metadataChangeTime(), folder.lastModified());
    return created.isValid() ? created : QDateTime::currentDateTimeUtc();
}

QString VelkUserDefaults::key(const QString& prefix, TrainingMode mode) { return prefix + mode.printedName(); }

// Example: a stored list [1, "x", 3] gives [1, 3]; a stored number or text gives [].
QList<int> VelkUserDefaults::intArray(const QVariant& value)
{
    QList<int> result;
    if (!UserDefaults::isList(value))
        return result;
    for (const QVariant& element : value.toList()) {
        if (UserDefaults::isInteger(element))
            result << static_cast<int>(element.toLongLong());
    }
    return result;
}

void VelkUserDefaults::setIntArray(const QList<int>& values, const QString& keyPrefix, TrainingMode mode)
{
    // Each int goes in as its own QVariant element, the shape intArray() reads back.
    QVariantList list;
    for (int value : values)
        list << value;
    defaults.set(key(keyPrefix, mode), list);
}

// An empty stored list is still a list, so it reads as empty rather than as the mode's defaults.
QList<int> VelkUserDefaults::selectedQuestions(TrainingMode mode) const
{
    // A list key holding anything but a list reads as absent, like the scalar keys.
    const QVariant stored = defaults.object(key(selectedQuestionsPrefix, mode));
    if (!UserDefaults::isList(stored)) {
        // A mode value not listed here leaves the switch and reaches intArray(), which gives an
        // empty list for a value that is no list.
        switch (mode.value()) {
        case TrainingMode::solvane:
            return {};
        case TrainingMode::intervals:
            return { 1, 3, 4, 6 };
        case TrainingMode::chords:
            return { 0, 1, 2, 3 };
        }
    }
    return intArray(stored);
}

void VelkUserDefaults::setSelectedQuestions(const QList<int>& questions, TrainingMode mode)
{
    setIntArray(questions, selectedQuestionsPrefix, mode);
}

QList<int> VelkUserDefaults::selectedOctaves(TrainingMode mode) const
{
    // A value that is no list reads as the single octave 4; an empty stored list stays empty.
    const QVariant stored = defaults.object(key(selectedOctavesPrefix, mode));
    if (!UserDefaults::isList(stored))
        return { 4 };
    return intArray(stored);
}

void VelkUserDefaults::setSelectedOctaves(const QList<int>& octaves, TrainingMode mode)
{
    setIntArray(octaves, selectedOctavesPrefix, mode);
}

Note VelkUserDefaults::referenceRoot(TrainingMode mode) const
{
    // The root is stored as a note name in text; a null string means no text value is stored.
    const QString name = defaults.string(key(referenceRootPrefix, mode));
    if (name.isNull())
        return Note::none;
    // A name that Note::named does not recognise reads as Note::none, as an absent one does.
    return Note::named(name).value_or(Note::none);
}

void VelkUserDefaults::setReferenceRoot(Note root, TrainingMode mode)
{
    // The name is written in the display mode current at the time of writing, so the stored
    // spelling follows that setting.
    defaults.set(key(referenceRootPrefix, mode), root.name(displayMode()));
}

double VelkUserDefaults::timeToAnswer(TrainingMode mode) const
{
    // Without a usable stored number the time to answer is 15 seconds; integers are accepted too.
    return storedDouble(defaults, key(timeToAnswerPrefix, mode)).value_or(15.0);
}

// An absent value or an unmapped number reads as the major scale.
Scale VelkUserDefaults::scaleForSolvanePractice() const
{
    const auto stored = storedInteger(defaults, scaleKey);
    if (!stored)
        return Scale::major;
    return Scale::fromRawValue(*stored).value_or(Scale::major);
}

// Unlike the other enum settings there is no default: an absent key and an unmapped number both
// read as no instrument.
std::optional<Instrument> VelkUserDefaults::instrument() const
{
    const auto stored = storedInteger(defaults, instrumentKey);
    if (!stored)
        return std::nullopt;
    return Instrument::fromRawValue(*stored);
}
