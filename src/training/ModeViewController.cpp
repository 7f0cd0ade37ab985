/*
 * Builds the training home screen in code and lays it out in a centred column at most 520 pixels
 * wide. The screen has a heading, white icon buttons for the tone generator and the settings, and
 * for each training mode a title, a subtitle, a learn button and a practice button. Each mode
 * button carries its mode's raw value as its tag. A tap turns that tag back into the mode and
 * performs the matching segue with the mode as the sender, and prepare hands the mode to the
 * destination. This controller becomes the transitioning delegate of everything it prepares, so
 * those screens slide vertically.
 */
#include "training/ModeViewController.h"

#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/IconButton.h"
#include "controls/TextShadow.h"
#include "controls/VerticalSlideAnimationController.h"
#include "model/LearningDataProvider.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "training/PracticeOptionsViewController.h"
#include "training/SelectDayViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"

#include <QLabel>

namespace {

// This namespace-scope object is built during static initialisation and gives the main storyboard
// a factory for the tab at index 0.
const StoryboardRegistration registration(
    [](Storyboard& main) { main.registerTab(0, [] { return new ModeViewController; }); });

constexpr int maximumContentWidth = 520;
constexpr int buttonHeight = 56;

// A mode value that matches none of the cases gets an empty subtitle.
QString subtitle(TrainingMode mode)
{
    switch (mode.value()) {
    case TrainingMode::solvane:
        return localized("Name single notes by ear");
    case TrainingMode::intervals:
        return localized("Name the distance between two notes");
    case TrainingMode::chords:
        return localized("Name the kind of chord");
    }
    return {};
}

// A label's text colour through its palette: a style sheet would give each label a style of its
// own to polish, which costs the first frame time for the same pixels.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colors.setColor(role, color);
    label->setPalette(colors);
}

}

ModeViewController::ModeViewController(QObject* parent)
    : ColoredViewController(parent)
{
    const QString title = localized("Training");
    setTitle(title);
    tabBarItem().title = title;
    tabBarItem().imageName = QStringLiteral("tab_training");
    // The inset moves the tab image 6 pixels down: top +6 and bottom −6 keep its height the same.
    tabBarItem().imageInsets = QMargins(0, 6, 0, -6);
}

void ModeViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    setupLayout();
}

void ModeViewController::setupLayout()
{
    QWidget* root = view();
    headingLabel_ = new QLabel(localized("Training"));
    headingLabel_->setObjectName(QStringLiteral("headingLabel"));
    headingLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 34));
    setTextColor(headingLabel_, Qt::white);
    View::addSubview(root, headingLabel_);

    // The tint is applied at construction, and the localized name replaces the image name that
    // IconButton sets as the accessible name.
    toneGeneratorButton_ = new IconButton(QStringLiteral("tab_tone_generator"), QColor(Qt::white));
    toneGeneratorButton_->setObjectName(QStringLiteral("toneGeneratorButton"));
    toneGeneratorButton_->setAccessibleName(localized("Tone Generator"));
    toneGeneratorButton_->setToolTip(localized("Tone Generator"));
    View::addSubview(root, toneGeneratorButton_);
    connect(toneGeneratorButton_, &QAbstractButton::clicked, this, [this] { presentScreen(toneGeneratorIdentifier); });

    settingsButton_ = new IconButton(QStringLiteral("tab_settings"), QColor(Qt::white));
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setAccessibleName(localized("Settings"));
    settingsButton_->setToolTip(localized("Settings"));
    View::addSubview(root, settingsButton_);
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { presentScreen(settingsIdentifier); });

    const QFont buttonFont = pixelFont(QStringLiteral("SFCompactText-Semibold"), 20);
    for (const TrainingMode mode : TrainingMode::all()) {
        // Titles and subtitles go into modeTitleLabels_ in pairs, so section i has its title at 2i
        // and its subtitle at 2i+1; viewDidLayoutSubviews depends on this indexing.
        auto* title = new QLabel(mode.title());
        title->setObjectName(QStringLiteral("modeTitle_") + mode.printedName());
        title->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 22));
        setTextColor(title, Qt::white);
        addTextShadow(title);
        View::addSubview(root, title);
        modeTitleLabels_.append(title);

        auto* detail = new QLabel(subtitle(mode));
        detail->setObjectName(QStringLiteral("modeSubtitle_") + mode.printedName());
        detail->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 15));
        setTextColor(detail, QColor(255, 255, 255, 240));
        addTextShadow(detail);
        View::addSubview(root, detail);
        modeTitleLabels_.append(detail);

        auto makeButton = [&](const QString& name, const QString& text) {
            auto* button = new ColoredButton;
            button->setObjectName(name + mode.printedName());
            button->setFont(buttonFont);
            button->setTitle(text);
            // The tag holds the mode's raw value, which performModeSegue reads back to find the
            // mode.
            View::setTag(button, mode.rawValue());
            View::addSubview(root, button);
            button->awakeFromNib();
            button->setTrainingMode(mode);
            button->applyTrainingModeStyle();
            return button;
        };
        ColoredButton* learn = makeButton(QStringLiteral("learnButton_"), localized("Learn"));
        // Each lambda captures its own button and passes it on as the sender whose tag names the
        // mode.
        connect(learn, &QAbstractButton::clicked, this, [this, learn] { learnTapped(learn); });
        learnButtons_.append(learn);
        ColoredButton* practice = makeButton(QStringLiteral("practiceButton_"), localized("Practice"));
        connect(practice, &QAbstractButton::clicked, this, [this, practice] { practiceTapped(practice); });
        practiceButtons_.append(practice);
    }
}

