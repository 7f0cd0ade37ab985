#pragma once

// How a page of the onboarding that waits for the user's input tells the onboarding what it has.
class OnboardingDataEntryDelegate {
public:
    virtual ~OnboardingDataEntryDelegate() = default;
    virtual void showNextButton() = 0;
    virtual void hideNextButton() = 0;
    virtual void goToNextPage() = 0;
};
