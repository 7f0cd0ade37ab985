/*
 * Builds a black shadow from a shape's alpha: the alpha is blurred, scaled by the strength and
 * then used as a mask over solid black.
 */
#include "controls/SoftShadow.h"

#include "ui_kit/ImageHelpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage softShadow(const QImage& shape, int radius, double strength)
{
    QImage alpha = shape.convertToFormat(QImage::Format_Alpha8);
    // The blur gets half the radius, at least 1: a radius of 1 gives 0, which is raised to 1.
    blurChannel(alpha.bits(), alpha.width(), alpha.height(), alpha.bytesPerLine(), std::max(1, radius / 2));
    if (strength != 1.0) {
        for (int y = 0; y < alpha.height(); ++y) {
            uchar* line = alpha.scanLine(y);
            // Scaled alpha is clamped: 200 at strength 1.5 gives 300, stored as 255.
            for (int x = 0; x < alpha.width(); ++x)
                line[x] = uchar(std::min(255L, std::lround(line[x] * strength)));
        }
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::black);
    QPainter mask(&shadow);
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    mask.drawImage(0, 0, alpha);
    mask.end();
    shadow.setDevicePixelRatio(shape.devicePixelRatio());
    return shadow;
}
