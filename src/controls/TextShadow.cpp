#include "controls/TextShadow.h"

#include "ui_kit/ViewLayer.h"

#include <QColor>

void addTextShadow(QWidget* label)
{
    ViewLayer& layer = ViewLayer::of(label);
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowOpacity(1.0);
    layer.setShadowRadius(1.5);
    layer.setShadowOffset(QPointF(0, 0.5));
}
