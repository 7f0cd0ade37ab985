#pragma once

#include "controls/ColoredViewController.h"

#include <memory>

class SlidePresentAnimationController;

// A themed screen of the onboarding: every screen it presents slides in from the right, with the
// one slide animator it keeps for all of them.
class OnboardingViewController : public ColoredViewController, public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    explicit OnboardingViewController(QObject* parent = nullptr);
    ~OnboardingViewController() override;

    [[nodiscard]] const std::shared_ptr<SlidePresentAnimationController>& presentAnimationController() const
    {
        return presentAnimationController_;
    }

    void prepare(StoryboardSegue& segue, const std::any& sender) override;

    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;

private:
    std::shared_ptr<SlidePresentAnimationController> presentAnimationController_;
};
