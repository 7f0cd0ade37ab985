/*
 * Draws an image into a rectangle, either stretched whole or cut into a three-by-three grid whose
 * corners keep their size while the edges and middle stretch. Source cuts are in image pixels and
 * target cuts are in points.
 */
#include "ui_kit/StretchableImage.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

void drawStretchableImage(QPainter& painter, const QRectF& target, const QImage& image)
{
    if (image.isNull() || target.isEmpty())
        return;
    bool sliced = false;
    const double slicing = image.text(QStringLiteral("Slicing")).toDouble(&sliced);
    // A missing entry, a non-number, zero or a negative value all mean an unsliced image, drawn
    // stretched whole.
    if (!sliced || slicing <= 0) {
        painter.drawImage(target, image);
        return;
    }
    const double ratio = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    // The corner may not exceed half the image's shorter side, so the source cuts never cross. For
    // example, slicing 20 on a 30×60 image gives a cap of 15.
    const double cap = std::min(slicing, std::min(size.width(), size.height()) / 2);
    // The drawn corner shrinks to half the target's shorter side, floored. A 20-high target with
    // cap 15 draws 10-point corners, so the 15-point source corners are scaled down.
    const double border = std::min(cap, std::floor(std::min(target.width(), target.height()) / 2));

    // Three columns and rows each: the corner caps, then the stretched middle.
    const std::array<double, 4> sourceX { 0, cap * ratio, (size.width() - cap) * ratio, size.width() * ratio };
    // Source cuts are multiplied by the device pixel ratio because drawImage's source rectangle is
    // in pixels. Cap 15 at ratio 2 cuts at pixel 30.
    const std::array<double, 4> sourceY { 0, cap * ratio, (size.height() - cap) * ratio, size.height() * ratio };
    const std::array<double, 4> targetX { target.left(), target.left() + border, target.right() - border,
        target.right() };
    const std::array<double, 4> targetY { target.top(), target.top() + border, target.bottom() - border,
        target.bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            const QRectF from(QPointF(sourceX[column], sourceY[row]), QPointF(sourceX[column + 1], sourceY[row + 1]));
            // When the cap is exactly half a side, the middle column or row is empty and is
            // skipped. Target pieces collapsed by a small target are skipped in the same way.
            if (!to.isEmpty() && !from.isEmpty())
                painter.drawImage(to, image, from);
        }
    }
}
