#pragma once

#include "onboarding_settings/ReminderPermission.h"
#include "ui_kit/TableView.h"
#include "ui_kit/ViewController.h"

#include <QPointer>

#include <array>

class AccidentalLabel;
class Button;
class QLabel;
class SettingsTableViewCell;
class SettingsTableViewControllerDelegate;
class Switch;

// The table of the settings screen: the note-naming style, the transposition, the instrument sound,
// answering on the keyboard and its note names, the practice reminder, and the rows that lead away
// (themes, review, other apps, support), which it hands to its delegate. Every change is stored at
// once; the reminder is turned on once the desktop says it can show it.
class SettingsTableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT

public:
    enum Row {
        displayModeRow,
        transpositionRow,
        soundRow,
        keyboardRow,
        noteNamesRow,
        notificationsRow,
        themesRow,
        reviewRow,
        appsRow,
        supportRow,
        rowCount
    };
    static constexpr double rowHeight = 56;
    static constexpr double noteNamesRowHeight = 84;

    explicit SettingsTableViewController(QObject* parent = nullptr);

    [[nodiscard]] SettingsTableViewControllerDelegate* delegate() const { return delegate_; }
    // Not owned: the settings screen that embeds the table.
    void setDelegate(SettingsTableViewControllerDelegate* delegate) { delegate_ = delegate; }

    [[nodiscard]] TableView* tableView() const { return tableView_; }
    [[nodiscard]] AccidentalLabel* displayLabel() const { return displayLabel_; }
    [[nodiscard]] AccidentalLabel* transpositionLabel() const { return transpositionLabel_; }
    [[nodiscard]] AccidentalLabel* soundLabel() const { return soundLabel_; }
    [[nodiscard]] Switch* keyboardSwitch() const { return keyboardSwitch_; }
    [[nodiscard]] Switch* noteNameSwitch() const { return noteNameSwitch_; }
    [[nodiscard]] Switch* notificationsSwitch() const { return notificationsSwitch_; }
    [[nodiscard]] Button* transpositionPlusButton() const { return plusButton_; }
    [[nodiscard]] Button* transpositionMinusButton() const { return minusButton_; }
    [[nodiscard]] SettingsTableViewCell* cell(Row row) const { return cells_.at(row); }

    void cycleDisplayMode();
    void cycleSound();
    void transpositionUp();
    void transpositionDown();
    void keyboardSwitchChanged(Switch* sender);

    void transpositionPlusPressed();
    void transpositionMinusPressed();
    void keyboardSwitchAction(Switch* sender);
    void noteNameSwitchAction(Switch* sender);
    void notificationSwitchAction();

    // The "on" tint of the switches for a theme.
    [[nodiscard]] static QColor switchTint(int themeIndex);

    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) override;
    double heightForRowAt(TableView& tableView, IndexPath indexPath) override;
    void didSelectRowAt(TableView& tableView, IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setupCells();
    void showTransposition();
    // Turns the reminder on where the desktop can show it; elsewhere says why and turns the switch
    // back off.
    void reminderPermissionAnswered(ReminderPermission::Answer answer);
    // The reminder row's subtitle: the time of day of the reminder while it is on.
    void showReminderTime();
    // The closed note-names row is out of the keyboard's reach too.
    void updateNoteNamesRowAccess();

    TableView* tableView_ = nullptr;
    std::array<SettingsTableViewCell*, rowCount> cells_ {};
    AccidentalLabel* displayLabel_ = nullptr;
    AccidentalLabel* transpositionLabel_ = nullptr;
    AccidentalLabel* soundLabel_ = nullptr;
    Switch* keyboardSwitch_ = nullptr;
    Switch* noteNameSwitch_ = nullptr;
    Switch* notificationsSwitch_ = nullptr;
    Button* plusButton_ = nullptr;
    Button* minusButton_ = nullptr;
    SettingsTableViewControllerDelegate* delegate_ = nullptr;
    int reminderRequest_ = 0;
};
