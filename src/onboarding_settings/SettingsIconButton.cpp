/*
 * A button that paints one named image centred within itself, at a set size or the image's own
 * size. The image can be clipped to rounded corners and is dimmed while the button is pressed.
 */
#include "onboarding_settings/SettingsIconButton.h"

#include "ui_kit/ImageHelpers.h"

#include <QPainter>
#include <QPainterPath>

SettingsIconButton::SettingsIconButton(const QString& imageName, QWidget* parent)
    : Button(parent)
    , image_(sharedImageNamed(imageName))
{
    setCursor(Qt::PointingHandCursor);
}

void SettingsIconButton::setImageSize(const QSizeF& size)
{
    imageSize_ = size;
    // The size hint depends on the image size, so layouts are told to ask for it again.
    updateGeometry();
    update();
}

void SettingsIconButton::setImageCornerRadius(double radius)
{
    imageCornerRadius_ = radius;
    update();
}

QSize SettingsIconButton::sizeHint() const
{
    const QSizeF size = imageSize_.isValid() ? imageSize_ : image_.deviceIndependentSize();
    // Rounds up and keeps at least 44 each way: a 24 by 24 image gives 44 by 44, and a 60.5 by 20
    // one gives 61 by 44.
    return QSize(std::max(44, int(std::ceil(size.width()))), std::max(44, int(std::ceil(size.height()))));
}

void SettingsIconButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The 60% opacity is the only feedback for a pressed button.
    if (isDown())
        painter.setOpacity(0.6);
    const QSizeF size = imageSize_.isValid() ? imageSize_ : image_.deviceIndependentSize();
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    if (imageCornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, imageCornerRadius_, imageCornerRadius_);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, image_);
}
