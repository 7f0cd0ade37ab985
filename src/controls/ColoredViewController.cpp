/*
 * Gives a screen a full-size theme picture behind its content. At load the view is made clear and
 * a picture view is added once, sent to the back and pinned to the edges; at each appearance it is
 * given the current theme picture.
 */
#include "controls/ColoredViewController.h"

#include "controls/ThemeBackground.h"
#include "controls/ThemeBackgroundView.h"

void ColoredViewController::viewDidLoad()
{
    StyledStatusBarViewController::viewDidLoad();
    setupBackground();
}

void ColoredViewController::setupBackground()
{
    QWidget* root = view();
    View::setBackgroundColor(root, QColor(Qt::transparent));
    // This guard keeps a repeated setup from stacking a second picture view.
    if (colorImageView_)
        return;
    colorImageView_ = new ThemeBackgroundView;
    colorImageView_->setObjectName(QStringLiteral("colorImageView"));
    colorImageView_->setContentMode(ImageView::ContentMode::scaleToFill);
    View::addSubview(root, colorImageView_);
    View::sendSubviewToBack(root, colorImageView_);
    View::pinEdges(colorImageView_, root);
}

void ColoredViewController::viewWillAppear(bool animated)
{
    StyledStatusBarViewController::viewWillAppear(animated);
    if (colorImageView_)
        colorImageView_->setImage(themeBackgroundImage());
}
