#pragma once

#include "ui_kit/ViewControllerTransitioning.h"

// Presents a screen by sliding it in from the right edge while the screen under it slides out to
// the left, on a spring.
class SlidePresentAnimationController : public ViewControllerAnimatedTransitioning {
public:
    [[nodiscard]] double transitionDuration(const TransitionContext* context) const override;
    void animateTransition(TransitionContext& context) override;
};
