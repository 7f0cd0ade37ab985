/*
 * Builds the reminder page, registered as "onboarding6": a title, a message and a time picker,
 * centred as one block in the content column. The picker starts at the stored reminder's time of
 * day, or at suggestedTime when none is stored. Every change writes the picker's date back to the
 * user defaults.
 */
#include "onboarding_settings/OnboardingReminderViewController.h"

#include "model/VelkUserDefaults.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "ui_kit/DatePicker.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(QStringLiteral("onboarding6"), [] { return new OnboardingReminderViewController; });
});

}

OnboardingReminderViewController::OnboardingReminderViewController(QObject* parent)
    : ViewController(parent)
{
}

void OnboardingReminderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* root = view();
    titleLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "When should we remind you to practice?"), true, 30, QStringLiteral("titleLabel"));
    View::addSubview(root, titleLabel_);
    messageLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "Pick a time of day. Velk sends one friendly reminder a day."), false, 18,
        QStringLiteral("messageLabel"));
    View::addSubview(root, messageLabel_);

    picker_ = new DatePicker;
    picker_->setObjectName(QStringLiteral("picker"));
    picker_->setTextColor(QColor(Qt::white));
    picker_->setMode(DatePicker::Mode::countDownTimer);
    picker_->setMode(DatePicker::Mode::time);
    const std::optional<QDateTime> stored = VelkUserDefaults().notificationDate();
    picker_->setTime(stored ? stored->time() : suggestedTime());
    connect(picker_, &DatePicker::valueChanged, this, &OnboardingReminderViewController::pickerSelected);
    View::addSubview(root, picker_);
}

void OnboardingReminderViewController::viewDidLayoutSubviews()
{
    if (!picker_)
        return;
    const QRect column = OnboardingPageLayout::contentColumn(view()->size());
    const int titleHeight = OnboardingPageLayout::heightFor(titleLabel_, column.width());
    const int messageHeight = OnboardingPageLayout::heightFor(messageLabel_, column.width());
    // The picker is 216 high and at most 320 wide; it is narrower only in a narrower column.
    const QSize pickerSize(std::min(column.width(), 320), 216);
    const int total = titleHeight + 12 + messageHeight + 36 + pickerSize.height();
    // A title 80 high and a message 50 high make a block of 80 + 12 + 50 + 36 + 216 = 394. In a
    // column 780 high it starts at 193, and never nearer the top than 24.
    int y = column.top() + std::max(24, (column.height() - total) / 2);
    titleLabel_->setGeometry(column.left(), y, column.width(), titleHeight);
    y += titleHeight + 12;
    messageLabel_->setGeometry(column.left(), y, column.width(), messageHeight);
    y += messageHeight + 36;
    // The picker is centred on the whole page's width, which is also the centre of the column.
    picker_->setGeometry((view()->width() - pickerSize.width()) / 2, y, pickerSize.width(), pickerSize.height());
}

// This runs on each change of value, so the stored reminder follows the picker with no separate
// save step.
void OnboardingReminderViewController::pickerSelected() { VelkUserDefaults().setNotificationDate(picker_->date()); }
