/*
 * Paints named images procedurally. drawingFor maps a name to an ImageDrawing, a size plus a
 * painting function; it tries theme backgrounds, then mode-coloured controls, then piano keys,
 * then a fixed list, and returns nothing for any other name. Each painting function draws from (0,
 * 0) in the image's own units. Each one captures by value what it needs, so it still works after
 * the lookup returns. Shared helpers build colour mixes, rounded and key-shaped paths, stars,
 * glows and note motifs. One static table holds the twelve theme palettes, read by the themes and
 * by the 64-point icon.
 */
#include "Drawings.h"

#include "model/TrainingMode.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Compared one character at a time: a name holding either sign is drawn smaller and raised by
// drawNoteName, and is a black key to isBlackKeyName.
constexpr QChar flatSign(0x266D);
constexpr QChar sharpSign(0x266F);

// Straight interpolation of red, green, blue and alpha. t = 0 gives from and t = 1 gives to, so
// mix(white, tint, 0.07) is 93 % white. t is not clamped.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t), float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// Replaces the alpha instead of scaling it, so glow multiplies by the colour's own alpha itself.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor modeColor(TrainingMode mode)
{
    const RgbColor c = mode.color();
    return QColor(c.red, c.green, c.blue);
}

// Linear search over TrainingMode::all(): the first mode whose asset key equals the text wins, and
// nothing is returned when none does.
std::optional<TrainingMode> modeForKey(const QString& key)
{
    for (TrainingMode mode : TrainingMode::all()) {
        if (mode.assetKey() == key)
            return mode;
    }
    return std::nullopt;
}

// Same radius on both axes, in absolute units, since no size mode is passed.
QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A rectangle whose bottom corners are rounded: the face of a piano key.
QPainterPath keyShape(const QRectF& rect, double radius)
{
    // The top corners stay square. Each bottom corner is a quadratic curve whose control point is
    // the corner itself, running from radius above the corner to radius inside it.
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
    path.lineTo(rect.left() + radius, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - radius));
    path.closeSubpath();
    return path;
}

