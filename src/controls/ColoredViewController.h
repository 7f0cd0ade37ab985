#pragma once

#include "ui_kit/ImageView.h"
#include "ui_kit/StyledStatusBarViewController.h"

#include <QPointer>

// A screen that shows the current theme's picture full-screen behind its content, refreshed at
// every appearance so that a theme change shows when the screen comes back.
class ColoredViewController : public StyledStatusBarViewController {
    Q_OBJECT

public:
    using StyledStatusBarViewController::StyledStatusBarViewController;

    // The full-screen theme picture; none until the view has loaded.
    [[nodiscard]] ImageView* colorImageView() const { return colorImageView_; }

    // Makes the screen's own background clear and, once, puts the picture view behind everything.
    virtual void setupBackground();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<ImageView> colorImageView_;
};
