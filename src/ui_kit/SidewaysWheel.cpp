#include "ui_kit/SidewaysWheel.h"

#include <QWheelEvent>

#include <cstdlib>

double sidewaysWheelScroll(const QWheelEvent& event)
{
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    // A touchpad reports its swipe in pixels as well; a wheel only in eighths of a degree.
    const auto step = [&](int pixel, int eighths) { return pixel != 0 ? -pixel : -eighths / 120.0 * wheelNotch; };
    if (std::abs(angle.x()) > std::abs(angle.y()) || std::abs(pixels.x()) > std::abs(pixels.y()))
        return step(pixels.x(), angle.x());
    if (event.modifiers() & Qt::ShiftModifier)
        return step(pixels.y(), angle.y());
    return 0;
}
