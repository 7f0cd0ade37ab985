/*
 * Shows the small star as a tinted template image that starts invisible at a fifth of its size;
 * fill hands the pop-in to StarLook.
 */
#include "controls/TinyStar.h"

#include "controls/Star.h"
#include "ui_kit/ImageHelpers.h"

TinyStar::TinyStar(QWidget* parent)
    : ImageView(parent)
{
}

void TinyStar::awakeFromNib()
{
    applyTemplateImage();
    View::setAlpha(this, 0);
    View::setTransform(this, QTransform::fromScale(0.2, 0.2));
}

void TinyStar::setTintColor(const QColor& color)
{
    ImageView::setTintColor(color);
    // The image and template mode are set again after the base class takes the tint.
    applyTemplateImage();
}

void TinyStar::fill() { StarLook::springFilled(this); }

void TinyStar::applyTemplateImage()
{
    setImage(sharedImageNamed(imageName));
    setRenderingMode(RenderingMode::alwaysTemplate);
}
