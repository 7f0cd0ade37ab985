/*
 * Paints the image in points, placed in the view by the content mode; its natural size is its
 * pixel size over its device pixel ratio. Each setter stores its value and schedules a repaint.
 */
#include "ui_kit/ImageView.h"

#include "ui_kit/ImageHelpers.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent)
    : View(parent)
{
}

ImageView::ImageView(const QImage& image, QWidget* parent)
    : View(parent)
    , image_(image)
{
}

void ImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    update();
}

void ImageView::setRenderingMode(RenderingMode mode)
{
    renderingMode_ = mode;
    update();
}

void ImageView::setTintColor(const QColor& color)
{
    tint_ = color;
    update();
}

QSize ImageView::sizeHint() const
{
    if (image_.isNull())
        return QSize(0, 0);
    // A 60 × 40 pixel image at ratio 2 asks for 30 × 20 points.
    return (QSizeF(image_.size()) / image_.devicePixelRatio()).toSize();
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // A template image is tinted anew at every paint; the const reference keeps that temporary
    // alive for the rest of the method.
    const QImage& shown = renderingMode_ == RenderingMode::alwaysTemplate ? tinted(image_, tintColor()) : image_;
    const QSizeF natural = QSizeF(shown.size()) / shown.devicePixelRatio();
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    QRectF target = bounds;
    switch (contentMode_) {
    case ContentMode::scaleToFill:
        break;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
        // A 30 × 20 image in a 100 × 100 view fits to 100 × 66.7 or fills to 150 × 100, centred
        // either way; the clip cuts off the fill's overflow.
        const QSizeF scaled = natural.scaled(bounds.size(),
            contentMode_ == ContentMode::scaleAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), scaled);
        target.moveCenter(bounds.center());
        painter.setClipRect(bounds);
        break;
    }
    case ContentMode::center:
        target = QRectF(QPointF(0, 0), natural);
        target.moveCenter(bounds.center());
        break;
    }
    painter.drawImage(target, shown);
}
