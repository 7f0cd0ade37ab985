#include "controls/RoundShadowButton.h"

#include "ui_kit/View.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

constexpr int blurMargin = int(RoundShadowView::shadowRadius * 2);

// Three box blurs of the alpha channel come close to a Gaussian blur of the given radius.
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

RoundShadowView::RoundShadowView(QWidget* superview, const QRectF& frame, const QPainterPath& shadowPath)
    : QWidget(superview)
    , frame_(frame)
    , shadowPath_(shadowPath)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(frame.toAlignedRect().adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin));
}

void RoundShadowView::paintEvent(QPaintEvent*)
{
    const double ratio = devicePixelRatioF();
    if (shadow_.isNull() || shadow_.size() != size() * ratio) {
        QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            painter.translate(frame_.topLeft() - QPointF(geometry().topLeft()) + shadowOffset);
            painter.fillPath(shadowPath_, Qt::black);
        }
        const QImage alpha = blurredAlpha(shape, int(std::lround(shadowRadius * ratio)));
        shadow_ = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        shadow_.fill(Qt::black);
        QPainter mask(&shadow_);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawImage(0, 0, alpha);
        mask.end();
        shadow_.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(0, 0, shadow_);
}

RoundShadowButton::RoundShadowButton(QWidget* parent)
    : Button(parent)
{
}

void RoundShadowButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    if (shadowAdded_)
        return;
    shadowAdded_ = true;
    // Siblings are added once this paint has finished, not in the middle of it.
    QMetaObject::invokeMethod(this, &RoundShadowButton::addShadow, Qt::QueuedConnection);
}

void RoundShadowButton::addShadow()
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    const double radius = View::layer(this).cornerRadius();
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size()), radius, radius);
    auto* shadow = new RoundShadowView(superview, View::frame(this), path);
    shadow->show();
    shadow->raise();
    raise();
}
