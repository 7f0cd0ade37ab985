#pragma once

#include <QFont>
#include <QString>

// Registers the bundle's font files, which the build has named "SFCompactText-Medium",
// "SFCompactText-Semibold" and "Meiryo-Bold", the family names the interface asks for. A missing
// or unreadable font file, or one under another name, is an installation error. Runs once; later
// calls do nothing.
void registerBundleFonts();

// A font of one of those families at a size in pixels, the unit the screens lay out in.
[[nodiscard]] QFont pixelFont(const QString& family, int pixels);
