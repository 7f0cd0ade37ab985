#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each value is written as [kind, value], so that reading it back gives the same kind.
QJsonValue encode(const QVariant& value)
{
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
        return QJsonArray { QStringLiteral("string"), value.toString() };
    }
}

QVariant decode(const QJsonValue& json)
{
    const QJsonArray pair = json.toArray();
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
            QVariant decoded = decode(item);
            if (decoded.isValid())
                items.append(decoded);
        }
        return items;
    }
    return {};
}

bool readTyped(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray content = device.readAll();
    if (content.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QVariant value = decode(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), encode(it.value()));
    return device.write(QJsonDocument(object).toJson()) >= 0;
}

QSettings::Format typedFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readTyped, writeTyped, Qt::CaseSensitive);
    return format;
}

QString standardFilePath() { return AppPaths::configDirectory() + QStringLiteral("/settings.json"); }

}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = new UserDefaults(standardFilePath());
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) { open(filePath); }

UserDefaults::~UserDefaults() = default;

void UserDefaults::open(const QString& filePath)
{
    std::lock_guard lock(mutex_);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, typedFormat());
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return settings_->contains(key);
}

QVariant UserDefaults::object(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return settings_->value(key);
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
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("true") || value.toString() == QLatin1String("1");
    return value.toBool();
}

QString UserDefaults::string(const QString& key) const
{
    const QVariant value = object(key);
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
        settings_->setValue(key, value);
        settings_->sync();
    }
    emit valueChanged(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        settings_->remove(key);
        settings_->sync();
    }
    emit valueChanged(key);
}
