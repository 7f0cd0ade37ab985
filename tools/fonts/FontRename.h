#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A copy of a TrueType or OpenType font whose naming table calls it `family` (family, full and
// PostScript names), so that a font database lists it under that family and no other; nothing
// when the data is not such a font.
[[nodiscard]] std::optional<QByteArray> fontRenamed(const QByteArray& font, const QString& family);
