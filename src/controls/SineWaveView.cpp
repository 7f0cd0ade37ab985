#include "controls/SineWaveView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

SineWaveView::SineWaveView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SineWaveView::setWaveColor(const QColor& color)
{
    waveColor_ = color;
    update();
}

void SineWaveView::setPrimaryWaveLineWidth(double width)
{
    primaryWaveLineWidth_ = width;
    update();
}

void SineWaveView::setSecondaryWaveLineWidth(double width)
{
    secondaryWaveLineWidth_ = width;
    update();
}

void SineWaveView::setIdleAmplitude(double amplitude)
{
    idleAmplitude_ = amplitude;
    update();
}

void SineWaveView::updateWithLevel(double level)
{
    phase_ += phaseShift_;
    amplitude_ = std::max(level, idleAmplitude_);
    // Only the rows where the waves lay and where they lie now change: what lies behind is not
    // drawn again above or below them.
    const QRect now = waveBand(currentSamples());
    update(shown_ | now);
    shown_ = now;
}

SineWaveView::Samples SineWaveView::samples() const
{
    const double width = this->width();
    const double halfHeight = height() / 2.0;
    const double middle = width / 2;
    const double maxAmplitude = halfHeight - 4.0;
    Samples samples;
    // The waves differ only in their height: the sine and the pinning of a column serve them all.
    std::vector<double> pinnedHeight;
    std::vector<double> sine;
    for (double x = 0; x < width + density_; x += density_) {
        const double clampedX = std::min(x, width);
        // Pinned at both ends, full height in the middle.
        const double scaling = 1.0 - std::pow(clampedX / middle - 1.0, 2.0);
        samples.x.push_back(clampedX);
        pinnedHeight.push_back(scaling * maxAmplitude);
        sine.push_back(std::sin(2 * std::numbers::pi * (clampedX / width) * frequency_ + phase_));
    }
    samples.y.resize(std::size_t(std::max(0, numberOfWaves_)));
    for (int i = 0; i < numberOfWaves_; ++i) {
        // The first wave is the boldest; later ones are lower.
        const double progress = 1.0 - double(i) / numberOfWaves_;
        const double normedAmplitude = (1.5 * progress - 0.5) * amplitude_;
        std::vector<double>& y = samples.y[std::size_t(i)];
        y.reserve(sine.size());
        for (std::size_t k = 0; k < sine.size(); ++k)
            y.push_back(pinnedHeight[k] * normedAmplitude * sine[k] + halfHeight);
    }
    return samples;
}

const SineWaveView::Samples& SineWaveView::currentSamples()
{
    const std::tuple<double, double, QSize> state { phase_, amplitude_, size() };
    if (samples_.x.empty() || samplesFor_ != state) {
        samples_ = samples();
        samplesFor_ = state;
    }
    return samples_;
}

QRect SineWaveView::waveBand(const Samples& samples) const
{
    // A line reaches beyond its centre by half its width, more where it climbs steeply, and its
    // shading by a pixel more; a column spans the rise of the line across it. The steepest climb of a
    // wave is bounded by its sine's and its pinning's.
    const double width = this->width();
    const double halfHeight = height() / 2.0;
    const double heightReached = std::abs(amplitude_) * std::max(0.0, halfHeight - 4.0);
    const double steepest
        = width > 0 ? heightReached * (2 * std::numbers::pi * frequency_ / width + 2 / (width / 2)) : 0;
    const double reach
        = std::max(primaryWaveLineWidth_, secondaryWaveLineWidth_) / 2 * std::sqrt(1 + steepest * steepest) + steepest
        + 2;
    // The waves' own highest and lowest point now, not their amplitude's: most of the time they
    // reach less far.
    double low = halfHeight;
    double high = halfHeight;
    for (const std::vector<double>& y : samples.y) {
        const auto [lowest, highest] = std::minmax_element(y.begin(), y.end());
        if (lowest != y.end()) {
            low = std::min(low, *lowest);
            high = std::max(high, *highest);
        }
    }
    const int top = std::max(0, int(std::floor(low - reach)));
    const int bottom = std::min(height(), int(std::ceil(high + reach)));
    return QRect(0, top, this->width(), std::max(0, bottom - top));
}

