/*
 * Slides the incoming and outgoing screens vertically by one window height in a single spring
 * animation, over a still copy of the theme picture placed behind both in the container. Both
 * screens' own theme backgrounds are cleared for the slide and set back to the current theme
 * picture once it completes, so only the still picture shows behind them while they move.
 * applyBackgroundImage walks a screen and then its children recursively, parent before children.
 */
#include "controls/VerticalSlideAnimationController.h"

#include "controls/ColoredViewController.h"
#include "ui_kit/ImageView.h"
#include "controls/ThemeBackground.h"
#include "ui_kit/View.h"
#include "ui_kit/Window.h"

VerticalSlideAnimationController::VerticalSlideAnimationController(Direction direction)
    : direction_(direction)
{
}

double VerticalSlideAnimationController::transitionDuration(const TransitionContext*) const { return 0.55; }

void VerticalSlideAnimationController::animateTransition(TransitionContext& context)
{
    QWidget* container = context.containerView();
    ViewController* from = context.fromViewController();
    ViewController* to = context.toViewController();
    QWidget* fromView = from->view();
    QWidget* toView = to->view();
    // The whole screen, which is the window here.
    const QWidget* screen = container->window();
    const double w = screen->width();
    const double h = screen->height();

    // The outgoing view is added last so it sits above the incoming one; the still picture is then
    // pushed beneath both.
    View::addSubview(container, toView);
    View::addSubview(container, fromView);
    View::setBackgroundColor(container, QColor(Qt::transparent));
    auto* still = new ImageView(themeBackgroundImage());
    View::addSubview(container, still);
    View::sendSubviewToBack(container, still);
    View::pinEdges(still, container);

    View::performWithoutAnimation([&] {
        // Example with h = 800 and direction above: the incoming view starts at y = -800 and,
        // moved by shift = 800, ends at 0, while the outgoing one goes from 0 to 800.
        View::setFrame(toView, QRectF(0, direction_ == Direction::above ? -h : h, w, h));
        if (direction_ == Direction::below)
            View::layoutIfNeeded(toView);
    });
    applyBackgroundImage(std::nullopt, to);
    applyBackgroundImage(std::nullopt, from);

    const double shift = direction_ == Direction::above ? h : -h;
    const QRectF fromFrame = View::frame(fromView);
    const QRectF toFrame = View::frame(toView);
    // keep holds the transition context alive until completion; the guarded pointers turn null if
    // a screen, its view or the still picture is deleted during the slide, and each use checks
    // them first.
    auto keep = context.shared_from_this();
    QPointer<ImageView> guardedStill(still);
    QPointer<ViewController> guardedFrom(from);
    QPointer<ViewController> guardedTo(to);
    QPointer<QWidget> guardedToView(toView);
    View::animate(
        transitionDuration(&context), 0, 0.8, 0.6,
        AnimationOption::allowUserInteraction | AnimationOption::beginFromCurrentState,
        [&] {
            View::setFrame(toView, toFrame.translated(0, shift));
            View::setFrame(fromView, fromFrame.translated(0, shift));
        },
        [this, keep, guardedStill, guardedFrom, guardedTo, guardedToView](bool) {
            if (guardedStill) {
                guardedStill->hide();
                guardedStill->deleteLater();
            }
            keep->completeTransition(true);
            const QImage background = themeBackgroundImage();
            if (guardedTo)
                applyBackgroundImage(background, guardedTo);
            if (guardedFrom)
                applyBackgroundImage(background, guardedFrom);
            if (auto* window = Window::keyWindow(); window && guardedToView)
                View::addSubview(window, guardedToView);
        });
}

void VerticalSlideAnimationController::applyBackgroundImage(const std::optional<QImage>& image, ViewController* screen)
{
    if (auto* themed = qobject_cast<ColoredViewController*>(screen)) {
        themed->setupBackground();
        themed->colorImageView()->setImage(image.value_or(QImage()));
    }
    for (ViewController* child : screen->children())
        applyBackgroundImage(image, child);
}
