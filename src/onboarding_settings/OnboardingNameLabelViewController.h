#pragma once

#include "ui_kit/ViewController.h"

class QLabel;

// The greeting page: the onboarding writes the user's name into it on arrival.
class OnboardingNameLabelViewController : public ViewController {
    Q_OBJECT

public:
    explicit OnboardingNameLabelViewController(QObject* parent = nullptr);

    [[nodiscard]] QLabel* nameLabel() const { return nameLabel_; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QLabel* nameLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
};
