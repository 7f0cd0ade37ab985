#pragma once

#include "model/GameConfig.h"
#include "ui_kit/StyledStatusBarViewController.h"

#include <optional>

class ColoredButton;
class PauseViewControllerDelegate;
class QLabel;
class VisualEffectView;

// Lies over the frozen game, blurring it: resume fades the overlay out and lets the game go on;
// main menu closes the pause screen, the game and the screen that opened the game at once.
class PauseViewController : public StyledStatusBarViewController {
    Q_OBJECT

public:
    explicit PauseViewController(QObject* parent = nullptr);
    ~PauseViewController() override;

    [[nodiscard]] ColoredButton* resumeButton() const { return resumeButton_; }
    [[nodiscard]] ColoredButton* mainMenuButton() const { return mainMenuButton_; }
    [[nodiscard]] VisualEffectView* visualEffectView() const { return visualEffectView_; }

    // The paused game's configuration: its training mode colours the buttons. Required before the
    // view loads.
    [[nodiscard]] const std::optional<GameConfig>& config() const { return config_; }
    void setConfig(const GameConfig& config) { config_ = config; }

    [[nodiscard]] PauseViewControllerDelegate* delegate() const { return delegate_; }
    // Not owned: the game screen, which presents this one.
    void setDelegate(PauseViewControllerDelegate* delegate) { delegate_ = delegate; }

    [[nodiscard]] bool shouldResumeGameUponDismissal() const { return shouldResumeGameUponDismissal_; }

    // Actions of the two buttons.
    void onPlay();
    void onMainMenu();
    // Esc resumes the game.
    bool backAction() override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    virtual void setupButtons();
    virtual void hideContent();
    virtual void showContent();
    virtual void setupBlur();
    virtual void fadeOutAndDismiss();
    void setSubviewsAlpha(double alpha);

private:
    ColoredButton* resumeButton_ = nullptr;
    ColoredButton* mainMenuButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    std::optional<GameConfig> config_;
    PauseViewControllerDelegate* delegate_ = nullptr;
    VisualEffectView* visualEffectView_ = nullptr;
    bool shouldResumeGameUponDismissal_ = false;
};
