#pragma once

#include "onboarding_settings/OnboardingDataEntryDelegate.h"
#include "onboarding_settings/OnboardingDeveloperDelegate.h"
#include "onboarding_settings/OnboardingNameDelegate.h"
#include "onboarding_settings/OnboardingViewController.h"
#include "onboarding_settings/ReminderPermission.h"

#include <QStringList>

#include <vector>

class Button;
class ScrollView;

// The onboarding ("confetti"): seven pages side by side, moved one page on by the next button, the
// no-thanks button and the pages themselves. On the way it stores the user's name, e-mail address,
// instrument, goals and reminder time and asks to send notifications; at the end it presents the
// main screen and remembers that the tutorial has been seen.
class OnboardingContainerViewController : public OnboardingViewController,
                                          public OnboardingDataEntryDelegate,
                                          public OnboardingNameDelegate,
                                          public OnboardingDeveloperDelegate {
    Q_OBJECT

public:
    static inline const QString storyboardIdentifier = QStringLiteral("confetti");
    // The pages, in order.
    static inline const QStringList pageIdentifiers = { QStringLiteral("onboarding1"), QStringLiteral("onboarding2"),
        QStringLiteral("onboarding3"), QStringLiteral("onboarding4"), QStringLiteral("onboarding5"),
        QStringLiteral("onboarding6"), QStringLiteral("onboarding7") };
    static constexpr int reminderPage = 5;
    static constexpr double waitingScrollDelay = 0.3;
    static constexpr double scrollDuration = 0.55;
    static constexpr double permissionGrantedDelay = 0.5;

    explicit OnboardingContainerViewController(QObject* parent = nullptr);
    ~OnboardingContainerViewController() override;

    [[nodiscard]] ScrollView* scrollView() const { return scrollView_; }
    [[nodiscard]] Button* nextButton() const { return nextButton_; }
    [[nodiscard]] Button* defaultButton() const override { return nextButton_; }
    [[nodiscard]] Button* noThanksButton() const { return noThanksButton_; }
    [[nodiscard]] int page() const { return page_; }
    [[nodiscard]] const std::vector<ViewController*>& viewControllers() const { return viewControllers_; }
    [[nodiscard]] bool notificationPermissionGranted() const { return notificationPermissionGranted_; }
    // Whether the pages move towards the page right now.
    [[nodiscard]] bool isScrolling() const { return scrolling_; }

    void setupPages();
    void nextTapped();
    void noThanksTapped();
    void advancePage();

    void showNextButton() override;
    void hideNextButton() override;
    void goToNextPage() override;
    void nameEntered(const QString& name) override;
    void emailEntered(const QString& email) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();
    void requestNotificationPermission();
    void permissionAnswered(ReminderPermission::Answer answer);
    // Says why reminders cannot be had (no notification service, or a refusal) and offers to go on
    // without one, as "No thanks" does.
    void showReminderUnavailableAlert(ReminderPermission::Answer cause);
    void scrollToPage(double delay);
    void arrivedAtPage();
    // Keyboard focus stays on the page in sight (and on the buttons): a page out of sight takes no
    // input, so that Tab cannot walk into it and pull it into view.
    void enablePages(int from, int to);
    void updateStartPageAnimation();
    void endFlow();
    [[nodiscard]] bool busy() const;

    ScrollView* scrollView_ = nullptr;
    Button* nextButton_ = nullptr;
    Button* noThanksButton_ = nullptr;
    int page_ = 0;
    std::vector<ViewController*> viewControllers_;
    bool notificationPermissionGranted_ = false;
    bool scrolling_ = false;
    int scrollGeneration_ = 0;
    bool permissionPending_ = false;
    bool flowEnded_ = false;
};
