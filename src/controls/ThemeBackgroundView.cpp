#include "controls/ThemeBackgroundView.h"

#include <QPainter>

ThemeBackgroundView::ThemeBackgroundView(QWidget* parent)
    : ImageView(parent)
{
}

void ThemeBackgroundView::paintEvent(QPaintEvent* event)
{
    if (image().isNull() || contentMode() != ContentMode::scaleToFill || renderingMode() != RenderingMode::original) {
        stretched_ = QImage();
        ImageView::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (stretched_.size() != pixels || stretched_.devicePixelRatio() != ratio || stretchedFrom_ != image().cacheKey()) {
        // The view's first paint, often in a window's first frame, draws the picture straight: that
        // frame does not wait for a copy only later repaints use. The next paint makes it.
        if (!paintedOnce_) {
            paintedOnce_ = true;
            ImageView::paintEvent(event);
            return;
        }
        // Stretched as a plain image view draws it, so that the picture is the same to the pixel; an
        // opaque picture stays opaque, so that drawing it is a copy.
        stretched_
            = QImage(pixels, image().hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        stretched_.setDevicePixelRatio(ratio);
        stretched_.fill(Qt::transparent);
        QPainter painter(&stretched_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), image());
        stretchedFrom_ = image().cacheKey();
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), stretched_);
}
