#include "controls/TextShadow.h"

#include "ui_kit/ViewLayer.h"

#include <QColor>

void addTextShadow(QWidget* label)
{
    ViewLayer& layer = ViewLayer::of(label);
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowOpacity(0.8);
    layer.setShadowRadius(2);
    layer.setShadowOffset(QPointF(0, 0.5));
}
