/*
 * Builds and runs the settings table: setupCells creates one hidden cell per Row with its value
 * label, step buttons or switch, and the table view pulls those cells back through cellForRowAt
 * and sizes them through heightForRowAt. viewDidLoad must create the cells before it fills them
 * from the stored settings, and it reloads the table only after that. Each tap or switch flip
 * writes its value straight into UserDefaults and refreshes the matching label. Taps on the four
 * rows that lead away go to the delegate when one is set. The reminder switch is stored as on only
 * after ReminderPermission answers, and a request counter drops answers that a later flip has
 * outdated.
 */
#include "onboarding_settings/SettingsTableViewController.h"

#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/TextShadow.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/OnboardingReminderViewController.h"
#include "onboarding_settings/ReminderPermission.h"
#include "onboarding_settings/SettingsTableViewCell.h"
#include "onboarding_settings/SettingsTableViewControllerDelegate.h"
#include "persistence/NotificationsOn.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/Button.h"
#include "ui_kit/ButtonBackground.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Switch.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Registers a factory for the embed segue, so the storyboard can build this controller whenever a
// screen embeds its table under that identifier.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(
        QStringLiteral("settingsTableViewEmbed"), [] { return new SettingsTableViewController; },
        Storyboard::SegueKind::embed);
});

// The two keys this file reads and writes directly in UserDefaults; the keyboard key also decides
// the note-names row's height and whether its switch can be reached.
const QString keyboardOnKey = QStringLiteral("keyboardOn");
const QString notificationsOnKey = QStringLiteral("notificationsOn");

// The value of a row; note names keep their signs on the baseline at full size.
AccidentalLabel* valueLabel(const QString& name)
{
    auto* label = new AccidentalLabel;
    label->setObjectName(name);
    label->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 18));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextColor(QColor(Qt::white));
    label->setMakesAccidentalsSuperscript(false);
    addTextShadow(label);
    return label;
}

// The caller connects the click; every step button has the same fixed 40 by 34 size and a
// translucent white background.
Button* stepButton(const QString& title, const QString& name, const QString& accessibleName)
{
    auto* button = new AccidentalButton;
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 22));
    button->setTitle(title);
    button->setTitleColor(QColor(Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 34);
    setBackgroundColor(button, QColor(255, 255, 255, 56));
    return button;
}

}

SettingsTableViewController::SettingsTableViewController(QObject* parent)
    : ViewController(parent)
{
}

void SettingsTableViewController::loadView()
{
    // The table view is the controller's whole view, and setupCells and viewDidLoad rely on
    // tableView_ being set here before they run.
    tableView_ = new TableView;
    tableView_->setObjectName(QStringLiteral("settingsTable"));
    setView(tableView_);
}

void SettingsTableViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The cells must exist before the lines below write into their labels and switches, and before
    // the table is given this controller as its data source.
    setupCells();
    tableView_->setRowHeight(rowHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    displayLabel_->setMakesAccidentalsSuperscript(false);
    displayLabel_->styleAccidentals();
    const VelkUserDefaults settings;
    displayLabel_->setText(settings.displayMode().description());
    showTransposition();
    soundLabel_->setText(settings.sound().displayName());
    UserDefaults& defaults = UserDefaults::standard();
    // The keyboard and reminder flags come straight from UserDefaults under this file's keys; the
    // other values come through VelkUserDefaults' typed getters.
    keyboardSwitch_->setOn(defaults.boolean(keyboardOnKey), false);
    noteNameSwitch_->setOn(settings.keyboardNoteNamesOn(), false);
    notificationsSwitch_->setOn(defaults.boolean(notificationsOnKey), false);
    showReminderTime();
    // Must follow the keyboard switch's state, so that a note-names row closed at zero height also
    // starts out unreachable.
    updateNoteNamesRowAccess();
    // Reloads once, after the data source and every cell's contents are set, so the first layout
    // already sees the final heights.
    tableView_->reloadData();
}

