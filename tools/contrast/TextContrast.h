#pragma once

#include <QColor>
#include <QRect>

class QImage;

// The contrast of the text drawn in `colour` inside `rect` of `image` against its actual
// background: the pixels two to three pixels around its letters, which is what the eye compares
// the letters with, shadows and blur included. The letters are the pixels nearest to the text's
// colour; their mean is the colour compared (a text drawn partly transparent comes out lighter or
// darker than its colour). The worst fifth of the surrounding pixels counts, not the single worst:
// an icon or a line may touch a letter. Negative when no pixel comes near the text's colour.
[[nodiscard]] double textContrast(const QImage& image, const QRect& rect, const QColor& colour);

// The same for a text whose letters are known: `letters` covers `rect` (its top left at the
// rectangle's): the letters drawn as the text draws them, on transparent (or white on black). For texts of several
// colours or sizes and for texts drawn partly transparent, whose pixels need not come near any one colour.
[[nodiscard]] double textContrast(const QImage& image, const QRect& rect, const QImage& letters);

// The contrast a text of `pixels` size needs: 4.5:1 under 18 px, 3:1 from there.
[[nodiscard]] constexpr double contrastGoal(int pixels) { return pixels < 18 ? 4.5 : 3.0; }
