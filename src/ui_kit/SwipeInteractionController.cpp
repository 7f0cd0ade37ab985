#include "ui_kit/SwipeInteractionController.h"

#include "ui_kit/ViewController.h"

#include <algorithm>
#include <cstdio>

void SwipeInteractionController::attach(ViewController* screen)
{
    viewController_ = screen;
    new ScreenEdgePanGestureRecognizer(
        screen->view(), [this](ScreenEdgePanGestureRecognizer& gesture) { handleGesture(gesture); });
}

void SwipeInteractionController::handleGesture(ScreenEdgePanGestureRecognizer& gesture)
{
    const QWidget* reference = gesture.view() ? gesture.view()->parentWidget() : nullptr;
    const double translation = gesture.translation(reference).x();
    switch (gesture.state()) {
    case ScreenEdgePanGestureRecognizer::State::began:
        if (!viewController_)
            return;
        interactionInProgress_ = true;
        viewController_->dismiss(true);
        break;
    case ScreenEdgePanGestureRecognizer::State::changed: {
        const float progress = std::clamp(static_cast<float>(translation / referenceDistance), 0.0f, 1.0f);
        shouldCompleteTransition_ = progress > 0.2f;
        updateInteractiveTransition(progress);
        break;
    }
    case ScreenEdgePanGestureRecognizer::State::ended:
        interactionInProgress_ = false;
        if (shouldCompleteTransition_)
            finishInteractiveTransition();
        else
            cancelInteractiveTransition();
        break;
    case ScreenEdgePanGestureRecognizer::State::cancelled:
        interactionInProgress_ = false;
        cancelInteractiveTransition();
        break;
    default:
        std::printf("Unsupported\n");
        std::fflush(stdout);
        break;
    }
}
