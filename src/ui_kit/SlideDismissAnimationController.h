#pragma once

#include "ui_kit/SwipeInteractionController.h"
#include "ui_kit/ViewControllerTransitioning.h"

#include <memory>

// Dismisses a screen by sliding it out to the right while the screen under it comes back from the
// left, on a spring; a swipe can drive it (interactionController).
class SlideDismissAnimationController : public ViewControllerAnimatedTransitioning {
public:
    // The swipe of the screen being dismissed, set by whoever makes this animator.
    std::shared_ptr<SwipeInteractionController> interactionController;

    [[nodiscard]] double transitionDuration(const TransitionContext* context) const override;
    void animateTransition(TransitionContext& context) override;
};
