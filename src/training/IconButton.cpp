#include "training/IconButton.h"

#include "ui_kit/ImageHelpers.h"

#include <QPainter>

IconButton::IconButton(const QString& imageName, const std::optional<QColor>& tint, QWidget* parent)
    : Button(parent)
    , image_(sharedImageNamed(imageName))
{
    if (tint && !image_.isNull())
        image_ = tinted(image_, *tint);
    setAccessibleName(imageName);
    setCursor(Qt::PointingHandCursor);
}

void IconButton::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.5);
    QRectF target(QPointF(0, 0), QSizeF(image_.size()) / image_.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, image_);
}
