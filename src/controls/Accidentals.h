#pragma once

#include "ui_kit/AttributedString.h"

#include <QList>
#include <QString>

// How sharp and flat signs are drawn wherever a note name appears: in their own font, smaller
// than the letters and raised like a superscript.
namespace Accidentals {

inline constexpr QChar flatSign { 0x266D };
inline constexpr QChar sharpSign { 0x266F };
inline constexpr double signSizeRatio = 0.56;
inline constexpr double signRaiseRatio = 0.44;
inline const QString signFontFamily = QStringLiteral("Meiryo-Bold");
inline const QString textFontFamily = QStringLiteral("SFCompactText-Medium");

// Positions of every flat sign, left to right, then of every sharp sign, left to right.
[[nodiscard]] QList<qsizetype> signPositions(const QString& text);

// A font's size in points, also for a font whose size was given in pixels.
[[nodiscard]] double pointSize(const QFont& font);

// `text` in `font` and `color`, each sign in the sign font at `signSize` points raised by `raise`.
[[nodiscard]] AttributedString styled(
    const QString& text, const QFont& font, const QColor& color, double signSize, double raise);

}
