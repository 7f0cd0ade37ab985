#include "VelkUserDefaults.h"

#include "AppPaths.h"

#include <QFileInfo>

namespace {

const QString displayModeKey = QStringLiteral("displayMode");
const QString keyboardNoteNamesOnKey = QStringLiteral("keyboardNoteNamesOn");
const QString soundKey = QStringLiteral("sound");
const QString notificationDateKey = QStringLiteral("notificationDate");
const QString themeIndexKey = QStringLiteral("themeIndex");
const QString transpositionKey = QStringLiteral("transposition");
const QString lastCloudKitSyncDateKey = QStringLiteral("lastCloudKitSyncDate");
const QString selectedQuestionsPrefix = QStringLiteral("selectedQuestions_");
const QString selectedOctavesPrefix = QStringLiteral("selectedOctaves_");
const QString referenceRootPrefix = QStringLiteral("referenceRoot_");
const QString timeToAnswerPrefix = QStringLiteral("timeToAnswer_");
const QString scaleKey = QStringLiteral("scaleForSolvanePractice");
const QString instrumentKey = QStringLiteral("instrument");

}

VelkUserDefaults::VelkUserDefaults(UserDefaults& store)
    : defaults(store)
{
}

DisplayMode VelkUserDefaults::displayMode() const
{
    const QVariant stored = defaults.object(displayModeKey);
    if (!UserDefaults::isInteger(stored))
        return DisplayMode::flats;
    return DisplayMode::fromRawValue(stored.toLongLong()).value_or(DisplayMode::flats);
}

bool VelkUserDefaults::keyboardNoteNamesOn() const
{
    if (!defaults.contains(keyboardNoteNamesOnKey))
        return true;
    return defaults.boolean(keyboardNoteNamesOnKey);
}

Sound VelkUserDefaults::sound() const
{
    if (!defaults.contains(soundKey))
        return Sound::piano;
    return Sound::fromRawValue(defaults.integer(soundKey)).value_or(Sound::piano);
}

std::optional<QDateTime> VelkUserDefaults::date(const QString& key) const
{
    if (!defaults.contains(key))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qRound64(defaults.doubleValue(key) * 1000.0), Qt::UTC);
}

void VelkUserDefaults::setDate(const QString& key, const std::optional<QDateTime>& date)
{
    if (date)
        defaults.set(key, static_cast<double>(date->toMSecsSinceEpoch()) / 1000.0);
    else
        defaults.remove(key);
}

std::optional<QDateTime> VelkUserDefaults::notificationDate() const
{
    return date(notificationDateKey);
}

void VelkUserDefaults::setNotificationDate(const std::optional<QDateTime>& value)
{
    setDate(notificationDateKey, value);
}

int VelkUserDefaults::themeIndex() const
{
    if (!defaults.contains(themeIndexKey))
        return 0;
    return static_cast<int>(defaults.integer(themeIndexKey));
}

Note VelkUserDefaults::transposition() const
{
    if (!defaults.contains(transpositionKey))
        return Note::c;
    return Note::fromRawValue(defaults.integer(transpositionKey)).value_or(Note::c);
}

std::optional<QDateTime> VelkUserDefaults::lastCloudKitSyncDate() const
{
    return date(lastCloudKitSyncDateKey);
}

void VelkUserDefaults::setLastCloudKitSyncDate(const std::optional<QDateTime>& value)
{
    setDate(lastCloudKitSyncDateKey, value);
}

QDateTime VelkUserDefaults::installDate() const
{
    const QFileInfo folder(AppPaths::dataDirectory());
    if (!folder.exists())
        return QDateTime::currentDateTimeUtc();
    // Not every file system records a birth time; the oldest time it does record stands in.
    QDateTime created = folder.birthTime();
    if (!created.isValid())
        created = std::min(folder.metadataChangeTime(), folder.lastModified());
    return created.isValid() ? created : QDateTime::currentDateTimeUtc();
}

QString VelkUserDefaults::key(const QString& prefix, TrainingMode mode)
{
    return prefix + mode.printedName();
}

QList<int> VelkUserDefaults::intArray(const QVariant& value)
{
    QList<int> result;
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return result;
    for (const QVariant& element : value.toList()) {
        if (UserDefaults::isInteger(element))
            result << static_cast<int>(element.toLongLong());
    }
    return result;
}

void VelkUserDefaults::setIntArray(const QList<int>& values, const QString& keyPrefix, TrainingMode mode)
{
    QVariantList list;
    for (int value : values)
        list << value;
    defaults.set(key(keyPrefix, mode), list);
}

QList<int> VelkUserDefaults::selectedQuestions(TrainingMode mode) const
{
    const QString storedKey = key(selectedQuestionsPrefix, mode);
    if (!defaults.contains(storedKey)) {
        switch (mode.value()) {
        case TrainingMode::solvane:
            return {};
        case TrainingMode::intervals:
            return { 1, 3, 4, 6 };
        case TrainingMode::chords:
            return { 0, 1, 2, 3 };
        }
    }
    return intArray(defaults.object(storedKey));
}

void VelkUserDefaults::setSelectedQuestions(const QList<int>& questions, TrainingMode mode)
{
    setIntArray(questions, selectedQuestionsPrefix, mode);
}

QList<int> VelkUserDefaults::selectedOctaves(TrainingMode mode) const
{
    const QString storedKey = key(selectedOctavesPrefix, mode);
    if (!defaults.contains(storedKey))
        return { 4 };
    return intArray(defaults.object(storedKey));
}

void VelkUserDefaults::setSelectedOctaves(const QList<int>& octaves, TrainingMode mode)
{
    setIntArray(octaves, selectedOctavesPrefix, mode);
}

Note VelkUserDefaults::referenceRoot(TrainingMode mode) const
{
    const QString name = defaults.string(key(referenceRootPrefix, mode));
    if (name.isNull())
        return Note::none;
    return Note::named(name).value_or(Note::none);
}

void VelkUserDefaults::setReferenceRoot(Note root, TrainingMode mode)
{
    defaults.set(key(referenceRootPrefix, mode), root.name(displayMode()));
}

double VelkUserDefaults::timeToAnswer(TrainingMode mode) const
{
    const QString storedKey = key(timeToAnswerPrefix, mode);
    if (!defaults.contains(storedKey))
        return 15.0;
    return defaults.doubleValue(storedKey);
}

Scale VelkUserDefaults::scaleForSolvanePractice() const
{
    if (!defaults.contains(scaleKey))
        return Scale::major;
    return Scale::fromRawValue(defaults.integer(scaleKey)).value_or(Scale::major);
}

std::optional<Instrument> VelkUserDefaults::instrument() const
{
    if (!defaults.contains(instrumentKey))
        return std::nullopt;
    return Instrument::fromRawValue(defaults.integer(instrumentKey));
}
