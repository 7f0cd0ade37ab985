#pragma once

#include "ui_kit/ScreenEdgePanGestureRecognizer.h"
#include "ui_kit/ViewControllerTransitioning.h"

#include <QPointer>

#include <memory>

class ViewController;

// Lets a swipe from the left screen edge drag a screen away: the swipe starts the screen's
// dismissal and scrubs it; released beyond a fifth of 600 points it completes, otherwise it snaps back.
class SwipeInteractionController : public PercentDrivenInteractiveTransition {
public:
    SwipeInteractionController() = default;
    // Takes its recognizer away with it, so that no drag reaches a controller that is gone.
    ~SwipeInteractionController() override;
    SwipeInteractionController(const SwipeInteractionController&) = delete;
    SwipeInteractionController& operator=(const SwipeInteractionController&) = delete;

    // The distance of a swipe that dismisses the whole way.
    static constexpr double referenceDistance = 600;

    [[nodiscard]] bool interactionInProgress() const { return interactionInProgress_; }
    void setInteractionInProgress(bool value) { interactionInProgress_ = value; }
    [[nodiscard]] bool shouldCompleteTransition() const { return shouldCompleteTransition_; }
    void setShouldCompleteTransition(bool value) { shouldCompleteTransition_ = value; }
    [[nodiscard]] ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* screen) { viewController_ = screen; }

    // Remembers the screen and adds a left-edge pan recognizer to its view that drives this controller.
    // A screen has one swipe recognizer: attaching again (this controller or another one, to this
    // screen or another) replaces the recognizer attached before.
    void attach(ViewController* screen);
    void handleGesture(ScreenEdgePanGestureRecognizer& gesture);

private:
    bool interactionInProgress_ = false;
    bool shouldCompleteTransition_ = false;
    QPointer<ViewController> viewController_;
    QPointer<ScreenEdgePanGestureRecognizer> recognizer_;
    // Expires with the controller: the recognizer's action checks it before it reaches the controller.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};
