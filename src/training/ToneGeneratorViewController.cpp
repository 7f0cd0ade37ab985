/*
 * Runs a playable keyboard with three octave buttons. A pressed key plays its note through a
 * SoundGenerator in the octave chosen at that moment, and the note stays in heldNotes_ until it is
 * released. A release, the window losing focus and the screen going away all stop the held notes.
 * The chosen octave lives in octave_ and is shown by tinting the button whose tag matches it.
 * viewDidLoad builds the widgets before setup wires up the keyboard, the sound and the focus
 * observer.
 */
#include "training/ToneGeneratorViewController.h"

#include "controls/AccidentalButton.h"
#include "controls/IconButton.h"
#include "model/VelkUserDefaults.h"
#include "platform/ApplicationNotifications.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "sound/SoundGenerator.h"
#include "ui_kit/Button.h"
#include "ui_kit/ButtonBackground.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

// A held key sounds until it is released; this only bounds a key whose release never comes.
constexpr double heldKeyDuration = 1000.0;

// These source texts are marked for translation, and localized translates them where they are
// used; their order follows octaves, index for index.
const char* const octaveTitles[] = {
    QT_TRANSLATE_NOOP("velk", "Low"),
    QT_TRANSLATE_NOOP("velk", "Medium"),
    QT_TRANSLATE_NOOP("velk", "High"),
};

QFont semibold(int pixels)
{
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(pixels);
    return font;
}

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(
        ToneGeneratorViewController::identifier, [] { return new ToneGeneratorViewController; });
});

}

ToneGeneratorViewController::ToneGeneratorViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

ToneGeneratorViewController::~ToneGeneratorViewController() = default;

void ToneGeneratorViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    buildLayout();
    setup();
}

void ToneGeneratorViewController::buildLayout()
{
    QWidget* root = view();

    backButton_ = IconButton::back(QStringLiteral("backButton"), root);
    connect(backButton_, &QAbstractButton::clicked, this, [this] { onBack(); });

    titleLabel_ = new QLabel(localized("Tone Generator"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(semibold(24));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    View::addSubview(root, titleLabel_);

    keyboard_ = new Keyboard;
    keyboard_->setObjectName(QStringLiteral("keyboard"));
    View::addSubview(root, keyboard_);

    // Each button carries its octave as a tag and in its object name; markOctaveButtons compares
    // the tag, while onSwitchOctave reads the title.
    for (int i = 0; i < 3; ++i) {
        auto* button = new AccidentalButton;
        button->setObjectName(QStringLiteral("octaveButton%1").arg(octaves[i]));
        button->setFont(semibold(18));
        button->setTitle(localized(octaveTitles[i]));
        button->setTitleColor(QColor(Qt::white));
        button->setCursor(Qt::PointingHandCursor);
        View::setTag(button, octaves[i]);
        View::addSubview(root, button);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onSwitchOctave(button); });
        octaveButtons_.append(button);
    }
    // Forces a layout pass right after the widgets are built.
    View::layoutIfNeeded(root);
}

void ToneGeneratorViewController::viewDidLayoutSubviews()
{
    // Layout can come before buildLayout; nothing is placed until the keyboard exists.
    if (!keyboard_)
        return;
    const double width = view()->width();
    const double height = view()->height();
    constexpr double barTop = 16;
    constexpr double barHeight = 44;
    backButton_->setGeometry(8, int(barTop), 44, int(barHeight));
    // The title leaves 60 on each side, room for the back button at 8 to 52.
    titleLabel_->setGeometry(60, int(barTop), std::max(0, int(width) - 120), int(barHeight));

    // The keyboard keeps the proportions of its key pictures, as wide as the window allows; the
    // octave buttons sit under it, the two together in the middle of the space below the title.
    constexpr double buttonHeight = 44;
    constexpr double gap = 28;
    const double top = barTop + barHeight + 16;
    const double available = std::max(0.0, height - top - 24);
    double keyboardWidth = std::min(width - 32, 720.0);
    double keyboardHeight = keyboardWidth * Keyboard::naturalSize.height() / Keyboard::naturalSize.width();
    // When the keyboard is too tall for the space, the height gives way first and the width
    // follows the pictures' ratio; with 200 available, the keyboard gets 200 - 28 - 44 = 128.
    if (keyboardHeight + gap + buttonHeight > available) {
        keyboardHeight = std::max(0.0, available - gap - buttonHeight);
        keyboardWidth = keyboardHeight * Keyboard::naturalSize.width() / Keyboard::naturalSize.height();
    }
    // Centres keyboard, gap and buttons as one block; a keyboard shrunk to fit puts the block
    // right at top.
    const double blockTop = top + (available - keyboardHeight - gap - buttonHeight) / 2;
    View::setFrame(keyboard_, QRectF((width - keyboardWidth) / 2, blockTop, keyboardWidth, keyboardHeight));

    const double spacing = 12;
    const double rowWidth = std::min(keyboardWidth, 420.0);
    // Three buttons across at most 420 with 12 between them: 420 gives 132 each.
    const double buttonWidth = (rowWidth - 2 * spacing) / 3;
    const double rowLeft = (width - rowWidth) / 2;
    for (int i = 0; i < octaveButtons_.size(); ++i) {
        View::setFrame(octaveButtons_[i],
            QRectF(rowLeft + i * (buttonWidth + spacing), blockTop + keyboardHeight + gap, buttonWidth, buttonHeight));
    }
    // The mark is drawn at the button's size.
    markOctaveButtons();
}

