/*
 * Builds a button from one shared image, tinted once at construction when a colour is given. It
 * paints the image centred at its own size or a set size, clipped to rounded corners when a radius
 * is set, and dimmed while pressed. The size hint keeps a tap area of at least 44 by 44 around a
 * smaller image.
 */
#include "controls/IconButton.h"

#include "platform/Localization.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

#include <QPainter>
#include <QPainterPath>

IconButton::IconButton(const QString& imageName, const std::optional<QColor>& tint, QWidget* parent)
    : Button(parent)
    , image_(sharedImageNamed(imageName))
{
    // A missing image is left null, so nothing is tinted and paintEvent draws nothing.
    if (tint && !image_.isNull())
        image_ = tinted(image_, *tint);
    setAccessibleName(imageName);
    setCursor(Qt::PointingHandCursor);
}

IconButton* IconButton::back(const QString& objectName, QWidget* parent)
{
    auto* button = new IconButton(QStringLiteral("back_arrow"));
    button->setObjectName(objectName);
    button->setAccessibleName(localized("Back"));
    if (parent)
        View::addSubview(parent, button);
    return button;
}

void IconButton::setImageSize(const QSizeF& size)
{
    imageSize_ = size;
    updateGeometry();
    update();
}

void IconButton::setImageCornerRadius(double radius)
{
    imageCornerRadius_ = radius;
    update();
}

QSizeF IconButton::drawnSize() const { return imageSize_.isValid() ? imageSize_ : image_.deviceIndependentSize(); }

QSize IconButton::sizeHint() const
{
    const QSizeF size = drawnSize();
    // Example: a 24 by 16 image hints 44 by 44, and a 60 by 30 image hints 60 by 44.
    return QSize(std::max(44, int(std::ceil(size.width()))), std::max(44, int(std::ceil(size.height()))));
}

void IconButton::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A pressed button dims, as a touch screen's buttons do.
    if (isDown())
        painter.setOpacity(0.6);
    QRectF target(QPointF(0, 0), drawnSize());
    // Centring in the button's rect keeps the image in the middle of the larger tap area.
    target.moveCenter(QRectF(rect()).center());
    if (imageCornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, imageCornerRadius_, imageCornerRadius_);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, image_);
}
