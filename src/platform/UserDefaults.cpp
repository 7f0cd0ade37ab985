/*
 * Keeps a map of settings mirrored in one JSON file, each value stored as a [kind, value] pair by
 * encode and read back by decode. set and remove take the recursive mutex; change then reloads the
 * file if its stamp differs from the one last read or written, applies the key, records it in
 * unsaved_ and writes the whole map. load lays unsaved_ over what it reads, so a change whose
 * write failed survives reloads until a write succeeds. load, change, write and stampOfFile take
 * no lock and rely on the one held by open, set or remove.
 */
#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/Bundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Each value is written as [kind, value], so that reading it back gives the same kind.
QJsonValue encode(const QVariant& value)
{
    // Checked before the switch so every integer type, of any width or sign, shares one tag; the
    // number goes as text, e.g. 42 becomes ["int", "42"], and decode reads it back with
    // toLongLong.
    if (UserDefaults::isInteger(value))
        return QJsonArray { QStringLiteral("int"), QString::number(value.toLongLong()) };
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonArray { QStringLiteral("bool"), value.toBool() };
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonArray { QStringLiteral("double"), value.toDouble() };
    case QMetaType::QString:
        return QJsonArray { QStringLiteral("string"), value.toString() };
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant& item : value.toList())
            items.append(encode(item));
        return QJsonArray { QStringLiteral("list"), items };
    }
    default:
        // Any other type is stored as its text form and reads back as a string.
        return QJsonArray { QStringLiteral("string"), value.toString() };
    }
}

QVariant decode(const QJsonValue& json)
{
    const QJsonArray pair = json.toArray();
    // Anything but a two-item array, an unknown tag or a value of the wrong JSON kind decodes to
    // an invalid QVariant; the entry keeps its stored JSON, so it reads as absent yet is written
    // back unchanged.
    if (pair.size() != 2)
        return {};
    const QString kind = pair.at(0).toString();
    const QJsonValue value = pair.at(1);
    if (kind == QLatin1String("bool") && value.isBool())
        return value.toBool();
    if (kind == QLatin1String("int")) {
        bool ok = false;
        const qlonglong number = value.toString().toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (kind == QLatin1String("double") && value.isDouble())
        return value.toDouble();
    if (kind == QLatin1String("string") && value.isString())
        return value.toString();
    if (kind == QLatin1String("list") && value.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : value.toArray()) {
            // Items that cannot be decoded are left out of the list the program sees, while the
            // stored JSON still holds them.
            QVariant decoded = decode(item);
            if (decoded.isValid())
                items.append(decoded);
        }
        return items;
    }
    return {};
}

QString standardFilePath() { return AppPaths::configDirectory() + QStringLiteral("/settings.json"); }

}

UserDefaults& UserDefaults::standard()
{
    // Created on the first call and never deleted, so it stays usable until the process ends; C++
    // runs this initialisation only once even when threads race.
    static UserDefaults* defaults = new UserDefaults(standardFilePath());
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) { open(filePath); }

UserDefaults::~UserDefaults() = default;

void UserDefaults::open(const QString& filePath)
{
    std::lock_guard lock(mutex_);
    // Every piece of state is reset, warnings included, and the folder is created so that a later
    // write can place the file in it.
    filePath_ = filePath;
    entries_.clear();
    unsaved_.clear();
    stamp_.reset();
    unreadable_ = false;
    warnedDamaged_ = warnedUnreadable_ = warnedUnwritable_ = false;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    load();
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    return filePath_;
}

void UserDefaults::warnOnce(bool& warned, const QString& message)
{
    if (warned)
        return;
    warned = true;
    // Settings lost to a damaged file are worth a box, not only a line on a console nobody reads.
    noticeToUser(message);
}