void SettingsTableViewController::setupCells()
{
    QWidget* holder = tableView_->viewport();
    // cells_ holds one pointer per Row, indexed by the enum value, and the object name carries
    // that number: noteNamesRow gives settingsRow4. The title passed in is only marked by
    // QT_TRANSLATE_NOOP, and localized translates it here at runtime.
    const auto makeCell = [&](Row row, const char* title) {
        auto* cell = new SettingsTableViewCell(localized(title), holder);
        cell->setObjectName(QStringLiteral("settingsRow%1").arg(int(row)));
        cell->hide();
        cells_.at(row) = cell;
        return cell;
    };

    displayLabel_ = valueLabel(QStringLiteral("displayLabel"));
    makeCell(displayModeRow, QT_TRANSLATE_NOOP("velk", "Note Names"))->addAccessory(displayLabel_);

    SettingsTableViewCell* transposition = makeCell(transpositionRow, QT_TRANSLATE_NOOP("velk", "Transposition"));
    minusButton_ = stepButton(QStringLiteral("−"), QStringLiteral("transpositionMinus"), localized("Down a semitone"));
    transpositionLabel_ = valueLabel(QStringLiteral("transpositionLabel"));
    transpositionLabel_->setAlignment(Qt::AlignCenter);
    transpositionLabel_->setMinimumWidth(52);
    plusButton_ = stepButton(QStringLiteral("+"), QStringLiteral("transpositionPlus"), localized("Up a semitone"));
    transposition->addAccessory(minusButton_);
    transposition->addAccessory(transpositionLabel_);
    transposition->addAccessory(plusButton_);
    // The Pressed slots only forward to transpositionUp and transpositionDown, which stay public
    // so they can also be called without a button.
    connect(plusButton_, &QAbstractButton::clicked, this, &SettingsTableViewController::transpositionPlusPressed);
    connect(minusButton_, &QAbstractButton::clicked, this, &SettingsTableViewController::transpositionMinusPressed);

    soundLabel_ = valueLabel(QStringLiteral("soundLabel"));
    makeCell(soundRow, QT_TRANSLATE_NOOP("velk", "Sound"))->addAccessory(soundLabel_);

    const auto makeSwitch = [](const QString& name) {
        auto* control = new Switch;
        control->setObjectName(name);
        return control;
    };
    keyboardSwitch_ = makeSwitch(QStringLiteral("keyboardSwitch"));
    makeCell(keyboardRow, QT_TRANSLATE_NOOP("velk", "Answer on the Keyboard"))->addAccessory(keyboardSwitch_);
    // The lambda passes the member switch as the sender argument that the action methods take.
    connect(keyboardSwitch_, &Switch::valueChanged, this, [this] { keyboardSwitchAction(keyboardSwitch_); });

    noteNameSwitch_ = makeSwitch(QStringLiteral("noteNameSwitch"));
    SettingsTableViewCell* noteNames = makeCell(noteNamesRow, QT_TRANSLATE_NOOP("velk", "Note Names on the Keys"));
    noteNames->setDetail(localized("Write each key's name on the keyboard."));
    noteNames->addAccessory(noteNameSwitch_);
    connect(noteNameSwitch_, &Switch::valueChanged, this, [this] { noteNameSwitchAction(noteNameSwitch_); });

    notificationsSwitch_ = makeSwitch(QStringLiteral("notificationsSwitch"));
    makeCell(notificationsRow, QT_TRANSLATE_NOOP("velk", "Practice Reminder"))->addAccessory(notificationsSwitch_);
    connect(notificationsSwitch_, &Switch::valueChanged, this, &SettingsTableViewController::notificationSwitchAction);

    // These four rows carry only a disclosure indicator, and didSelectRowAt sends their taps to
    // the delegate.
    makeCell(themesRow, QT_TRANSLATE_NOOP("velk", "Themes"))->addDisclosureIndicator();
    makeCell(reviewRow, QT_TRANSLATE_NOOP("velk", "Write a Review"))->addDisclosureIndicator();
    makeCell(appsRow, QT_TRANSLATE_NOOP("velk", "More Apps"))->addDisclosureIndicator();
    makeCell(supportRow, QT_TRANSLATE_NOOP("velk", "Contact Support"))->addDisclosureIndicator();
}

void SettingsTableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
    // Read again on every appearance, so a theme picked on the themes screen since the last visit
    // recolours the switches.
    const QColor tint = switchTint(VelkUserDefaults().themeIndex());
    for (Switch* control : { keyboardSwitch_, noteNameSwitch_, notificationsSwitch_ })
        control->setOnTintColor(tint);
}

