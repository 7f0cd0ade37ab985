/*
 * Presents a screen in two staggered waves. The outgoing screen's subviews fade out and sink 10
 * points in order of their top edge. Then the incoming screen takes the outgoing frame, its
 * subviews start transparent and 10 points low, and after one fade's length they fade in and rise
 * in the same order. In each wave a subview's start delay grows with the square root of its rank,
 * so later subviews bunch up. The last incoming animation's completion holds the context and
 * completes the transition.
 */
#include "ui_kit/FadePresentAnimationController.h"

#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// The stable sort keeps the subview order among subviews with the same top.
QList<QWidget*> sortedByTop(const QWidget* view)
{
    QList<QWidget*> subviews = View::subviews(view);
    std::stable_sort(subviews.begin(), subviews.end(),
        [](const QWidget* a, const QWidget* b) { return View::frame(a).y() < View::frame(b).y(); });
    return subviews;
}

}

double FadePresentAnimationController::transitionDuration(const TransitionContext* context) const
{
    if (!context || !context->toViewController())
        return 0.5;
    const auto n = double(View::subviews(context->toViewController()->view()).size());
    // The transition ends with the last incoming fade: for 5 subviews, 2 × 0.6 + 0.2 × √4 = 1.6
    // seconds.
    return 2 * ANIM_DURATION + 0.2 * std::sqrt(std::max(0.0, n - 1));
}

void FadePresentAnimationController::animateTransition(TransitionContext& context)
{
    QWidget* fromView = context.fromViewController()->view();
    QWidget* toView = context.toViewController()->view();
    const auto options = AnimationOption::allowUserInteraction | AnimationOption::beginFromCurrentState
        | AnimationOption::curveEaseOut;

    const QList<QWidget*> outgoing = sortedByTop(fromView);
    for (int i = 0; i < outgoing.size(); ++i) {
        QWidget* subview = outgoing.at(i);
        View::animate(ANIM_DURATION, 0.2 * std::sqrt(double(i)), 5.0, 0.1, options, [&] {
            View::setAlpha(subview, 0);
            View::setFrame(subview, View::frame(subview).translated(0, 10));
        });
    }

    View::performWithoutAnimation([&] {
        View::setFrame(toView, View::frame(fromView));
        for (QWidget* subview : View::subviews(toView)) {
            View::setAlpha(subview, 0);
            View::setFrame(subview, View::frame(subview).translated(0, 10));
        }
    });
    View::addSubview(context.containerView(), toView);

    const QList<QWidget*> incoming = sortedByTop(toView);
    auto keep = context.shared_from_this();
    // With nothing to animate, no completion would ever run, so the transition completes at once.
    if (incoming.isEmpty()) {
        keep->completeTransition(!keep->transitionWasCancelled());
        return;
    }
    for (int i = 0; i < incoming.size(); ++i) {
        QWidget* subview = incoming.at(i);
        View::Completion completion;
        if (i == incoming.size() - 1)
            completion = [keep](bool) { keep->completeTransition(!keep->transitionWasCancelled()); };
        View::animate(
            ANIM_DURATION, ANIM_DURATION + 0.2 * std::sqrt(double(i)), 5.0, 0.1, options,
            [&] {
                View::setAlpha(subview, 1);
                View::setFrame(subview, View::frame(subview).translated(0, -10));
            },
            std::move(completion));
    }
}
