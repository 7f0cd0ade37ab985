#include "TextContrast.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb pixel)
{
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The contrast of the letter pixels of `area` (`letter`, one per pixel, row by row) against the
// pixels two to three pixels around them; pixels the text touches at all (`ink`, when known) are
// not its background.
double lettersContrast(
    const QImage& image, const QRect& area, const std::vector<char>& letter, const std::vector<char>* ink = nullptr)
{
    const int w = area.width();
    const int h = area.height();
    int letters = 0;
    double lettersLuminance = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (letter[std::size_t(y * w + x)]) {
                ++letters;
                lettersLuminance += luminance(image.pixel(area.x() + x, area.y() + y));
            }
        }
    }
    if (letters < 4)
        return -1;
    // As painted: a text drawn partly transparent is measured in the colour it comes out in.
    const double text = lettersLuminance / letters;
    // Distance (in rings of pixels) to the nearest letter pixel, up to 3.
    const auto nearest = [&](int x, int y) {
        for (int ring = 1; ring <= 3; ++ring) {
            for (int dy = -ring; dy <= ring; ++dy) {
                for (int dx = -ring; dx <= ring; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && letter[std::size_t(ny * w + nx)])
                        return ring;
                }
            }
        }
        return 4;
    };
    std::vector<double> around;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (letter[std::size_t(y * w + x)] || (ink && (*ink)[std::size_t(y * w + x)]))
                continue;
            const int ring = nearest(x, y);
            if (ring >= 2 && ring <= 3)
                around.push_back(ratio(text, luminance(image.pixel(area.x() + x, area.y() + y))));
        }
    }
    // Letters that fill their rectangle leave nothing around them: the text is its background.
    if (around.empty())
        return 1;
    std::sort(around.begin(), around.end());
    // The worst fifth, not the single worst pixel: an icon or a line may touch a letter.
    return around[around.size() / 5];
}

}

double textContrast(const QImage& image, const QRect& rect, const QColor& colour)
{
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return -1;
    const int w = area.width();
    const int h = area.height();
    const auto distanceToText = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
            + std::abs(qBlue(pixel) - colour.blue());
    };
    // A text drawn partly transparent comes out between its colour and the background: its letters
    // are the pixels nearest to its colour, if any come near.
    int nearestDistance = 3 * 255;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            nearestDistance = std::min(nearestDistance, distanceToText(image.pixel(area.x() + x, area.y() + y)));
    }
    if (nearestDistance > 120)
        return -1;
    std::vector<char> letter(std::size_t(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            letter[std::size_t(y * w + x)]
                = distanceToText(image.pixel(area.x() + x, area.y() + y)) < nearestDistance + 40;
    }
    return lettersContrast(image, area, letter);
}

double textContrast(const QImage& image, const QRect& rect, const QImage& letters)
{
    const QRect area = rect & image.rect() & QRect(rect.topLeft(), letters.size());
    if (area.isEmpty())
        return -1;
    // Drawn letters cover what their alpha says; a mask without alpha, what its grey says.
    const QImage coverage
        = letters.convertToFormat(letters.hasAlphaChannel() ? QImage::Format_Alpha8 : QImage::Format_Grayscale8);
    const QPoint offset = area.topLeft() - rect.topLeft();
    // The letters' cores, as for a text found by its colour: the pixels they cover (nearly) fully.
    // Their anti-aliased edges are part background and part rim.
    int fullest = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* row = coverage.constScanLine(offset.y() + y) + offset.x();
        fullest = std::max(fullest, int(*std::max_element(row, row + area.width())));
    }
    const int core = std::max(128, fullest - 32);
    std::vector<char> letter(std::size_t(area.width() * area.height()), 0);
    std::vector<char> ink(letter.size(), 0);
    for (int y = 0; y < area.height(); ++y) {
        const uchar* row = coverage.constScanLine(offset.y() + y) + offset.x();
        for (int x = 0; x < area.width(); ++x) {
            letter[std::size_t(y * area.width() + x)] = row[x] >= core;
            ink[std::size_t(y * area.width() + x)] = row[x] >= 32;
        }
    }
    return lettersContrast(image, area, letter, &ink);
}