std::optional<UserDefaults::Stamp> UserDefaults::stampOfFile() const
{
    struct stat status { };
    // A file replaced by rename gets a new inode, so the stamp differs even when size and time
    // match. modifiedNs joins seconds and nanoseconds, e.g. 5 s and 250 ns give 5000000250. A
    // missing file gives nullopt.
    if (::stat(QFile::encodeName(filePath_).constData(), &status) != 0)
        return std::nullopt;
    return Stamp { static_cast<qint64>(status.st_dev), static_cast<qint64>(status.st_ino),
        static_cast<qint64>(status.st_size),
        static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
}

bool UserDefaults::load()
{
    const std::optional<Stamp> stamp = stampOfFile();
    std::map<QString, Entry> entries;
    if (stamp) {
        QFile file(filePath_);
        if (!file.open(QIODevice::ReadOnly)) {
            // Never written over: what it holds may be all the user's settings.
            unreadable_ = true;
            warnOnce(warnedUnreadable_,
                QStringLiteral("the settings file %1 cannot be read (%2); velk starts from the default settings and "
                               "leaves the file as it is")
                    .arg(QDir::toNativeSeparators(filePath_), file.errorString()));
            return false;
        }
        const QByteArray content = file.readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        // A blank file counts as an empty store; only text that fails to parse, or is not a JSON
        // object, is set aside.
        if (!content.trimmed().isEmpty() && (error.error != QJsonParseError::NoError || !document.isObject())) {
            // Set aside, not replaced: the user (or a newer velk) may still get something out of it.
            const QString aside = filePath_ + QStringLiteral(".damaged-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            // If the rename fails the file stays in place, and unreadable_ makes each later change
            // try load again instead of writing over it.
            if (!QFile::rename(filePath_, aside)) {
                unreadable_ = true;
                warnOnce(warnedDamaged_,
                    QStringLiteral("the settings file %1 is damaged and cannot be set aside; velk starts from the "
                                   "default settings and leaves the file as it is")
                        .arg(QDir::toNativeSeparators(filePath_)));
                return false;
            }
            warnOnce(warnedDamaged_,
                QStringLiteral("the settings file %1 is damaged (%2); it was kept as %3 and velk starts from the "
                               "default settings")
                    .arg(QDir::toNativeSeparators(filePath_),
                        error.error != QJsonParseError::NoError ? error.errorString()
                                                                : QStringLiteral("not a JSON object"),
                        QDir::toNativeSeparators(aside)));
            // What this store last read or wrote stays its view, and is written anew with the next change.
            stamp_.reset();
            // With the file renamed away, stampOfFile also gives nullopt, matching the cleared
            // stamp_, so the next change skips reloading and writes entries_ as a new file;
            // entries_ itself is left as it was.
            unreadable_ = false;
            return true;
        }
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.emplace(it.key(), Entry { it.value(), decode(it.value()) });
    }
    // Changes that could not be written yet stay the program's view of their keys.
    for (const auto& [key, change] : unsaved_) {
        // A nullopt change is a removal not yet written, so it hides the key the file still holds.
        if (change)
            entries[key] = *change;
        else
            entries.erase(key);
    }
    entries_ = std::move(entries);
    stamp_ = stamp;
    unreadable_ = false;
    return true;
}

void UserDefaults::change(const QString& key, const std::optional<Entry>& entry)
{
    // Another writer may have replaced the file since it was read: take its version first, so
    // that this write does not undo what it stored.
    if (unreadable_ || stampOfFile() != stamp_)
        load();
    if (entry)
        entries_[key] = *entry;
    else
        entries_.erase(key);
    unsaved_[key] = entry;
    // While the file cannot be read the change lives only in memory and in unsaved_; the first
    // later change that finds the file readable writes it too.
    if (unreadable_)
        return;
    write();
}

void UserDefaults::write()
{
    QJsonObject object;
    for (const auto& [key, entry] : entries_)
        object.insert(key, entry.stored);
    QSaveFile file(filePath_);
    const QByteArray content = QJsonDocument(object).toJson();
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failure at
    // any step leaves the old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        warnOnce(warnedUnwritable_,
            QStringLiteral("the settings cannot be saved to %1 (%2); changes are kept while velk runs and saved with "
                           "the next change that can be written")
                .arg(QDir::toNativeSeparators(filePath_), file.errorString()));
        return;
    }
    // Done only after a successful commit: a failed write stays pending, and the new stamp keeps
    // this store's own write from looking like another writer's.
    unsaved_.clear();
    stamp_ = stampOfFile();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    // A key whose entry could not be decoded counts as absent.
    return found != entries_.end() && found->second.value.isValid();
}

QVariant UserDefaults::object(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    return found == entries_.end() ? QVariant() : found->second.value;
}

qint64 UserDefaults::integer(const QString& key) const
{
    bool ok = false;
    const qint64 value = object(key).toLongLong(&ok);
    return ok ? value : 0;
}

double UserDefaults::doubleValue(const QString& key) const
{
    bool ok = false;
    const double value = object(key).toDouble(&ok);
    return ok ? value : 0.0;
}

bool UserDefaults::boolean(const QString& key) const
{
    const QVariant value = object(key);
    // A string reads true only when it is exactly "true" or "1"; other kinds use QVariant::toBool,
    // so an integer 2 reads true.
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("true") || value.toString() == QLatin1String("1");
    return value.toBool();
}

QString UserDefaults::string(const QString& key) const
{
    const QVariant value = object(key);
    // Only a string converts: an integer 5 reads as an empty text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariantList UserDefaults::array(const QString& key) const
{
    const QVariant value = object(key);
    return isList(value) ? value.toList() : QVariantList();
}

bool UserDefaults::isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool UserDefaults::isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    {
        std::lock_guard lock(mutex_);
        // Encoding then decoding makes the value readers see match what the file gives back: a
        // float reads as a double, a QStringList as a QVariantList.
        const QJsonValue stored = encode(value);
        change(key, Entry { stored, decode(stored) });
    }
    // Emitted after the lock is released, and emitted even when the write failed.
    emit valueChanged(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        change(key, std::nullopt);
    }
    emit valueChanged(key);
}
