#pragma once

#include "ui_kit/ViewControllerTransitioning.h"

#include <QImage>

#include <optional>

class ViewController;

// Where the incoming screen of a vertical slide comes from.
enum class Direction {
    above, // comes down from above the screen (presenting)
    below, // comes up from below (dismissing)
};

// Moves two themed screens vertically together over one still theme picture: while they slide
// they show no background of their own.
class VerticalSlideAnimationController : public ViewControllerAnimatedTransitioning {
public:
    explicit VerticalSlideAnimationController(Direction direction);

    [[nodiscard]] Direction direction() const { return direction_; }

    [[nodiscard]] double transitionDuration(const TransitionContext* context) const override;
    void animateTransition(TransitionContext& context) override;

    // Gives the screen and, in order, all its child screens the background picture `image` (none
    // clears it), for every one that shows the theme background.
    void applyBackgroundImage(const std::optional<QImage>& image, ViewController* screen);

private:
    Direction direction_;
};
