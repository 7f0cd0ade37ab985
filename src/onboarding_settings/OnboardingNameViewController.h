#pragma once

#include "ui_kit/ViewController.h"

#include <QLineEdit>
#include <QPointer>

class OnboardingDataEntryDelegate;
class OnboardingNameDelegate;
class QLabel;
class QLineEdit;

// The page that asks for the user's name and, optionally, an e-mail address. A name brings the next
// button; Return moves from the name to the address and from the address on to the next page.
class OnboardingNameViewController : public ViewController {
    Q_OBJECT

public:
    // The most characters the name field takes: every label that shows the name fits this many.
    static constexpr int maximumNameLength = 100;

    explicit OnboardingNameViewController(QObject* parent = nullptr);

    [[nodiscard]] QLineEdit* nameField() const { return nameField_; }
    [[nodiscard]] QLineEdit* emailField() const { return emailField_; }

    // Not owned: the onboarding, which owns the page.
    OnboardingDataEntryDelegate* delegate = nullptr;
    OnboardingNameDelegate* nameDelegate = nullptr;

    void nameFieldEdited();
    void emailFieldEdited();
    // A click on the page outside the fields: the fields give up the keyboard.
    void viewTapped();
    // Return in one of the fields; always handled.
    bool textFieldShouldReturn(QLineEdit* textField);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* titleLabel_ = nullptr;
    QLabel* emailLabel_ = nullptr;
    QPointer<QLineEdit> nameField_;
    QPointer<QLineEdit> emailField_;
};
