#include "ui_kit/ButtonBackground.h"

#include "ui_kit/Button.h"
#include "ui_kit/View.h"

#include <QPainter>

void setBackgroundColor(Button* button, const QColor& color)
{
    const QSize size = button->size();
    if (!size.isEmpty()) {
        // Drawn at scale 1, as the layer it stands for is rendered.
        QImage background(size, QImage::Format_ARGB32_Premultiplied);
        background.fill(color);
        button->setBackgroundImage(background, ControlState::normal);
    }
    ViewLayer& layer = View::layer(button);
    layer.setCornerRadius(6);
    layer.setMasksToBounds(true);
}
