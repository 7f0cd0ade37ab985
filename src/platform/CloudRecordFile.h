#pragma once

#include "platform/CloudDatabase.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The file form of one cloud record in a folder store: a small JSON document with the record
// type, the creation date and the typed fields. The record name is the file's name and is
// never read from the contents.
namespace CloudRecordFile {

inline constexpr qsizetype maximumSize = 1 << 20;

[[nodiscard]] QByteArray encode(const CloudRecord& record);

// The record that `contents` holds, named `recordName`; nothing when the contents are not a
// complete record file (half written, foreign, damaged or too large).
[[nodiscard]] std::optional<CloudRecord> decode(const QByteArray& contents, const QString& recordName);

// Whether `name` may serve as a record name and so as a file name: 1 to 64 characters of
// ASCII letters, digits, "-" and "_".
[[nodiscard]] bool isValidRecordName(const QString& name);

}