// Theme indices 0, 2, 8 and 10 share one tint; every other index, including any out of range, gets
// the second one.
QColor SettingsTableViewController::switchTint(int themeIndex)
{
    switch (themeIndex) {
    case 0:
    case 2:
    case 8:
    case 10:
        return QColor(88, 212, 254);
    default:
        return QColor(75, 216, 100);
    }
}

int SettingsTableViewController::numberOfRowsInSection(TableView&, int) { return rowCount; }

TableViewCell* SettingsTableViewController::cellForRowAt(TableView&, IndexPath indexPath)
{
    // An out-of-range row is clamped rather than thrown on: row -1 gives the display-mode cell,
    // and row 12 gives the support cell.
    return cells_.at(std::clamp(indexPath.row, 0, int(rowCount) - 1));
}

double SettingsTableViewController::heightForRowAt(TableView&, IndexPath indexPath)
{
    // The row is 84 high while answering on the keyboard is on and 0 otherwise, which closes it.
    // keyboardSwitchChanged makes the table ask again.
    if (indexPath.row == noteNamesRow)
        return UserDefaults::standard().boolean(keyboardOnKey) ? noteNamesRowHeight : 0;
    return rowHeight;
}

void SettingsTableViewController::didSelectRowAt(TableView& tableView, IndexPath indexPath)
{
    tableView.deselectRow(indexPath, true);
    // The transposition, keyboard, note-names and reminder rows fall to default, because they act
    // only through their own buttons and switches.
    switch (indexPath.row) {
    case displayModeRow:
        cycleDisplayMode();
        break;
    case soundRow:
        cycleSound();
        break;
    case themesRow:
        if (delegate_)
            delegate_->showThemes();
        break;
    case reviewRow:
        if (delegate_)
            delegate_->openWriteReview();
        break;
    case appsRow:
        if (delegate_)
            delegate_->showApps();
        break;
    case supportRow:
        if (delegate_)
            delegate_->contactSupport();
        break;
    default:
        break;
    }
}

void SettingsTableViewController::cycleDisplayMode()
{
    DesktopServices::haptic(Haptic::lightImpact);
    // Steps to the next raw value; when fromRawValue has no mode for it, value_or wraps round to
    // sharps. The transposition is shown again because its name is spelled according to the
    // display mode.
    const DisplayMode next
        = DisplayMode::fromRawValue(VelkUserDefaults().displayMode().rawValue() + 1).value_or(DisplayMode::sharps);
    UserDefaults::standard().set(QStringLiteral("displayMode"), next.rawValue());
    displayLabel_->setText(next.description());
    showTransposition();
}

void SettingsTableViewController::cycleSound()
{
    DesktopServices::haptic(Haptic::lightImpact);
    // Same wrap as the display mode: past the last sound with a raw value, it goes back to piano.
    const Sound next = Sound::fromRawValue(VelkUserDefaults().sound().rawValue() + 1).value_or(Sound::piano);
    UserDefaults::standard().set(QStringLiteral("sound"), next.rawValue());
    soundLabel_->setText(next.displayName());
}

void SettingsTableViewController::transpositionUp()
{
    DesktopServices::haptic(Haptic::lightImpact);
    const int t = VelkUserDefaults().transposition().rawValue();
    // Raw values run from F♯ (0) to F (11): one semitone up, F wraps round to F♯.
    const int next = t + 1 < int(Note::all().size()) ? t + 1 : 0;
    UserDefaults::standard().set(QStringLiteral("transposition"), next);
    showTransposition();
}

void SettingsTableViewController::transpositionDown()
{
    DesktopServices::haptic(Haptic::lightImpact);
    const int t = VelkUserDefaults().transposition().rawValue();
    // The mirror of transpositionUp: from 0 (F♯) one semitone down wraps to 11 (F), and any other
    // value drops by one, e.g. 5 to 4.
    const int next = t != 0 ? t - 1 : 11;
    UserDefaults::standard().set(QStringLiteral("transposition"), next);
    showTransposition();
}

void SettingsTableViewController::showTransposition()
{
    const VelkUserDefaults settings;
    transpositionLabel_->setText(settings.transposition().name(settings.displayMode()));
}

