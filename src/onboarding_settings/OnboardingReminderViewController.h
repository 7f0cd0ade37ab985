#pragma once

#include "ui_kit/ViewController.h"

#include <QTime>

class DatePicker;
class QLabel;

// The page that asks at what time of day the daily practice reminder should come.
class OnboardingReminderViewController : public ViewController {
    Q_OBJECT

public:
    // What the picker shows while no reminder time is stored.
    [[nodiscard]] static QTime suggestedTime() { return QTime(18, 0); }

    explicit OnboardingReminderViewController(QObject* parent = nullptr);

    [[nodiscard]] DatePicker* picker() const { return picker_; }

    // Stores the picked time as the reminder time.
    void pickerSelected();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    DatePicker* picker_ = nullptr;
};
