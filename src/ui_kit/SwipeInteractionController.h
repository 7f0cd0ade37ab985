#pragma once

#include "ui_kit/ScreenEdgePanGestureRecognizer.h"
#include "ui_kit/ViewControllerTransitioning.h"

#include <QPointer>

class ViewController;

// Lets a swipe from the left screen edge drag a screen away: the swipe starts the screen's
// dismissal and scrubs it; released beyond a fifth of 600 points it completes, otherwise it snaps back.
class SwipeInteractionController : public PercentDrivenInteractiveTransition {
public:
    // The distance of a swipe that dismisses the whole way.
    static constexpr double referenceDistance = 600;

    [[nodiscard]] bool interactionInProgress() const { return interactionInProgress_; }
    void setInteractionInProgress(bool value) { interactionInProgress_ = value; }
    [[nodiscard]] bool shouldCompleteTransition() const { return shouldCompleteTransition_; }
    void setShouldCompleteTransition(bool value) { shouldCompleteTransition_ = value; }
    [[nodiscard]] ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* screen) { viewController_ = screen; }

    // Remembers the screen and adds a left-edge pan recognizer to its view that drives this controller.
    void attach(ViewController* screen);
    void handleGesture(ScreenEdgePanGestureRecognizer& gesture);

private:
    bool interactionInProgress_ = false;
    bool shouldCompleteTransition_ = false;
    QPointer<ViewController> viewController_;
};