void ModeViewController::viewDidLayoutSubviews()
{
    // setupLayout creates headingLabel_ together with every other widget, so while it is null
    // there is nothing to place.
    if (!headingLabel_)
        return;
    const int w = view()->width();
    // The tab bar lies over the bottom of the screen.
    const int h = view()->height() - TabBar::height;
    // The content keeps a 24-pixel margin on each side and stops growing at 520: a 400-wide view
    // gives width 352 at left 24, and a 1000-wide view gives width 520 at left 240.
    const int contentWidth = std::min(w - 48, maximumContentWidth);
    const int left = (w - contentWidth) / 2;

    headingLabel_->setGeometry(left, 28, contentWidth - 100, 44);
    // The two icon buttons sit 48 pixels apart at the right end of the heading row; the heading is
    // 100 pixels narrower to leave them room.
    settingsButton_->setGeometry(left + contentWidth - 40, 28, 44, 44);
    toneGeneratorButton_->setGeometry(left + contentWidth - 88, 28, 44, 44);

    // Three sections of title, subtitle and the two buttons, spread over the room below the heading.
    constexpr int sectionHeight = 30 + 22 + 12 + buttonHeight;
    const int top = 28 + 44 + 16;
    const int room = std::max(0, h - top - 16);
    // Each section is 120 high. The gap is a quarter of the room left after three sections,
    // clamped to 12..64, and any leftover centres the block. With 600 of height above the tab bar,
    // room is 496, gap is (496−360)/4 = 34, and y starts at 88 + (496−360−68)/2 = 122. On a short
    // screen the gap stays at 12 and the block starts right under the heading.
    const int gap = std::clamp((room - 3 * sectionHeight) / 4, 12, 64);
    int y = top + std::max(0, (room - 3 * sectionHeight - 2 * gap) / 2);
    // The practice button is aligned to the right edge, so a spare pixel from an odd width falls
    // into the gap: a width of 353 gives buttons 170 wide with a gap of 13.
    const int buttonWidth = (contentWidth - 12) / 2;
    // Exactly three sections are placed, and at() needs at least three modes' widgets in each
    // list.
    for (int section = 0; section < 3; ++section) {
        modeTitleLabels_.at(2 * section)->setGeometry(left + 2, y, contentWidth, 30);
        modeTitleLabels_.at(2 * section + 1)->setGeometry(left + 2, y + 30, contentWidth, 22);
        const int buttonsTop = y + 30 + 22 + 12;
        learnButtons_.at(section)->setGeometry(left, buttonsTop, buttonWidth, buttonHeight);
        practiceButtons_.at(section)->setGeometry(
            left + contentWidth - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
        y += sectionHeight + gap;
    }
}

void ModeViewController::learnTapped(QObject* sender) { performModeSegue(learnSegueIdentifier, sender); }

void ModeViewController::practiceTapped(QObject* sender) { performModeSegue(practiceSegueIdentifier, sender); }

void ModeViewController::performModeSegue(const QString& identifier, QObject* sender)
{
    // A sender that is not a button, or a tag that is not a training mode's raw value, goes to
    // installationError. The mode reaches performSegue as a std::any, which prepare reads back.
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button)
        installationError(QStringLiteral("a mode button of the mode screen is not a button"));
    const int tag = View::tag(button);
    const std::optional<TrainingMode> mode = TrainingMode::fromRawValue(tag);
    if (!mode)
        installationError(
            QStringLiteral("a mode button of the mode screen has the tag %1, not a training mode").arg(tag));
    performSegue(identifier, *mode);
}

void ModeViewController::presentScreen(const QString& identifier)
{
    // Falls back to the storyboard named Main when this controller was not created from one.
    Storyboard& board = storyboard() ? *storyboard() : Storyboard::named(QStringLiteral("Main"));
    if (!board.hasViewController(identifier))
        return;
    ViewController* screen = board.instantiateViewController(identifier);
    // A segue without an identifier: prepared like the named ones, so it gets the vertical slide.
    StoryboardSegue segue(QString(), this, screen);
    // prepare makes this controller the transitioning delegate; the empty sender holds no mode, so
    // prepare returns right after that.
    prepare(segue, {});
    present(screen, true);
}

void ModeViewController::prepare(StoryboardSegue& segue, const std::any& sender)
{
    // Every destination gets the vertical slide, even when the sender holds no mode. The mode then
    // goes to the learning-day list or to the practice options, and a destination of any other
    // class is left as it is.
    segue.destination()->setTransitioningDelegate(this);
    const auto* mode = std::any_cast<TrainingMode>(&sender);
    if (!mode)
        return;
    if (segue.identifier() == learnSegueIdentifier) {
        if (auto* list = qobject_cast<SelectDayViewController*>(segue.destination()))
            list->setDays(LearningDataProvider::days(*mode));
    } else if (segue.identifier() == practiceSegueIdentifier) {
        if (auto* options = qobject_cast<PracticeOptionsViewController*>(segue.destination()))
            options->setTrainingMode(*mode);
    }
}

// Presented screens use the slide in Direction::above and dismissed ones use Direction::below;
// each transition gets a new animation controller.
std::shared_ptr<ViewControllerAnimatedTransitioning> ModeViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    return std::make_shared<VerticalSlideAnimationController>(Direction::above);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> ModeViewController::animationControllerForDismissed(
    ViewController*)
{
    return std::make_shared<VerticalSlideAnimationController>(Direction::below);
}
