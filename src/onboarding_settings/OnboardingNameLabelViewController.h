#pragma once

#include "controls/FittedLabel.h"
#include "ui_kit/ViewController.h"

class QLabel;

// The greeting page: the onboarding writes the user's name into it on arrival.
class OnboardingNameLabelViewController : public ViewController {
    Q_OBJECT

public:
    explicit OnboardingNameLabelViewController(QObject* parent = nullptr);

    [[nodiscard]] FittedLabel* nameLabel() const { return nameLabel_; }
    // Greets the user by that name and lays the page out again for the lines it takes.
    void greet(const QString& name);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    FittedLabel* nameLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
};
