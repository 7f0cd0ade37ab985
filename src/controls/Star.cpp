/*
 * Gives a star image view a coloured child star that starts at a fifth of its size and fully
 * transparent, springs to full size and opacity when filled, and stays centred at its own size
 * hint whenever the parent is resized.
 */
#include "controls/Star.h"

#include "ui_kit/ImageHelpers.h"

#include <QtGlobal>

namespace StarLook {

void setEmpty(QWidget* star)
{
    View::setTransform(star, QTransform::fromScale(0.2, 0.2));
    View::setAlpha(star, 0);
}

void setFilled(QWidget* star)
{
    View::setTransform(star, QTransform());
    View::setAlpha(star, 1);
}

void springFilled(QWidget* star)
{
    View::animate(0.55, 0, 0.6, 0.8, AnimationOption::curveEaseOut, [star] { setFilled(star); });
}

}

Star::Star(QWidget* parent)
    : ImageView(parent)
{
}

QString Star::imageName(TrainingMode mode) { return QStringLiteral("star_") + mode.assetKey(); }

void Star::awakeFromNib()
{
    // A repeated call keeps the existing child instead of adding a second one.
    if (coloredStarImageView_)
        return;
    coloredStarImageView_ = new ImageView;
    coloredStarImageView_->setObjectName(QStringLiteral("coloredStarImageView"));
    coloredStarImageView_->setContentMode(ContentMode::scaleToFill);
    // The child starts in the empty look, so fill() has something to spring from.
    StarLook::setEmpty(coloredStarImageView_);
    View::addSubview(this, coloredStarImageView_);
    updateImage();
}

void Star::updateImage()
{
    // updateImage and fill need awakeFromNib to have made the child; called before it, they stop
    // the program.
    if (!coloredStarImageView_)
        qFatal("velk: a star was asked to show its mode before it was loaded from its layout");
    coloredStarImageView_->setImage(sharedImageNamed(imageName(trainingMode_)));
    centreColoredStar();
}

void Star::fill()
{
    if (!coloredStarImageView_)
        qFatal("velk: a star was asked to fill before it was loaded from its layout");
    StarLook::springFilled(coloredStarImageView_);
}

void Star::resizeEvent(QResizeEvent* event)
{
    ImageView::resizeEvent(event);
    centreColoredStar();
}

void Star::centreColoredStar()
{
    if (!coloredStarImageView_)
        return;
    // The filled star keeps its image's own size, centred on both axes.
    const QSize natural = coloredStarImageView_->sizeHint();
    // Integer halves round down: a 101-wide star with a 40-wide child puts the child at x 30.
    coloredStarImageView_->setGeometry(
        (width() - natural.width()) / 2, (height() - natural.height()) / 2, natural.width(), natural.height());
}
