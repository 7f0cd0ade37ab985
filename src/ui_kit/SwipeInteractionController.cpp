#include "ui_kit/SwipeInteractionController.h"

#include "ui_kit/ViewController.h"

#include <algorithm>
#include <cstdio>

namespace {

// Marks the recognizers that swipe controllers add, so that a later attach finds them.
const char* const swipeRecognizerName = "velkSwipeInteraction";

}

SwipeInteractionController::~SwipeInteractionController()
{
    // Later, not at once: the controller may be going away inside one of its recognizer's events.
    // Until then the recognizer finds the controller gone and does nothing.
    if (recognizer_)
        recognizer_->deleteLater();
}

void SwipeInteractionController::attach(ViewController* screen)
{
    delete recognizer_;
    viewController_ = screen;
    if (!screen)
        return;
    QWidget* view = screen->view();
    // A screen that attaches a new controller at each appearance keeps only the newest.
    for (auto* earlier : view->findChildren<ScreenEdgePanGestureRecognizer*>(
             QString::fromLatin1(swipeRecognizerName), Qt::FindDirectChildrenOnly))
        delete earlier;
    recognizer_ = new ScreenEdgePanGestureRecognizer(
        view, [this, alive = std::weak_ptr<int>(lifetime_)](ScreenEdgePanGestureRecognizer& gesture) {
            if (!alive.expired())
                handleGesture(gesture);
        });
    recognizer_->setObjectName(QString::fromLatin1(swipeRecognizerName));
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