// Ten points alternate between the outer and inner radius, 36° apart. They start straight up at
// -π/2, so point 0 is (center.x, center.y - outer).
QPainterPath starPath(QPointF center, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// A filled star whose points are softened by a round-joined outline of the same colour.
void fillRoundStar(QPainter& p, const QPainterPath& star, const QBrush& brush, double rounding)
{
    // The pen is `rounding` wide and half of it lies outside the path. The star therefore grows by
    // rounding / 2 on every side, and the round join blunts its points.
    p.setPen(QPen(brush, rounding, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(brush);
    p.drawPath(star);
}

void glow(QPainter& p, QPointF center, double radius, const QColor& color)
{
    // Nine stops, at t = 0, 0.125 … 1. Each alpha is the colour's alpha times exp(-4.5 t²)(1 - t):
    // full at the centre, about 16 % at t = 0.5 and zero at the rim. The bound just above 1 lets
    // the stop at 1 be set, and min keeps it at exactly 1.
    QRadialGradient gradient(center, radius);
    // A bell-shaped fall-off, so that no glow shows an edge.
    for (double t = 0; t <= 1.0001; t += 0.125)
        gradient.setColorAt(std::min(t, 1.0), withAlpha(color, color.alphaF() * std::exp(-4.5 * t * t) * (1 - t)));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(center, radius, radius);
}

// Note heads with one stem, `count` of them stacked a third apart: one note, an interval, a chord.
void noteMotif(QPainter& p, QPointF base, double head, int count, const QColor& color)
{
    // save and restore leave the caller's pen, brush and transform as they were.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < count; ++i) {
        p.save();
        // Each head sits 0.95 head above the last, turned -22°, with radii of 0.68 and 0.48 head.
        p.translate(base.x(), base.y() - i * head * 0.95);
        p.rotate(-22);
        p.drawEllipse(QPointF(0, 0), head * 0.68, head * 0.48);
        p.restore();
    }
    const double stemX = base.x() + head * 0.6;
    // The stem stands 0.6 head right of the heads and rises 3.2 heads above the top head. One head
    // of size 10 at y 100 gives top 68 and a stem 31 tall, ending 0.1 head above the base.
    const double top = base.y() - (count - 1) * head * 0.95 - head * 3.2;
    p.drawRect(QRectF(stemX - head * 0.09, top, head * 0.18, base.y() - top - head * 0.1));
    // Two cubic curves run from the stem top down to 2.4 heads below it and back up to 1.1 heads,
    // closed into one filled shape.
    QPainterPath flag;
    flag.moveTo(stemX, top);
    flag.cubicTo(stemX + head * 0.2, top + head * 1.0, stemX + head * 1.3, top + head * 1.2, stemX + head * 0.9,
        top + head * 2.4);
    flag.cubicTo(stemX + head * 1.0, top + head * 1.6, stemX + head * 0.4, top + head * 1.3, stemX, top + head * 1.1);
    flag.closeSubpath();
    p.drawPath(flag);
    p.restore();
}

// A note name centred on a baseline point, its sharp and flat signs smaller and raised, as the
// styled controls draw them.
void drawNoteName(QPainter& p, const QString& text, const QFont& textFont, const QString& signFamily, QPointF baseline)
{
    QFont signFont(signFamily);
    // Signs are drawn at 56 % of the text's pixel size and raised by 44 % of it. 15 px text gives
    // 8 px signs raised 6.6 px, and max keeps the signs at least 1 px.
    signFont.setPixelSize(std::max(1, int(std::lround(textFont.pixelSize() * 0.56))));
    const double raise = textFont.pixelSize() * 0.44;
    const QFontMetricsF textMetrics(textFont);
    const QFontMetricsF signMetrics(signFont);
    auto isSign = [](QChar c) { return c == flatSign || c == sharpSign; };

    // The first pass sums every character's advance in its own font, so the name can be centred on
    // baseline.x. The second pass draws one character at a time, moving by those same advances.
    double width = 0;
    for (QChar c : text)
        width += isSign(c) ? signMetrics.horizontalAdvance(c) : textMetrics.horizontalAdvance(c);
    double x = baseline.x() - width / 2;
    for (QChar c : text) {
        const bool sign = isSign(c);
        p.setFont(sign ? signFont : textFont);
        p.drawText(QPointF(x, baseline.y() - (sign ? raise : 0)), QString(c));
        x += sign ? signMetrics.horizontalAdvance(c) : textMetrics.horizontalAdvance(c);
    }
}

// Theme backgrounds: a diagonal gradient of three colours lit by soft glows, with faint sound waves.
struct ThemePalette {
    // top, middle and bottom are the background gradient's stops at 0, 0.55 and 1. light colours
    // two of the glows and the icon's glow.
    QColor top;
    QColor middle;
    QColor bottom;
    QColor light;
};

const std::array<ThemePalette, 12>& themePalettes()
{
    // Built once, on the first call. Indices run 0 to 11, and drawingFor refuses any theme number
    // beyond them.
    static const std::array<ThemePalette, 12> palettes { {
        { QColor(0x0b3d6b), QColor(0x1479a8), QColor(0x3cc4c9), QColor(0x8ff0e6) }, // ocean
        { QColor(0x12361f), QColor(0x2f6b3a), QColor(0x8cb35a), QColor(0xd8efa0) }, // forest
        { QColor(0x1d1b4d), QColor(0x4a3f91), QColor(0xc27bb0), QColor(0x9fb8ff) }, // dusk
        { QColor(0x4a1a4f), QColor(0xc8485a), QColor(0xf6a55a), QColor(0xffd08a) }, // sunset
        { QColor(0x1f4d3b), QColor(0x3f8f5c), QColor(0xc9d77a), QColor(0xf2f5b0) }, // meadow
        { QColor(0x5a2440), QColor(0xb8527a), QColor(0xf3b0a0), QColor(0xffd9c8) }, // rose
        { QColor(0x3b0f12), QColor(0xa3312a), QColor(0xf08a3c), QColor(0xffc36b) }, // ember
        { QColor(0x2c3312), QColor(0x6b7a2a), QColor(0xd9c46b), QColor(0xfff0a8) }, // olive
        { QColor(0x0a0f2c), QColor(0x1c2f6e), QColor(0x4d6fc1), QColor(0x9ab8ff) }, // night
        { QColor(0x7a2e0e), QColor(0xe07a1f), QColor(0xf7d36b), QColor(0xfff2b8) }, // citrus
        { QColor(0x123a5e), QColor(0x3e86b8), QColor(0xa8e0f0), QColor(0xe4fbff) }, // glacier
        { QColor(0x2a1245), QColor(0x6f3a9a), QColor(0xe08ac7), QColor(0xffc6ec) }, // orchid
    } };
    return palettes;
}

void paintTheme(QPainter& p, QSizeF size, const ThemePalette& theme)
{
    const double w = size.width();
    const double h = size.height();
    // The gradient runs diagonally from (0.15 w, 0) to (0.85 w, h). Each later layer is drawn over
    // the earlier ones in this order: gradient, three glows, three waves, vignette.
    QLinearGradient base(QPointF(w * 0.15, 0), QPointF(w * 0.85, h));
    base.setColorAt(0, theme.top);
    base.setColorAt(0.55, theme.middle);
    base.setColorAt(1, theme.bottom);
    p.fillRect(QRectF(QPointF(0, 0), size), base);

    glow(p, QPointF(w * 0.95, h * 0.1), h * 0.42, withAlpha(theme.light, 0.45));
    // Centred left of the canvas at x = -0.05 w, so only the right part of this glow shows.
    glow(p, QPointF(w * -0.05, h * 0.6), h * 0.38, withAlpha(theme.middle.lighter(150), 0.35));
    glow(p, QPointF(w * 0.7, h * 1.02), h * 0.34, withAlpha(theme.light, 0.35));

    // For i = 0, 1, 2: baselines at 0.34, 0.37 and 0.40 h, amplitudes 22, 16 and 10, wavelengths
    // 0.95, 1.2 and 1.45 w, in white at 9, 7 and 5 % alpha.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const double y0 = h * (0.34 + i * 0.03);
        const double amplitude = 22.0 - i * 6;
        const double length = w * (0.95 + i * 0.25);
        // x runs from -4 to w + 4 in steps of 2, so each wave crosses both edges. Only x = -4 is
        // below -3, so only the first point starts the path.
        for (double x = -4; x <= w + 4; x += 2) {
            const double y = y0 + amplitude * std::sin(2 * std::numbers::pi * x / length + i * 1.3);
            if (x < -3)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.setPen(QPen(withAlpha(Qt::white, 0.09 - i * 0.02), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }

    // Clear out to 55 % of the radius, then darkening to 16 % black at the radius; pixels beyond
    // the radius keep the last colour.
    QRadialGradient vignette(QPointF(w / 2, h * 0.45), h * 0.75);
    vignette.setColorAt(0.55, withAlpha(Qt::black, 0));
    vignette.setColorAt(1, withAlpha(Qt::black, 0.16));
    p.fillRect(QRectF(QPointF(0, 0), size), vignette);
}

// Pill- and card-shaped backgrounds of the mode controls: light, with a hint of the mode colour,
// because their titles are drawn in that colour.
void paintLightCapsule(QPainter& p, QSizeF size, double radius, const QColor& tint, double tintAmount)
{
    // Inset by half a pixel, so the 1-px outline lands on whole pixels inside the image.
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, mix(Qt::white, tint, tintAmount));
    // The outline takes 2.5 times the fill's tint, so a fill at 0.07 gets an outline at 0.175.
    p.setPen(QPen(mix(Qt::white, tint, tintAmount * 2.5), 1));
    p.setBrush(fill);
    p.drawPath(roundedRect(rect, radius));
}

void paintCard(QPainter& p, QSizeF size, double radius, const QColor& tint, int notes, double motifScale, bool band)
{
    const QRectF rect(QPointF(0, 0), size);
    const QPainterPath shape = roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    p.save();
    // Everything up to restore is clipped to the rounded shape. The outline is drawn after restore
    // without the clip, so its outer half is not cut away.
    p.setClipPath(shape);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, withAlpha(Qt::white, 0.95));
    fill.setColorAt(1, withAlpha(mix(Qt::white, tint, 0.07), 0.92));
    p.fillRect(rect, fill);
    if (band) {
        // With a band, the tint fades out down to min(72, h / 3). Without one, a solid 5-px strip
        // of tint runs down the left edge.
        QLinearGradient top(rect.topLeft(), QPointF(0, std::min(72.0, size.height() / 3)));
        top.setColorAt(0, withAlpha(tint, 0.12));
        top.setColorAt(1, withAlpha(tint, 0));
        p.fillRect(rect, top);
    } else {
        p.fillRect(QRectF(0, 0, 5, size.height()), tint);
    }
    // The motif stands centred on its own height: note heads at the bottom, the stem above.
    const double head = size.height() * motifScale;
    // The motif's height in heads is 0.95 per extra head plus 3.7, and the base point centres the
    // motif on centerY. On a 64-high learn card at scale 0.1: head 6.4, one note, height 23.68,
    // base y 32 + 11.84 - 3.2 = 40.64.
    const double motifHeight = ((notes - 1) * 0.95 + 3.7) * head;
    // With a band, the motif's centre sits at 24 plus half its height, but never below the card's
    // middle.
    const double centerY = band ? std::min(size.height() / 2, 24 + motifHeight / 2) : size.height() / 2;
    noteMotif(p, QPointF(size.width() * (band ? 0.82 : 0.68), centerY + motifHeight / 2 - head * 0.5), head, notes,
        withAlpha(tint, 0.14));
    p.restore();
    p.setPen(QPen(withAlpha(tint, 0.18), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void paintModeStar(QPainter& p, QSizeF size, const QColor& color)
{
    // The centre sits 1.5 below the middle, and an 18 %-black copy 1.5 lower still is drawn first
    // as a shadow. outer is 0.44 of the width: 26.4 in a 60 square, the same star as star_empty.
    const QPointF center(size.width() / 2, size.height() / 2 + 1.5);
    const double outer = size.width() * 0.44;
    p.setPen(Qt::NoPen);
    fillRoundStar(p, starPath(center + QPointF(0, 1.5), outer, outer * 0.5), withAlpha(Qt::black, 0.18), 4);
    // The fill is centred above the middle, 45 % whiter there and full colour 1.4 outer away. An
    // inner outline at 72 % of the size is drawn in translucent white.
    QRadialGradient fill(center - QPointF(0, outer * 0.45), outer * 1.4);
    fill.setColorAt(0, mix(color, Qt::white, 0.45));
    fill.setColorAt(1, color);
    fillRoundStar(p, starPath(center, outer, outer * 0.5), fill, 4);
    p.setPen(QPen(withAlpha(Qt::white, 0.35), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(starPath(center, outer * 0.72, outer * 0.36));
}

void paintFeedback(QPainter& p, QSizeF size, const QColor& color)
{
    // Alpha goes from 18 % at the centre to 32 % at 0.6 of the radius and 85 % at the radius, 0.62
    // h. On the 375 by 812 screen the radius is about 503, so the corners, about 447 away, stop
    // short of the last stop.
    QRadialGradient fill(QPointF(size.width() / 2, size.height() / 2), size.height() * 0.62);
    fill.setColorAt(0, withAlpha(color, 0.18));
    fill.setColorAt(0.6, withAlpha(color, 0.32));
    fill.setColorAt(1, withAlpha(color, 0.85));
    p.fillRect(QRectF(QPointF(0, 0), size), fill);
}

constexpr QSizeF whiteKeySize(48, 180);
constexpr QSizeF blackKeySize(30, 112);

void paintWhiteKey(QPainter& p, QPointF origin)
{
    // Inset half a pixel left and right and shortened by half a pixel at the bottom, so the 1-px
    // outline stays inside the 48 by 180 image.
    const QRectF rect(origin + QPointF(0.5, 0), whiteKeySize - QSizeF(1, 0.5));
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(0xffffff));
    fill.setColorAt(0.85, QColor(0xf5f5f7));
    fill.setColorAt(1, QColor(0xe4e4ea));
    p.setPen(QPen(QColor(0xb4b4bd), 1));
    p.setBrush(fill);
    p.drawPath(keyShape(rect, 6));
}

void paintBlackKey(QPainter& p, QPointF origin)
{
    const QRectF rect(origin, blackKeySize);
    QLinearGradient body(rect.topLeft(), rect.bottomLeft());
    body.setColorAt(0, QColor(0x3a3a40));
    body.setColorAt(1, QColor(0x141417));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(keyShape(rect, 4));
    // The face is inset 3 on each side and ends 9 above the bottom. Its gradient runs from darker
    // to lighter downward, the reverse of the body's, so the body shows as a lip below it.
    const QRectF face = rect.adjusted(3, 0, -3, -9);
    QLinearGradient top(face.topLeft(), face.bottomLeft());
    top.setColorAt(0, QColor(0x2a2a2f));
    top.setColorAt(1, QColor(0x48484f));
    p.setBrush(top);
    p.drawPath(keyShape(face, 3));
}

// Any name holding a sharp or flat sign is a black key; a plain letter or syllable is white.
bool isBlackKeyName(const QString& name) { return name.contains(flatSign) || name.contains(sharpSign); }

// A white key lies above the keyboard's picture: where its black neighbours overlap it, it is left
// clear, so that a black key that is switched off still shows from the picture beneath.
void cutBlackKeyNotches(QPainter& p, const QString& whiteNoteName)
{
    static const QStringList letters { QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
        QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B") };
    static const QStringList syllables { QStringLiteral("Do"), QStringLiteral("Re"), QStringLiteral("Mi"),
        QStringLiteral("Fa"), QStringLiteral("Sol"), QStringLiteral("La"), QStringLiteral("Ti") };
    // A name is in at most one list, and indexOf gives -1 for the other, so max takes the position
    // that was found. C/Do (0) and F/Fa (3) have no black key on the left, E/Mi (2) and B/Ti (6)
    // none on the right, and D/Re gets both notches.
    const int index = std::max(letters.indexOf(whiteNoteName), syllables.indexOf(whiteNoteName));
    const bool blackOnLeft = index != 0 && index != 3;
    const bool blackOnRight = index != 2 && index != 6;
    // Each notch is half a black key wide, 15 by 112, so two neighbouring white keys together
    // leave the whole black key clear.
    const double half = blackKeySize.width() / 2;
    p.save();
    // Clear mode leaves each filled rectangle fully transparent, whatever brush is given.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    if (blackOnLeft)
        p.fillRect(QRectF(0, 0, half, blackKeySize.height()), Qt::transparent);
    if (blackOnRight)
        p.fillRect(QRectF(whiteKeySize.width() - half, 0, half, blackKeySize.height()), Qt::transparent);
    p.restore();
}

ImageDrawing keyDrawing(const QString& noteName, bool bare, const ImageFonts& fonts)
{
    const bool black = isBlackKeyName(noteName);
    const QSizeF size = black ? blackKeySize : whiteKeySize;
    // The lambda copies the note name, the flags, the size and the fonts. Bare keys stop after the
    // shape. Others get a bold label, 11 px and light on black or 15 px and dark on white, centred
    // 16 or 15 px above the bottom.
    return { size, [=](QPainter& p) {
                if (black) {
                    paintBlackKey(p, QPointF(0, 0));
                } else {
                    paintWhiteKey(p, QPointF(0, 0));
                    cutBlackKeyNotches(p, noteName);
                }
                if (bare)
                    return;
                QFont font(fonts.text);
                font.setPixelSize(black ? 11 : 15);
                font.setBold(true);
                p.setPen(black ? QColor(0xf2f2f7) : QColor(0x4a4a55));
                drawNoteName(
                    p, noteName, font, fonts.sign, QPointF(size.width() / 2, size.height() - (black ? 16 : 15)));
            } };
}

void paintFullKeyboard(QPainter& p)
{
    // Seven white keys side by side, 336 wide. Black keys are centred on boundaries 1, 2, 4, 5 and
    // 6, so boundary 1 puts one at x 33.
    for (int i = 0; i < 7; ++i)
        paintWhiteKey(p, QPointF(i * whiteKeySize.width(), 0));
    for (int boundary : { 1, 2, 4, 5, 6 })
        paintBlackKey(p, QPointF(boundary * whiteKeySize.width() - blackKeySize.width() / 2, 0));
}

void paintChevron(QPainter& p, QSizeF size, bool pointsRight, const QColor& color, double width)
{
    // The inset equals the pen width, so the round caps and the join stay inside the image.
    const double inset = width;
    QPainterPath path;
    if (pointsRight) {
        path.moveTo(inset, inset);
        path.lineTo(size.width() - inset, size.height() / 2);
        path.lineTo(inset, size.height() - inset);
    } else {
        path.moveTo(size.width() - inset, inset);
        path.lineTo(inset, size.height() / 2);
        path.lineTo(size.width() - inset, size.height() - inset);
    }
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void paintLock(QPainter& p, QSizeF size)
{
    const double w = size.width();
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(w * 0.25, size.height() * 0.45);
    shackle.lineTo(w * 0.25, size.height() * 0.3);
    // The arc's 0.5 w square starts at y 1.2. From 180°, a -180° sweep passes over the top to 0°.
    shackle.arcTo(QRectF(w * 0.25, 1.2, w * 0.5, w * 0.5), 180, -180);
    shackle.lineTo(w * 0.75, size.height() * 0.45);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(roundedRect(QRectF(0.5, size.height() * 0.42, w - 1, size.height() * 0.56), 2.5));
    // Clear composition makes the keyhole circle and slot transparent, cutting through the body
    // just drawn.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const QPointF hole(w / 2, size.height() * 0.66);
    p.drawEllipse(hole, 1.5, 1.5);
    p.drawRect(QRectF(hole.x() - 0.6, hole.y(), 1.2, 3));
}

void paintGear(QPainter& p, QSizeF size)
{
    const QPointF center(size.width() / 2, size.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Eight teeth 45° apart, each a 4.8-wide rounded bar reaching 0.46 h from the centre. At 28 px
    // the teeth reach 12.88, the disc has radius 9.52 and the cleared hole radius 3.92.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(center);
        p.rotate(i * 45);
        p.drawPath(roundedRect(QRectF(-2.4, -size.height() * 0.46, 4.8, 6), 1.2));
        p.restore();
    }
    p.drawEllipse(center, size.width() * 0.34, size.width() * 0.34);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(center, size.width() * 0.14, size.width() * 0.14);
}

void paintTabKeyboard(QPainter& p, QSizeF size)
{
    // The outline is inset by 3 across and 6 down, and each key is a quarter of its width.
    // Dividers run only through the lower half; three black keys 4.4 wide straddle them over 55 %
    // of the height.
    const QRectF rect(3, 6, size.width() - 6, size.height() - 12);
    p.setPen(QPen(Qt::black, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(rect, 2.5));
    const double keyWidth = rect.width() / 4;
    for (int i = 1; i < 4; ++i)
        p.drawLine(
            QPointF(rect.left() + i * keyWidth, rect.center().y()), QPointF(rect.left() + i * keyWidth, rect.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 1; i < 4; ++i)
        p.drawRect(QRectF(rect.left() + i * keyWidth - 2.2, rect.top(), 4.4, rect.height() * 0.55));
}

void paintBars(QPainter& p, QSizeF size, double lineWidth)
{
    const double w = size.width();
    const double h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Bars are 18 % of the width wide and start 27 % apart from 14 %. Their heights are 40, 75 and
    // 55 % of 0.78 h, standing on 0.86 h, with the base line at 0.88 h. At 64 px the bars start at
    // x 8.96, 26.24 and 43.52.
    const std::array<double, 3> heights { 0.4, 0.75, 0.55 };
    for (int i = 0; i < 3; ++i) {
        const double barWidth = w * 0.18;
        const double x = w * 0.14 + i * w * 0.27;
        const double barHeight = (h * 0.78) * heights[i];
        p.drawPath(roundedRect(QRectF(x, h * 0.86 - barHeight, barWidth, barHeight), barWidth * 0.25));
    }
    p.drawPath(roundedRect(QRectF(w * 0.06, h * 0.88, w * 0.88, lineWidth), lineWidth / 2));
}

void paintAppIcon(
    QPainter& p, QSizeF size, const QColor& from, const QColor& to, const QString& letter, const QString& family)
{
    const QRectF rect(QPointF(0, 0), size);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Corner radius is 23 % of the width; the letter is bold at half the height and centred.
    p.drawPath(roundedRect(rect, size.width() * 0.23));
    glow(p, QPointF(size.width() * 0.25, size.height() * 0.15), size.width() * 0.6, withAlpha(Qt::white, 0.25));
    QFont font(family);
    font.setPixelSize(int(size.height() * 0.5));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, letter);
}

// velk's own icon, on a 64-point square: a note and the sound it makes, white on the colours of the
// first theme. The shapes stay thick enough to read at 16 pixels.
void paintVelkIcon(QPainter& p)
{
    const ThemePalette& ocean = themePalettes()[0];
    const QRectF tile(3, 3, 58, 58);
    const QPainterPath shape = roundedRect(tile, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.22));
    // A shadow tile 1.2 lower at 22 % black is drawn first, then the gradient tile and glow,
    // clipped. The note and arcs come after restore, unclipped.
    p.drawPath(roundedRect(tile.translated(0, 1.2), 13));
    p.save();
    p.setClipPath(shape);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, ocean.top);
    fill.setColorAt(0.55, ocean.middle);
    fill.setColorAt(1, ocean.bottom);
    p.fillRect(tile, fill);
    glow(p, QPointF(52, 10), 34, withAlpha(ocean.light, 0.5));
    p.restore();

    noteMotif(p, QPointF(20.5, 45), 9.5, 1, Qt::white);
    p.setBrush(Qt::NoBrush);
    const QPointF source(29, 35);
    const std::array<double, 3> radii { 12, 19, 26 };
    for (std::size_t i = 0; i < radii.size(); ++i) {
        p.setPen(QPen(withAlpha(Qt::white, 0.95 - i * 0.22), 3.6, Qt::SolidLine, Qt::RoundCap));
        const double r = radii[i];
        // Angles are in sixteenths of a degree, so each arc spans -38° to +38° around the source
        // and opens to the right. Radii are 12, 19 and 26, with alpha 0.95, 0.73 and 0.51.
        p.drawArc(QRectF(source.x() - r, source.y() - r, 2 * r, 2 * r), -38 * 16, 76 * 16);
    }
}

std::optional<ImageDrawing> modeDrawing(const QString& name)
{
    // Captures the kind, the mode key and an optional suffix. The key is lowercase letters only,
    // so it cannot take in an underscore.
    static const QRegularExpression pattern(
        QStringLiteral("^(button|progressbar|learn|stats|star)_([a-z]+?)(_bg|_bg_compressed)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<TrainingMode> mode = modeForKey(match.captured(2));
    if (!mode)
        return std::nullopt;
    const QString kind = match.captured(1);
    const QString suffix = match.captured(3);
    const QColor color = modeColor(*mode);
    // One more than the mode's raw value, so raw value 0 draws a single head.
    const int notes = mode->rawValue() + 1;

    // Accepted pairs are button with _bg or _bg_compressed, learn and stats with _bg, and
    // progressbar and star with no suffix. Any other pair gives nothing, even for a known mode.
    if (kind == QLatin1String("button") && suffix == QLatin1String("_bg"))
        return ImageDrawing { { 240, 52 },
            [=](QPainter& p) {
                paintLightCapsule(p, { 240, 52 }, 26, color, 0.07);
            },
            true };
    if (kind == QLatin1String("button") && suffix == QLatin1String("_bg_compressed"))
        return ImageDrawing { { 110, 40 },
            [=](QPainter& p) {
                paintLightCapsule(p, { 110, 40 }, 12, color, 0.09);
            },
            true };
    if (kind == QLatin1String("progressbar") && suffix.isEmpty())
        return ImageDrawing { { 120, 10 },
            [=](QPainter& p) {
                const QRectF rect(0, 0, 120, 10);
                // The fill goes left to right from 50 % to 82 % toward white. A white strip 4 px
                // high, clipped to the pill, lightens the top.
                QLinearGradient fill(rect.topLeft(), rect.topRight());
                fill.setColorAt(0, mix(color, Qt::white, 0.5));
                fill.setColorAt(1, mix(color, Qt::white, 0.82));
                const QPainterPath shape = roundedRect(rect, 5);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawPath(shape);
                p.setClipPath(shape);
                p.fillRect(QRectF(0, 0, 120, 4), withAlpha(Qt::white, 0.3));
            },
            true };
    if (kind == QLatin1String("learn") && suffix == QLatin1String("_bg"))
        return ImageDrawing { { 343, 64 },
            [=](QPainter& p) {
                paintCard(p, { 343, 64 }, 14, color, notes, 0.1, false);
            },
            true };
    if (kind == QLatin1String("stats") && suffix == QLatin1String("_bg"))
        return ImageDrawing { { 343, 280 },
            [=](QPainter& p) {
                paintCard(p, { 343, 280 }, 18, color, notes, 0.07, true);
            },
            true };
    if (kind == QLatin1String("star") && suffix.isEmpty())
        return ImageDrawing { { 60, 60 }, [=](QPainter& p) { paintModeStar(p, { 60, 60 }, color); } };
    return std::nullopt;
}

std::optional<ImageDrawing> keyboardDrawing(const QString& name, const ImageFonts& fonts)
{
    static const QString prefix = QStringLiteral("keyboard_keys_");
    static const QString bareSuffix = QStringLiteral("_bare");
    // A letter or a syllable, optionally followed by one sharp or flat sign.
    static const QRegularExpression noteName(QStringLiteral("^(C|D|E|F|G|A|B|Do|Re|Mi|Fa|Sol|La|Ti)[♯♭]?$"));
    if (!name.startsWith(prefix))
        return std::nullopt;
    // For example, "keyboard_keys_F♯_bare" gives note F♯ with bare set, which draws a black key
    // with no label.
    QString note = name.mid(prefix.size());
    const bool bare = note.endsWith(bareSuffix);
    if (bare)
        note.chop(bareSuffix.size());
    if (!noteName.match(note).hasMatch())
        return std::nullopt;
    return keyDrawing(note, bare, fonts);
}

std::optional<ImageDrawing> fixedDrawing(const QString& name, const ImageFonts& fonts)
{
    // Full-screen size, used by the two feedback overlays.
    const QSizeF screen(375, 812);
    if (name == QLatin1String("button_unselectable_bg_compressed"))
        return ImageDrawing { { 110, 40 },
            [](QPainter& p) {
                p.setPen(QPen(withAlpha(Qt::white, 0.4), 1));
                p.setBrush(withAlpha(Qt::white, 0.2));
                p.drawPath(roundedRect(QRectF(0.5, 0.5, 109, 39), 12));
            },
            true };
    if (name == QLatin1String("star_tiny"))
        return ImageDrawing { { 14, 14 }, [](QPainter& p) {
                                 fillRoundStar(p, starPath({ 7, 7.4 }, 6.2, 3.1), QBrush(Qt::black), 1.2);
                             } };
    if (name == QLatin1String("star_empty"))
        return ImageDrawing { { 60, 60 }, [](QPainter& p) {
                                 const QPainterPath star = starPath({ 30, 31.5 }, 26.4, 13.2);
                                 p.setPen(
                                     QPen(withAlpha(Qt::white, 0.75), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                                 p.setBrush(withAlpha(Qt::white, 0.18));
                                 p.drawPath(star);
                             } };
    if (name == QLatin1String("forward_arrow"))
        return ImageDrawing { { 10, 16 }, [](QPainter& p) { paintChevron(p, { 10, 16 }, true, Qt::black, 2.4); } };
    if (name == QLatin1String("back_arrow"))
        return ImageDrawing { { 14, 24 }, [](QPainter& p) { paintChevron(p, { 14, 24 }, false, Qt::white, 2.8); } };
    if (name == QLatin1String("lock"))
        return ImageDrawing { { 14, 18 }, [](QPainter& p) { paintLock(p, { 14, 18 }); } };
    if (name == QLatin1String("correct_green"))
        return ImageDrawing { screen, [=](QPainter& p) { paintFeedback(p, screen, QColor(52, 199, 89)); } };
    if (name == QLatin1String("incorrect_red"))
        return ImageDrawing { screen, [=](QPainter& p) { paintFeedback(p, screen, QColor(255, 59, 48)); } };
    if (name == QLatin1String("onboarding_cell_selected"))
        return ImageDrawing { { 343, 56 },
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(Qt::white, 0.96));
                p.drawPath(roundedRect(QRectF(0, 0, 343, 56), 14));
            },
            true };
    if (name == QLatin1String("onboarding_cell_unselected"))
        return ImageDrawing { { 343, 56 },
            [](QPainter& p) {
                p.setPen(QPen(withAlpha(Qt::white, 0.5), 1.5));
                p.setBrush(withAlpha(Qt::white, 0.12));
                p.drawPath(roundedRect(QRectF(0.75, 0.75, 341.5, 54.5), 13.5));
            },
            true };
    if (name == QLatin1String("confetti"))
        return ImageDrawing { { 8, 14 }, [](QPainter& p) {
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(Qt::white);
                                 p.drawPath(roundedRect(QRectF(0, 0, 8, 14), 1.5));
                             } };
    if (name == QLatin1String("triangle"))
        return ImageDrawing { { 12, 12 }, [](QPainter& p) {
                                 QPainterPath path;
                                 path.moveTo(6, 1);
                                 path.lineTo(11.5, 11);
                                 path.lineTo(0.5, 11);
                                 path.closeSubpath();
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(Qt::white);
                                 p.drawPath(path);
                             } };
    if (name == QLatin1String("star"))
        return ImageDrawing { { 12, 12 }, [](QPainter& p) {
                                 fillRoundStar(p, starPath({ 6, 6.4 }, 5.4, 2.6), QBrush(Qt::white), 0.8);
                             } };
    if (name == QLatin1String("diamond"))
        return ImageDrawing { { 10, 14 }, [](QPainter& p) {
                                 QPainterPath path;
                                 path.moveTo(5, 0.5);
                                 path.lineTo(9.5, 7);
                                 path.lineTo(5, 13.5);
                                 path.lineTo(0.5, 7);
                                 path.closeSubpath();
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(Qt::white);
                                 p.drawPath(path);
                             } };
    if (name == QLatin1String("keyboard_full_bare"))
        return ImageDrawing { { whiteKeySize.width() * 7, whiteKeySize.height() }, paintFullKeyboard };
    if (name == QLatin1String("keyboard_key_selected_white"))
        return ImageDrawing { whiteKeySize, [](QPainter& p) {
                                 // A darkening overlay in paintWhiteKey's key shape, from 4 %
                                 // black at the top to 22 % at the bottom.
                                 QLinearGradient fill(0, 0, 0, whiteKeySize.height());
                                 fill.setColorAt(0, withAlpha(Qt::black, 0.04));
                                 fill.setColorAt(1, withAlpha(Qt::black, 0.22));
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(fill);
                                 p.drawPath(keyShape(QRectF(QPointF(0.5, 0), whiteKeySize - QSizeF(1, 0.5)), 6));
                             } };
    if (name == QLatin1String("keyboard_key_selected_black"))
        return ImageDrawing { blackKeySize, [](QPainter& p) {
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(withAlpha(Qt::white, 0.28));
                                 p.drawPath(keyShape(QRectF(QPointF(0, 0), blackKeySize), 4));
                             } };
    if (name == QLatin1String("stats_empty"))
        return ImageDrawing { { 64, 64 }, [](QPainter& p) { paintBars(p, { 64, 64 }, 3); } };
    if (name == QLatin1String("tab_training"))
        return ImageDrawing { { 28, 28 }, [](QPainter& p) { noteMotif(p, { 10.5, 22 }, 6.2, 1, Qt::black); } };
    if (name == QLatin1String("tab_stats"))
        return ImageDrawing { { 28, 28 }, [](QPainter& p) { paintBars(p, { 28, 28 }, 2); } };
    if (name == QLatin1String("tab_tone_generator"))
        return ImageDrawing { { 28, 28 }, [](QPainter& p) { paintTabKeyboard(p, { 28, 28 }); } };
    if (name == QLatin1String("tab_settings"))
        return ImageDrawing { { 28, 28 }, [](QPainter& p) { paintGear(p, { 28, 28 }); } };
    if (name == QLatin1String("velk_icon"))
        return ImageDrawing { { 64, 64 }, paintVelkIcon };
    if (name == QLatin1String("app_tressa"))
        return ImageDrawing { { 60, 60 },
            [=](QPainter& p) {
                paintAppIcon(p, { 60, 60 }, QColor(0x6f3a9a), QColor(0xe0609a), QStringLiteral("T"), fonts.text);
            } };
    if (name == QLatin1String("app_quintel"))
        return ImageDrawing { { 60, 60 },
            [=](QPainter& p) {
                paintAppIcon(p, { 60, 60 }, QColor(0x1479a8), QColor(0x3cc4c9), QStringLiteral("Q"), fonts.text);
            } };
    if (name == QLatin1String("app_kestrel"))
        return ImageDrawing { { 60, 60 },
            [=](QPainter& p) {
                paintAppIcon(p, { 60, 60 }, QColor(0xc8485a), QColor(0xf6a55a), QStringLiteral("K"), fonts.text);
            } };
    return std::nullopt;
}

}

std::optional<ImageDrawing> drawingFor(const QString& name, const ImageFonts& fonts)
{
    // A leading zero does not match, so each index has exactly one name: theme01 gives no theme.
    static const QRegularExpression theme(QStringLiteral("^theme(0|[1-9][0-9]*)$"));
    if (const QRegularExpressionMatch match = theme.match(name); match.hasMatch()) {
        const auto index = match.captured(1).toULongLong();
        // There are 12 palettes, so theme12 and above give nothing.
        if (index >= themePalettes().size())
            return std::nullopt;
        const ThemePalette palette = themePalettes()[index];
        const QSizeF size(375, 812);
        return ImageDrawing { size, [=](QPainter& p) { paintTheme(p, size, palette); }, false, true };
    }
    // Tried in order (theme, mode, keyboard, fixed list); the first that knows the name wins.
    if (auto drawing = modeDrawing(name))
        return drawing;
    if (auto drawing = keyboardDrawing(name, fonts))
        return drawing;
    return fixedDrawing(name, fonts);
}
