#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Registers the bundle's font files under the family names the interface asks for:
// "SFCompactText-Medium", "SFCompactText-Semibold" and "Meiryo-Bold". A missing or unreadable
// font file is an installation error. Runs once; later calls do nothing.
void registerBundleFonts();

// A copy of a TrueType or OpenType font whose naming table calls it `family` (family, full and
// PostScript names), so that a font database lists it under that family and no other; nothing
// when the data is not such a font.
[[nodiscard]] std::optional<QByteArray> fontRenamed(const QByteArray& font, const QString& family);
