#include "controls/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QImage blurredAlpha(const QImage& source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_Alpha8);
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line;
    const int box = std::max(1, radius / 2);
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? height : width;
        const int length = horizontal ? width : height;
        line.assign(length, 0);
        for (int i = 0; i < count; ++i) {
            auto pixel = [&](int j) -> uchar& { return horizontal ? image.scanLine(i)[j] : image.scanLine(j)[i]; };
            for (int j = 0; j < length; ++j)
                line[j] = pixel(j);
            int sum = 0;
            for (int j = -box; j <= box; ++j)
                sum += line[std::clamp(j, 0, length - 1)];
            for (int j = 0; j < length; ++j) {
                pixel(j) = uchar(sum / (2 * box + 1));
                sum += line[std::min(j + box + 1, length - 1)] - line[std::max(j - box, 0)];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    return image;
}

}

QImage softShadow(const QImage& shape, int radius, double strength)
{
    QImage alpha = blurredAlpha(shape, radius);
    if (strength != 1.0) {
        for (int y = 0; y < alpha.height(); ++y) {
            uchar* line = alpha.scanLine(y);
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
