#pragma once

#include "ui_kit/ViewController.h"

// A screen that asks for no status bar and, were there one, light text on a dark background.
class StyledStatusBarViewController : public ViewController {
    Q_OBJECT

public:
    using ViewController::ViewController;

    [[nodiscard]] StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::lightContent; }
    [[nodiscard]] bool prefersStatusBarHidden() const override { return true; }
};
