#pragma once

#include "controls/ColoredViewController.h"
#include "onboarding_settings/SettingsTableViewControllerDelegate.h"

#include <QPointer>
#include <QUrl>

class SettingsHeaderBar;
class IconButton;
class SettingsTableViewController;
class Button;

// The settings screen: a header with the icon of another app of the maker and a close button, and
// the embedded settings table, whose rows that lead away it serves: the theme picker and the other
// apps slide in vertically, the review page opens in the browser, support is a mail to the maker.
class SettingsViewController : public ColoredViewController,
                               public SettingsTableViewControllerDelegate,
                               public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    static inline const QString storyboardIdentifier = QStringLiteral("settings");
    static inline const QString embedSegueIdentifier = QStringLiteral("settingsTableViewEmbed");
    static inline const QString supportSubject = QStringLiteral("Velk Help & Support");

    explicit SettingsViewController(QObject* parent = nullptr);

    [[nodiscard]] const QUrl& quintelURL() const { return quintelURL_; }
    [[nodiscard]] SettingsTableViewController* settingsTableViewController() const
    {
        return settingsTableViewController_;
    }
    [[nodiscard]] IconButton* topLeftIcon() const { return topLeftIcon_; }
    [[nodiscard]] Button* backButton() const { return backButton_; }

    void onTopLeftIcon();
    void onBack();
    void showApps() override;
    void showThemes() override;
    void contactSupport() override;
    void showMailUnavailableAlert();
    void openWriteReview() override;

    // The body of the support mail.
    [[nodiscard]] static QString supportMailBody();

    void prepare(StoryboardSegue& segue, const std::any& sender) override;
    bool backAction() override;

    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(
        ViewController* dismissed) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();
    void presentFromMain(const QString& identifier);

    QUrl quintelURL_;
    QPointer<SettingsTableViewController> settingsTableViewController_;
    SettingsHeaderBar* header_ = nullptr;
    IconButton* topLeftIcon_ = nullptr;
    Button* backButton_ = nullptr;
    QWidget* tableContainer_ = nullptr;
};
