/*
 * Keeps corner radius, border width and border colour on the view's layer; the getters only look
 * the layer up, reporting 0 or no colour when it is not there, while the setters go through
 * layer().
 */
#include "ui_kit/DesignableUIView.h"

DesignableUIView::DesignableUIView(QWidget* parent)
    : View(parent)
{
}

double DesignableUIView::cornerRadius() const
{
    return ViewLayer::find(this) ? ViewLayer::find(this)->cornerRadius() : 0;
}

void DesignableUIView::setCornerRadius(double radius)
{
    layer().setCornerRadius(radius);
    // Clipping follows the radius, so 0 or a negative radius turns it off.
    layer().setMasksToBounds(radius > 0);
}

double DesignableUIView::borderWidth() const
{
    return ViewLayer::find(this) ? ViewLayer::find(this)->borderWidth() : 0;
}

void DesignableUIView::setBorderWidth(double width) { layer().setBorderWidth(width); }

std::optional<QColor> DesignableUIView::borderColor() const
{
    return ViewLayer::find(this) ? ViewLayer::find(this)->borderColor() : std::nullopt;
}

void DesignableUIView::setBorderColor(const std::optional<QColor>& color) { layer().setBorderColor(color); }
