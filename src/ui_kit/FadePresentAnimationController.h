#pragma once

#include "ui_kit/ViewControllerTransitioning.h"

// Presents a screen by fading the old screen's subviews out and the new screen's in, one after the
// other from top to bottom, each sinking or rising 10 points.
class FadePresentAnimationController : public ViewControllerAnimatedTransitioning {
public:
    // The length of each subview's fade, in seconds.
    static constexpr double ANIM_DURATION = 0.6;

    [[nodiscard]] double transitionDuration(const TransitionContext* context) const override;
    void animateTransition(TransitionContext& context) override;
};
