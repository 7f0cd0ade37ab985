#pragma once

#include "controls/ColoredViewController.h"
#include "model/VelkUserDefaults.h"

#include <QList>

class RoundShadowButton;
class SettingsHeaderBar;

// Where the user picks the colour theme: one round button per theme, the current one with a check
// mark. A tap chooses the theme at once; the tab bar follows the setting by itself.
class ThemeViewController : public ColoredViewController {
    Q_OBJECT

public:
    static inline const QString storyboardIdentifier = QStringLiteral("themeViewController");
    static inline const QString checkMark = QStringLiteral("✓");
    // The themes on offer; each index has its picture "theme" + index in the bundle.
    static constexpr int themeCount = VelkUserDefaults::themeCount;

    explicit ThemeViewController(QObject* parent = nullptr);

    // One per theme; the tag of each is its theme's index.
    [[nodiscard]] const QList<RoundShadowButton*>& themeButtons() const { return themeButtons_; }

    void clearCheckMarks();
    void themeButtonTapped(RoundShadowButton* button);
    void showCheckMark(RoundShadowButton* button);
    void refreshBackground();
    void backPressed();

    bool backAction() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();

    SettingsHeaderBar* header_ = nullptr;
    QList<RoundShadowButton*> themeButtons_;
    // Each button sits in a holder of its own with room for its shadow, so that the shadow, placed
    // once, moves with the button when the window changes size.
    QList<QWidget*> holders_;
};
