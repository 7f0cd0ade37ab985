/*
 * Gives every screen that this onboarding screen presents by segue the same slide-in animator.
 * prepare makes this object the destination's transitioning delegate, and
 * animationControllerForPresented then returns the one shared animator, whatever controllers it is
 * given.
 */
#include "onboarding_settings/OnboardingViewController.h"

#include "ui_kit/SlidePresentAnimationController.h"
#include "ui_kit/Storyboard.h"

OnboardingViewController::OnboardingViewController(QObject* parent)
    : ColoredViewController(parent)
    , presentAnimationController_(std::make_shared<SlidePresentAnimationController>())
{
}

OnboardingViewController::~OnboardingViewController() = default;

void OnboardingViewController::prepare(StoryboardSegue& segue, const std::any& sender)
{
    ColoredViewController::prepare(segue, sender);
    segue.destination()->setTransitioningDelegate(this);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> OnboardingViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    return presentAnimationController_;
}