namespace {

// Each channel of a premultiplied pixel times `factor` / 255, rounded.
inline QRgb scaled(QRgb pixel, uint factor)
{
    uint redBlue = (pixel & 0xff00ff) * factor;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((pixel >> 8) & 0xff00ff) * factor;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// The integral of clamp(v, 0, 1) from 0 to v.
double rampIntegral(double v)
{
    if (v <= 0)
        return 0;
    if (v <= 1)
        return v * v / 2;
    return v - 0.5;
}

// The share of a pixel lying above a straight edge (towards smaller y), the edge standing `start`
// below the pixel's top at its left side and rising by `slope` (whose inverse is `perSlope`) across it.
inline double shareAbove(double start, double slope, double perSlope)
{
    if (perSlope == 0)
        return std::clamp(start, 0.0, 1.0);
    return (rampIntegral(start + slope) - rampIntegral(start)) * perSlope;
}

// Lays a line of `lineWidth` along the polyline into `layer` (premultiplied), over what it holds,
// shading each pixel by the share of it that the line covers. Each column takes the line's segment at its middle; the
// curve's vertices lie a few pixels apart, so joins and caps are left to that.
void drawLine(
    QImage& layer, const std::vector<QPointF>& points, double lineWidth, QRgb premultiplied, const QRect& band)
{
    // The colour at each share of a pixel covered, and how much of what lies under it still shows.
    std::array<QRgb, 256> shaded {};
    std::array<uint, 256> through {};
    for (uint coverage = 0; coverage < 256; ++coverage) {
        shaded[coverage] = scaled(premultiplied, coverage);
        through[coverage] = 255 - qAlpha(shaded[coverage]);
    }
    const double halfWidth = lineWidth / 2;
    uchar* const bits = layer.bits();
    const qsizetype bytesPerLine = layer.bytesPerLine();
    // Each column takes the segment under its middle.
    int column = 0;
    for (std::size_t segment = 0; segment + 1 < points.size() && column < layer.width(); ++segment) {
        const QPointF from = points[segment];
        const QPointF to = points[segment + 1];
        const double run = to.x() - from.x();
        const bool lastSegment = segment + 2 == points.size();
        const int end = lastSegment ? layer.width() : std::min(layer.width(), int(std::ceil(to.x() - 0.5)));
        if (run <= 0)
            continue;
        const double slope = (to.y() - from.y()) / run;
        const double perSlope = std::abs(slope) < 1e-9 ? 0 : 1 / slope;
        // The line's height in a column: thicker where it climbs.
        const double halfHeight = halfWidth * std::sqrt(1 + slope * slope);
        for (; column < end; ++column) {
            const double centre = from.y() + slope * (column - from.x());
            const double low = centre - halfHeight;
            const double high = centre + halfHeight;
            // Rows between the edges all across the column are covered whole.
            const double lowest = std::max(low, low + slope);
            const double highest = std::min(high, high + slope);
            const int first = std::max(band.top(), int(std::floor(std::min(low, low + slope))));
            const int last = std::min(band.bottom(), int(std::ceil(std::max(high, high + slope))) - 1);
            for (int row = first; row <= last; ++row) {
                int coverage = 255;
                if (row < lowest || row + 1 > highest) {
                    const double share
                        = shareAbove(high - row, slope, perSlope) - shareAbove(low - row, slope, perSlope);
                    coverage = int(std::clamp(share, 0.0, 1.0) * 255 + 0.5);
                    if (coverage <= 0)
                        continue;
                }
                auto& pixel = reinterpret_cast<QRgb*>(bits + row * bytesPerLine)[column];
                pixel = shaded[coverage] + scaled(pixel, through[coverage]);
            }
        }
    }
}

}

void SineWaveView::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (layer_.size() != pixels) {
        layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
    }
    const Samples& samples = currentSamples();
    shown_ = waveBand(samples);
    const QRect band = shown_ & event->rect();
    if (band.isEmpty())
        return;
    // The waves are drawn into a layer of their own, in device pixels, then laid over what is behind
    // in one go: a wave is a line whose height is known for every column, far quicker to shade
    // column by column than to stroke as a general path at every frame.
    const QRect pixelBand
        = QRectF(band.x() * ratio, band.y() * ratio, band.width() * ratio, band.height() * ratio).toAlignedRect()
        & layer_.rect();
    std::fill_n(reinterpret_cast<QRgb*>(layer_.scanLine(pixelBand.top())),
        std::size_t(layer_.bytesPerLine() / 4) * pixelBand.height(), QRgb(0));
    std::vector<QPointF> points;
    for (int i = 0; i < numberOfWaves_; ++i) {
        // The first wave is the boldest; later ones are thinner and fainter.
        const double progress = 1.0 - double(i) / numberOfWaves_;
        const double opacity = std::min(1.0, progress / 3.0 * 2.0 + 1.0 / 3.0);
        QColor color = waveColor_;
        color.setAlphaF(float(color.alphaF() * opacity));
        points.clear();
        for (std::size_t k = 0; k < samples.x.size(); ++k)
            points.emplace_back(samples.x[k] * ratio, samples.y[std::size_t(i)][k] * ratio);
        // A line of width 0 is a hairline, one device pixel wide.
        const double lineWidth = i == 0 ? primaryWaveLineWidth_ : secondaryWaveLineWidth_;
        drawLine(layer_, points, lineWidth > 0 ? lineWidth * ratio : 1.0, qPremultiply(color.rgba()), pixelBand);
    }
    QPainter painter(this);
    painter.drawImage(QRectF(band), layer_, QRectF(pixelBand));
}
