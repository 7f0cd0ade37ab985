/*
 * Converts a CloudRecord to and from a tagged JSON file. encode writes a format marker, the record
 * type, an optional creation date and each field as a one-key object naming its kind. decode
 * accepts only that shape and returns nothing rather than a partial record when anything is off.
 * Integers and dates travel as decimal texts, and non-finite doubles as words. The record name
 * comes from the caller and is checked by isValidRecordName, never read from the contents.
 */
#include "platform/CloudRecordFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace CloudRecordFile {

namespace {

    const QString formatKey = QStringLiteral("format");
    const QString formatName = QStringLiteral("velk cloud record 1");
    const QString recordTypeKey = QStringLiteral("recordType");
    const QString creationDateKey = QStringLiteral("creationDate");
    const QString fieldsKey = QStringLiteral("fields");
    const QString integerKind = QStringLiteral("integer");
    const QString doubleKind = QStringLiteral("double");
    const QString stringKind = QStringLiteral("string");

    // Integers travel as decimal texts, because a JSON number keeps only 53 bits.
    std::optional<qint64> decimal(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        const QString text = value.toString();
        // No longer text can be a 64-bit integer: the smallest, "-9223372036854775808", is exactly
        // 20 characters.
        if (text.isEmpty() || text.size() > 20)
            return std::nullopt;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // Only ASCII digits and one leading minus pass, so text such as "+5" or " 5" is
            // refused before conversion.
            if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-')))
                return std::nullopt;
        }
        bool ok = false;
        // Conversion still fails for texts that passed the loop but exceed the qint64 range, e.g.
        // "99999999999999999999", and for a lone "-".
        const qint64 number = text.toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }

    // JSON has no NaN or infinity; those are written as texts.
    QJsonValue encodeDouble(double value)
    {
        if (std::isnan(value))
            return QStringLiteral("nan");
        if (std::isinf(value))
            return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        return value;
    }

    std::optional<double> decodeDouble(const QJsonValue& value)
    {
        if (value.isDouble())
            return value.toDouble();
        // The comparison matches only a string of exactly this text; other strings and non-numbers
        // fall through to nothing.
        if (value == QJsonValue(QStringLiteral("nan")))
            return std::nan("");
        if (value == QJsonValue(QStringLiteral("inf")))
            return INFINITY;
        if (value == QJsonValue(QStringLiteral("-inf")))
            return -INFINITY;
        return std::nullopt;
    }

    std::optional<CloudValue> decodeValue(const QJsonValue& json)
    {
        if (!json.isObject())
            return std::nullopt;
        const QJsonObject object = json.toObject();
        // The object's single key names the kind, so an empty object or one carrying two kinds is
        // refused.
        if (object.size() != 1)
            return std::nullopt;
        const QString kind = object.begin().key();
        const QJsonValue value = object.begin().value();
        if (kind == integerKind) {
            if (const auto number = decimal(value))
                return CloudValue(*number);
        } else if (kind == doubleKind) {
            if (const auto number = decodeDouble(value))
                return CloudValue(*number);
        } else if (kind == stringKind && value.isString()) {
            return CloudValue(value.toString());
        }
        // An unknown kind, or a known kind with a value of the wrong shape such as {"string": 5},
        // is refused.
        return std::nullopt;
    }

}

QByteArray encode(const CloudRecord& record)
{
    QJsonObject fields;
    for (const auto& [key, value] : record.fields) {
        // CloudValue has three alternatives, so whatever is neither integer nor double is a
        // QString.
        if (const auto* integer = std::get_if<qint64>(&value))
            fields.insert(key, QJsonObject { { integerKind, QString::number(*integer) } });
        else if (const auto* number = std::get_if<double>(&value))
            fields.insert(key, QJsonObject { { doubleKind, encodeDouble(*number) } });
        else
            fields.insert(key, QJsonObject { { stringKind, std::get<QString>(value) } });
    }
    QJsonObject root {
        { formatKey, formatName },
        { recordTypeKey, record.recordType },
        { fieldsKey, fields },
    };
    // An unsaved record has no date, and the key is then left out. decode reads absence as no
    // date, and a present key must hold a valid decimal.
    if (record.creationDate)
        root.insert(creationDateKey, QString::number(record.creationDate->toMSecsSinceEpoch()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<CloudRecord> decode(const QByteArray& contents, const QString& recordName)
{
    // Size and name are checked before parsing, so contents over maximumSize (1 << 20 = 1048576
    // bytes) are never parsed.
    if (!isValidRecordName(recordName) || contents.size() > maximumSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing or different format marker marks a foreign file.
    if (root.value(formatKey) != QJsonValue(formatName))
        return std::nullopt;

    CloudRecord record;
    record.recordName = recordName;
    const QJsonValue type = root.value(recordTypeKey);
    if (!type.isString() || type.toString().isEmpty())
        return std::nullopt;
    record.recordType = type.toString();

    if (root.contains(creationDateKey)) {
        const auto milliseconds = decimal(root.value(creationDateKey));
        if (!milliseconds)
            return std::nullopt;
        // The milliseconds are read as UTC, giving back the instant that encode wrote with
        // toMSecsSinceEpoch.
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
        if (!date.isValid())
            return std::nullopt;
        record.creationDate = date;
    }

    const QJsonValue fields = root.value(fieldsKey);
    if (!fields.isObject())
        return std::nullopt;
    const QJsonObject fieldObject = fields.toObject();
    for (auto it = fieldObject.begin(); it != fieldObject.end(); ++it) {
        auto value = decodeValue(it.value());
        // One bad field rejects the whole record rather than dropping only that field.
        if (!value)
            return std::nullopt;
        record.fields.emplace(it.key(), std::move(*value));
    }
    return record;
}

bool isValidRecordName(const QString& name)
{
    // The name becomes a file name, so the allowed set has no separators or dots: "a/b" and ".."
    // both fail.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'-' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

}
