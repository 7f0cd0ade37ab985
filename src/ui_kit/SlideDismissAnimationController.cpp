/*
 * Dismisses by placing the screen underneath one container width to the left and behind the
 * leaving screen, then springing both right by a width over 0.6 seconds; the completion reports
 * the transition complete unless it was cancelled.
 */
#include "ui_kit/SlideDismissAnimationController.h"

#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"

double SlideDismissAnimationController::transitionDuration(const TransitionContext*) const { return 0.6; }

void SlideDismissAnimationController::animateTransition(TransitionContext& context)
{
    QWidget* container = context.containerView();
    QWidget* fromView = context.fromViewController()->view();
    QWidget* toView = context.toViewController()->view();
    // Every screen fills the window: a view made just now still has the size it was made with.
    const QSizeF size(container->size());
    // Set without animation so it starts off to the left even inside an enclosing animation block.
    View::performWithoutAnimation([&] { View::setFrame(toView, QRectF(QPointF(-size.width(), 0), size)); });
    View::addSubview(container, toView);
    View::sendSubviewToBack(container, toView);
    const QRectF fromFrame = View::frame(fromView);
    // keep holds the context alive until the completion runs.
    auto keep = context.shared_from_this();
    View::animate(
        transitionDuration(&context), 0, 0.8, 0.6,
        AnimationOption::allowUserInteraction | AnimationOption::beginFromCurrentState,
        [&] {
            View::setFrame(toView, QRectF(QPointF(0, 0), size));
            View::setFrame(fromView, fromFrame.translated(fromFrame.width(), 0));
        },
        [keep](bool) { keep->completeTransition(!keep->transitionWasCancelled()); });
}
