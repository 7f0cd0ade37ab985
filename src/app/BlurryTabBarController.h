#pragma once

#include "ui_kit/TabBarController.h"

#include <QMetaObject>

#include <optional>

// The main tabbed screen: its tab bar draws no background of its own but a light blur of the
// content behind it, and its tints are taken from the current theme's picture, following every
// change of "themeIndex".
class BlurryTabBarController : public TabBarController {
    Q_OBJECT

public:
    using TabBarController::TabBarController;
    ~BlurryTabBarController() override;

    // Computes the tints from the theme picture's average colour off the main thread (the build
    // stores that colour in the picture's file) and applies them on it.
    virtual void updateTintColors();

    [[nodiscard]] bool isObservingTheme() const { return themeObserver_.has_value(); }

protected:
    void viewDidLoad() override;

private:
    std::optional<QMetaObject::Connection> themeObserver_;
};