void SettingsTableViewController::keyboardSwitchChanged(Switch* sender)
{
    DesktopServices::haptic(Haptic::lightImpact);
    // Stored before anything else, because updateNoteNamesRowAccess and heightForRowAt read the
    // stored key, not the switch.
    UserDefaults::standard().set(keyboardOnKey, sender->isOn());
    updateNoteNamesRowAccess();
    // An empty begin and end update pair makes the table query heightForRowAt again, so the
    // note-names row opens or closes.
    tableView_->beginUpdates();
    tableView_->endUpdates();
}

void SettingsTableViewController::updateNoteNamesRowAccess()
{
    const bool open = UserDefaults::standard().boolean(keyboardOnKey);
    // While closed, the switch takes no tab focus, and mouse events pass through it to the widget
    // beneath.
    noteNameSwitch_->setFocusPolicy(open ? Qt::TabFocus : Qt::NoFocus);
    noteNameSwitch_->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
}

void SettingsTableViewController::transpositionPlusPressed() { transpositionUp(); }

void SettingsTableViewController::transpositionMinusPressed() { transpositionDown(); }

void SettingsTableViewController::keyboardSwitchAction(Switch* sender) { keyboardSwitchChanged(sender); }

void SettingsTableViewController::noteNameSwitchAction(Switch* sender)
{
    DesktopServices::haptic(Haptic::lightImpact);
    // Only the stored flag changes; nothing else on this screen depends on it.
    UserDefaults::standard().set(QStringLiteral("keyboardNoteNamesOn"), sender->isOn());
}

void SettingsTableViewController::notificationSwitchAction()
{
    DesktopServices::haptic(Haptic::lightImpact);
    // A later flip of the switch outdates an answer still on its way.
    const int request = ++reminderRequest_;
    // Turning off needs no permission: the off state is stored at once and the time subtitle is
    // cleared.
    if (!notificationsSwitch_->isOn()) {
        setNotificationsOn(false);
        showReminderTime();
        return;
    }
    // Nothing is stored as on until the desktop says it can show the reminder.
    ReminderPermission::request(this, [this, request](ReminderPermission::Answer answer) {
        // Only the latest request counts, and only while the switch is still on: on, off, on gives
        // requests 1, 2 and 3, so a late answer to request 1 is dropped.
        if (request == reminderRequest_ && notificationsSwitch_->isOn())
            reminderPermissionAnswered(answer);
    });
}

void SettingsTableViewController::reminderPermissionAnswered(ReminderPermission::Answer answer)
{
    if (answer != ReminderPermission::Answer::granted) {
        // The switch goes back off and nothing is stored as on; the alert carries a single OK
        // action with no handler.
        notificationsSwitch_->setOn(false, true);
        ReminderPermission::showUnavailable(*this, answer, localized("The reminder stays off."),
            { { localized("OK"), AlertController::Action::Style::defaultStyle, {} } });
        return;
    }
    VelkUserDefaults settings;
    // A switch that is on must mean a reminder: without a chosen time (the onboarding was left with
    // "No thanks") the time the onboarding's picker suggests is taken, and the row says which.
    if (!settings.notificationDate())
        settings.setNotificationDate(
            QDateTime(QDate::currentDate(), OnboardingReminderViewController::suggestedTime()));
    // Stored as on only after a date is sure to exist, so showReminderTime always finds one.
    setNotificationsOn(true);
    showReminderTime();
}

void SettingsTableViewController::showReminderTime()
{
    const std::optional<QDateTime> date = VelkUserDefaults().notificationDate();
    // Shows no subtitle unless a date exists and the stored flag is on; the flag decides, not the
    // switch, so a switch still waiting for permission shows no time yet.
    if (!date || !UserDefaults::standard().boolean(notificationsOnKey)) {
        cells_.at(notificationsRow)->setDetail(QString());
        return;
    }
    // The reminder comes on the minute: the locale's short time without the seconds some locales add.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Removes an optional ':' or '.' followed by a run of 's': "HH:mm:ss" becomes "HH:mm", and
    // "h:mm:ss AP" becomes "h:mm AP". trimmed() below clears any leftover edge space.
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    cells_.at(notificationsRow)
        ->setDetail(localized("Every day at %@")
                        .replace(QStringLiteral("%@"), locale.toString(date->toLocalTime().time(), format.trimmed())));
}
