/*
 * Styles note names by finding every flat and sharp sign in a string and giving just those
 * characters their own font and baseline offset over the text's base font and colour. pointSize
 * turns a font's size into points, including fonts sized in pixels, so that callers can scale the
 * sign size from it.
 */
#include "controls/Accidentals.h"

#include <QGuiApplication>
#include <QScreen>

namespace Accidentals {

QList<qsizetype> signPositions(const QString& text)
{
    QList<qsizetype> positions;
    // Flats are searched first, then sharps, so the list is not in text order: "F♯ G♭" gives 4
    // before 1.
    for (QChar sign : { flatSign, sharpSign }) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == sign)
                positions.append(i);
        }
    }
    return positions;
}

double pointSize(const QFont& font)
{
    // Qt reports -1 here for a font sized in pixels, so only a positive value is a real point
    // size.
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Points are pixels times 72 over the screen's logical dpi, 96 when there is no screen: 16 px
    // at 96 dpi gives 12 pt.
    return font.pixelSize() * 72.0 / dpi;
}

AttributedString styled(const QString& text, const QFont& font, const QColor& color, double signSize, double raise)
{
    AttributedString result(text, font, color);
    QFont signFont(signFontFamily);
    signFont.setPointSizeF(signSize);
    // Each sign is restyled on its own one-character range, so text with no signs comes back in
    // the base font and colour only.
    for (qsizetype position : signPositions(text)) {
        result.setFont(position, 1, signFont);
        result.setBaselineOffset(position, 1, raise);
    }
    return result;
}

}