void ToneGeneratorViewController::setup()
{
    keyboard_->setDelegate(this);
    keyboard_->setSelectOnTouchDown(true);
    keyboard_->setShowsNoteNames(true);
    keyboard_->updateKeys();

    // The sound setting is read once, when the view loads.
    soundGenerator_ = std::make_unique<SoundGenerator>(VelkUserDefaults().sound());
    soundGenerator_->start();

    markOctaveButtons();

    // A key held while the window loses the focus would never hear its release.
    NotificationCenter::defaultCenter().addObserver(
        ApplicationNotification::willResignActive, this, [this](const Notification&) { silenceHeldNotes(); });
}

void ToneGeneratorViewController::silenceHeldNotes()
{
    // The list is copied first, because stopNote removes from heldNotes_ while the loop runs.
    const QList<Note> held = heldNotes_;
    for (Note note : held)
        stopNote(note);
}

void ToneGeneratorViewController::markOctaveButtons()
{
    // The button whose tag equals octave_ gets a 20 % white background, the others none.
    for (Button* button : octaveButtons_) {
        setBackgroundColor(
            button, View::tag(button) == octave_ ? QColor::fromRgbF(1, 1, 1, 0.2f) : QColor(Qt::transparent));
    }
}

void ToneGeneratorViewController::onSwitchOctave(QObject* sender)
{
    // A sender that is not a button, or a button without a title, is reported through
    // installationError.
    auto* button = qobject_cast<Button*>(sender);
    if (!button)
        installationError(
            QStringLiteral("the tone generator's octave switch was sent by something other than a button"));
    const std::optional<QString> title = button->currentTitle();
    if (!title)
        installationError(QStringLiteral("an octave button of the tone generator has no title"));
    // The octave is found by matching the title against the translated titles; a title that
    // matches none leaves octave_ as it was.
    for (int i = 0; i < 3; ++i) {
        if (*title == localized(octaveTitles[i])) {
            octave_ = octaves[i];
            break;
        }
    }
    markOctaveButtons();
}

void ToneGeneratorViewController::didSelectNote(Note note)
{
    // Until setup creates the generator, keys make no sound and are not tracked.
    if (!soundGenerator_)
        return;
    soundGenerator_->play(note, octave_, heldKeyDuration);
    // A note is listed once however often it is pressed; stopNote removes every copy anyway.
    if (!heldNotes_.contains(note))
        heldNotes_.append(note);
}

void ToneGeneratorViewController::didReleaseNote(Note note) { stopNote(note); }

void ToneGeneratorViewController::stopNote(Note note)
{
    heldNotes_.removeAll(note);
    // The note leaves the held list even when there is no generator.
    if (!soundGenerator_)
        return;
    // The key may have gone down in another octave than the one chosen now.
    for (int octave : octaves)
        soundGenerator_->stopNote(note, octave);
}

void ToneGeneratorViewController::viewWillDisappear(bool animated)
{
    ColoredViewController::viewWillDisappear(animated);
    // A key held while the screen goes would never hear its release.
    silenceHeldNotes();
}

void ToneGeneratorViewController::onBack() { dismiss(true); }

bool ToneGeneratorViewController::backAction()
{
    onBack();
    // Esc dismisses the screen like the back button and is always reported as handled.
    return true;
}
