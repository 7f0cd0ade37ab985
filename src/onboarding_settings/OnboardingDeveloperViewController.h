#pragma once

#include "ui_kit/ViewController.h"

class OnboardingDeveloperDelegate;
class QLabel;
class ScrollView;

// A page about the developer, to be read to its end before the onboarding goes on. The onboarding
// ends before it, so no user sees it.
class OnboardingDeveloperViewController : public ViewController {
    Q_OBJECT

public:
    explicit OnboardingDeveloperViewController(QObject* parent = nullptr);

    [[nodiscard]] ScrollView* scrollView() const { return scrollView_; }

    // Not owned: the onboarding, which owns the page.
    OnboardingDeveloperDelegate* delegate = nullptr;

    // Every scroll: the next button shows once the text has been scrolled to its end.
    void scrollViewDidScroll();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    ScrollView* scrollView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
};
