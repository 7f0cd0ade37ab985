#include "ui_kit/ColorHelpers.h"

#include <algorithm>

std::optional<QColor> lighter(const QColor& color, double by)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended components, so that a colour already outside 0...1 keeps its values.
    const QColor rgb = color.toExtendedRgb();
    const auto shift = [by](float component) { return std::min(double(component) + by / 100.0, 1.0); };
    QColor result = QColor::fromRgbF(
        float(shift(rgb.redF())), float(shift(rgb.greenF())), float(shift(rgb.blueF())), rgb.alphaF());
    return result;
}
