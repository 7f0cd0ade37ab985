#include "controls/SineWaveView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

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
    update();
}

void SineWaveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = this->width();
    const double halfHeight = height() / 2.0;
    const double middle = width / 2;
    const double maxAmplitude = halfHeight - 4.0;

    for (int i = 0; i < numberOfWaves_; ++i) {
        // The first wave is the boldest; later ones are lower, thinner and fainter.
        const double progress = 1.0 - double(i) / numberOfWaves_;
        const double normedAmplitude = (1.5 * progress - 0.5) * amplitude_;
        const double opacity = std::min(1.0, progress / 3.0 * 2.0 + 1.0 / 3.0);
        QColor color = waveColor_;
        color.setAlphaF(float(color.alphaF() * opacity));

        QPainterPath wave;
        for (double x = 0; x < width + density_; x += density_) {
            const double clampedX = std::min(x, width);
            // Pinned at both ends, full height in the middle.
            const double scaling = 1.0 - std::pow(clampedX / middle - 1.0, 2.0);
            const double y = scaling * maxAmplitude * normedAmplitude
                    * std::sin(2 * std::numbers::pi * (clampedX / width) * frequency_ + phase_)
                + halfHeight;
            if (x == 0)
                wave.moveTo(clampedX, y);
            else
                wave.lineTo(clampedX, y);
        }
        painter.setPen(QPen(color, i == 0 ? primaryWaveLineWidth_ : secondaryWaveLineWidth_, Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(wave);
    }
}
