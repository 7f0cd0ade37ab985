#pragma once

// How the page about the developer lets the onboarding go on once it has been read to the end.
class OnboardingDeveloperDelegate {
public:
    virtual ~OnboardingDeveloperDelegate() = default;
    virtual void showNextButton() = 0;
    virtual void hideNextButton() = 0;
};
