/*
 * Loads the button's image once when the button is built, tinting it if a colour is given, and
 * paints it at its natural size in the button's centre, at half opacity while pressed. The back
 * factory sets the name, the screen-reader text and the parent in one call.
 */
#include "training/IconButton.h"

#include "platform/Localization.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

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

IconButton* IconButton::back(const QString& objectName, QWidget* parent)
{
    auto* button = new IconButton(QStringLiteral("back_arrow"));
    button->setObjectName(objectName);
    button->setAccessibleName(localized("Back"));
    View::addSubview(parent, button);
    return button;
}

void IconButton::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.5);
    // The target is measured in logical pixels: a 48×48 image at device pixel ratio 2 is drawn
    // 24×24, then centred in the button's rect.
    QRectF target(QPointF(0, 0), QSizeF(image_.size()) / image_.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, image_);
}
