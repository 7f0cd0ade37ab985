/*
 * Runs the practice options screen for one training mode. It builds its widgets in code and loads
 * the stored choices, dropping values no button stands for. It shows those choices on item
 * toggles, octave toggles, a scale row and two pickers, and writes each change straight back to
 * user defaults. Start works only with at least two items and one octave. prepare turns the
 * choices into one question per item and octave for the game it presents. The controller is the
 * data source and delegate of the scale row and of both pickers.
 */
#include "training/PracticeOptionsViewController.h"

#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/IconButton.h"
#include "controls/SelectableColoredButton.h"
#include "controls/TextShadow.h"
#include "model/Chord.h"
#include "model/Interval.h"
#include "model/VelkUserDefaults.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "training/GameViewController.h"
#include "training/ScaleCollectionViewCell.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/ScrollBarStyle.h"
#include "ui_kit/SlidePresentAnimationController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Registers this controller's factory under segueIdentifier with the main storyboard during static
// initialisation.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(
        PracticeOptionsViewController::segueIdentifier, [] { return new PracticeOptionsViewController; });
});

constexpr double scaleSpacing = 5;
constexpr double scaleRowHeight = 70;
constexpr int maximumContentWidth = 520;
constexpr int toggleHeight = 40;
constexpr int toggleGap = 8;
constexpr int headingHeight = 28;
constexpr int headingPixels = 18;
constexpr int pickerHeight = 180;
constexpr int buttonHeight = 56;
constexpr int bottomMargin = 36;

// The heading's font at its full size, or as much smaller as it takes for the text to fit `width`
// on one line: a long title ("Time to Answer" over a picker in the narrowest window, a longer
// translation) is never cut.
void fitOnOneLine(QLabel* heading, int width)
{
    // Tries 18 px down to 12 px and stops at the first size whose one-line advance fits within
    // width − 2; if nothing fits, it ends at 12 px. The font is reassigned only when it changed.
    QFont font = heading->font();
    for (int pixels = headingPixels; pixels >= 12; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(heading->text()) <= width - 2)
            break;
    }
    if (font != heading->font())
        heading->setFont(font);
}

QLabel* makeHeading(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), headingPixels));
    label->setStyleSheet(QStringLiteral("color: white;"));
    // The themed picture behind may be light: a rim keeps light letters readable on it.
    addTextShadow(label);
    View::addSubview(parent, label);
    return label;
}

QFont scaleNameFont() { return pixelFont(QStringLiteral("SFCompactText-Medium"), 18); }

}

PracticeOptionsViewController::PracticeOptionsViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

// Cancels every scheduled scale step so that none runs once the controller is gone.
PracticeOptionsViewController::~PracticeOptionsViewController() { cancelPendingScaleSteps(); }

// The layout: what a storyboard would hold for this screen.
void PracticeOptionsViewController::setupLayout()
{
    QWidget* root = view();
    backButton_ = IconButton::back(QStringLiteral("backButton"), root);
    connect(backButton_, &QAbstractButton::clicked, this, [this] { backTapped(); });

    titleLabel_ = new QLabel;
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 24));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    addTextShadow(titleLabel_);
    View::addSubview(root, titleLabel_);

    scrollView_ = new QScrollArea;
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    // Vertical scrolling is switched on only in viewDidLayoutSubviews, when the content overflows.
    // The content is not resized by the scroll area: layoutScrollContent sizes it.
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applySlimScrollBarStyle(scrollView_->verticalScrollBar());
    scrollContent_ = new View;
    scrollContent_->setObjectName(QStringLiteral("scrollContent"));
    scrollView_->setWidget(scrollContent_);
    scrollView_->setWidgetResizable(false);
    // The theme picture shows through the scrolling area.
    for (QWidget* layer : { static_cast<QWidget*>(scrollView_.data()), scrollView_->viewport(), scrollContent_.data() })
        layer->setAutoFillBackground(false);
    View::addSubview(root, scrollView_);
    QWidget* content = scrollContent_;

    // The scale row's height lives in this constraint: setupUI sets 70 for solvane and 0 for other
    // modes. layoutScrollContent reads its presentation value, and a height of 0 hides the row.
    scaleViewHeightConstraint_ = new LayoutConstraint(root, scaleRowHeight);
    scaleCollectionView_ = new CollectionView(CollectionView::ScrollDirection::horizontal);
    scaleCollectionView_->setObjectName(QStringLiteral("scaleCollectionView"));
    scaleCollectionView_->setSpacing(scaleSpacing, scaleSpacing);
    scaleCollectionView_->registerCell(
        ScaleCollectionViewCell::reuseIdentifier, [] { return new ScaleCollectionViewCell; });
    scaleCollectionView_->setDataSource(this);
    scaleCollectionView_->setDelegate(this);
    View::addSubview(content, scaleCollectionView_);

    questionTypeLabel_ = makeHeading(QStringLiteral("questionTypeLabel"), localized("Notes"), content);
    const QFont toggleFont = pixelFont(QStringLiteral("SFCompactText-Semibold"), 18);
    for (int tag = 0; tag < questionButtonCount; ++tag) {
        auto* button = new SelectableColoredButton;
        button->setObjectName(QStringLiteral("questionButton%1").arg(tag));
        button->setFont(toggleFont);
        button->setTitleColor(QColor(Qt::white));
        View::setTag(button, tag);
        // The layout names the notes; each button re-titles itself into the naming style.
        button->setTitle(Note::all()[std::size_t(tag)].flatName());
        View::layer(button).setBorderWidth(1);
        View::layer(button).setBorderColor(QColor(255, 255, 255, 90));
        View::layer(button).setCornerRadius(12);
        View::addSubview(content, button);
        button->awakeFromNib();
        questionButtons_.append(button);
    }

    octaveHeading_ = makeHeading(QStringLiteral("octaveHeading"), localized("Octaves"), content);
    for (int tag = 0; tag < octaveButtonCount; ++tag) {
        auto* button = new SelectableColoredButton;
        button->setObjectName(QStringLiteral("octaveButton%1").arg(tag));
        button->setFont(toggleFont);
        button->setTitleColor(QColor(Qt::white));
        View::setTag(button, tag);
        // Tags start at 0, so the title, the stored octave and the created pitch all use tag +
        // octaveOfFirstButton.
        button->setTitle(QString::number(tag + octaveOfFirstButton));
        View::layer(button).setBorderWidth(1);
        View::layer(button).setBorderColor(QColor(255, 255, 255, 90));
        View::layer(button).setCornerRadius(12);
        View::addSubview(content, button);
        button->awakeFromNib();
        octaveButtons_.append(button);
    }

    timeHeading_ = makeHeading(QStringLiteral("timeHeading"), localized("Time to Answer"), content);
    timeHeading_->setAlignment(Qt::AlignCenter);
    pitchLabel_ = makeHeading(QStringLiteral("pitchLabel"), localized("Reference Pitch"), content);
    pitchLabel_->setAlignment(Qt::AlignCenter);
    // A band behind each picker's middle row marks the chosen row.
    for (QPointer<QWidget>* band : { &timeBand_, &pitchBand_ }) {
        auto* view = new View;
        View::setBackgroundColor(view, QColor(255, 255, 255, 40));
        View::layer(view).setCornerRadius(10);
        // Each band is added to the content before its picker, so the picker's rows are drawn over
        // it.
        View::addSubview(content, view);
        *band = view;
    }
    timePicker_ = new PickerView;
    timePicker_->setObjectName(QStringLiteral("timePicker"));
    pitchPicker_ = new PickerView;
    pitchPicker_->setObjectName(QStringLiteral("pitchPicker"));
    for (PickerView* picker : { timePicker_.data(), pitchPicker_.data() }) {
        // No selection lines: the band behind the middle row marks it.
        picker->setShowsSelectionIndicator(false);
        picker->setDataSource(this);
        picker->setDelegate(this);
        View::addSubview(content, picker);
    }

    // setupUI replaces TYPE with the mode's kind of item.
    selectDataLabel_ = new QLabel(localized("Choose at least two TYPE and one octave to start."));
    selectDataLabel_->setObjectName(QStringLiteral("selectDataLabel"));
    selectDataLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 17));
    selectDataLabel_->setAlignment(Qt::AlignCenter);
    selectDataLabel_->setWordWrap(true);
    selectDataLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 215);"));
    addTextShadow(selectDataLabel_);
    // On the root rather than in the scroll area, over the start button's frame; setStartEnabled
    // shows one of the two at a time.
    View::addSubview(root, selectDataLabel_);

    startButton_ = ColoredButton::start(root);
    connect(startButton_, &QAbstractButton::clicked, this, [this] { startTapped(); });
}

void PracticeOptionsViewController::viewDidLayoutSubviews()
{
    // Nothing is placed until setupLayout has run; it creates the start button last.
    if (!startButton_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    backButton_->setGeometry(8, 16, 44, 44);
    titleLabel_->setGeometry(60, 16, std::max(0, w - 120), 44);

    // Example for an 800×700 view: buttonWidth = min(752, 420) = 420, so the start frame is (190,
    // 608, 420, 56). The scroll area runs from y 72 with height 608 − 16 − 72 = 520.
    const int buttonWidth = std::min(w - 48, 420);
    const QRect startFrame((w - buttonWidth) / 2, h - bottomMargin - buttonHeight, buttonWidth, buttonHeight);
    startButton_->setGeometry(startFrame);
    selectDataLabel_->setGeometry(startFrame.adjusted(-8, -6, 8, 6));

    const int scrollTop = 72;
    const int scrollHeight = std::max(0, startFrame.top() - 16 - scrollTop);
    scrollView_->setGeometry(0, scrollTop, w, scrollHeight);
    // The options scroll when the window is too short for them; the scroll bar then says so, and
    // the options are centred in what it leaves.
    const int contentHeight = layoutScrollContent(w);
    const bool scrolls = contentHeight > scrollHeight;
    scrollView_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Laid out a second time, narrower by the scroll bar's width, so the centred options clear the
    // bar.
    if (scrolls)
        layoutScrollContent(w - scrollView_->verticalScrollBar()->sizeHint().width());
}

int PracticeOptionsViewController::layoutScrollContent(int w)
{
    // Example at w = 800: contentWidth = min(752, 520) = 520, left = 140 and toggleWidth = (520 −
    // 3·8) / 4 = 124. Returns the total content height, which the caller compares with the visible
    // height.
    const int contentWidth = std::min(w - 48, maximumContentWidth);
    const int left = (w - contentWidth) / 2;
    int y = 0;
    const int scaleHeight = int(std::lround(scaleViewHeightConstraint_->presentationConstant()));
    scaleCollectionView_->setGeometry(left, y, contentWidth, scaleHeight);
    scaleCollectionView_->setVisible(scaleHeight > 0);
    // The 10 px gap follows the scale row only when the row is shown.
    y += scaleHeight + (scaleHeight > 0 ? 10 : 0);

    questionTypeLabel_->setGeometry(left + 2, y, contentWidth, headingHeight);
    fitOnOneLine(questionTypeLabel_, contentWidth);
    y += headingHeight + 8;
    const int columns = 4;
    const int toggleWidth = (contentWidth - (columns - 1) * toggleGap) / columns;
    for (int i = 0; i < questionButtons_.size(); ++i) {
        questionButtons_.at(i)->setGeometry(left + (i % columns) * (toggleWidth + toggleGap),
            y + (i / columns) * (toggleHeight + toggleGap), toggleWidth, toggleHeight);
    }
    // Rows are rounded up: 12 buttons in 4 columns make 3 rows, which add 3·40 + 2·8 + 22 = 158
    // px.
    const int rows = (int(questionButtons_.size()) + columns - 1) / columns;
    y += rows * toggleHeight + (rows - 1) * toggleGap + 22;

    octaveHeading_->setGeometry(left + 2, y, contentWidth, headingHeight);
    fitOnOneLine(octaveHeading_, contentWidth);
    y += headingHeight + 8;
    const int octaveWidth = (contentWidth - (octaveButtonCount - 1) * toggleGap) / octaveButtonCount;
    for (int i = 0; i < octaveButtons_.size(); ++i)
        octaveButtons_.at(i)->setGeometry(left + i * (octaveWidth + toggleGap), y, octaveWidth, toggleHeight);
    y += toggleHeight + 22;

    // Two pickers side by side with a 16 px gap. At contentWidth 520 each is 252 wide, and the
    // second starts at left + 268.
    const int pickerWidth = (contentWidth - 16) / 2;
    timeHeading_->setGeometry(left, y, pickerWidth, headingHeight);
    pitchLabel_->setGeometry(left + contentWidth - pickerWidth, y, pickerWidth, headingHeight);
    for (QLabel* heading : { timeHeading_.data(), pitchLabel_.data() })
        fitOnOneLine(heading, pickerWidth);
    y += headingHeight + 4;
    timePicker_->setGeometry(left, y, pickerWidth, pickerHeight);
    pitchPicker_->setGeometry(left + contentWidth - pickerWidth, y, pickerWidth, pickerHeight);
    // The band is 4 px taller than one row and centred vertically in the picker, where placeRows
    // centres the selected row.
    const int bandHeight = int(timePicker_->rowHeight()) + 4;
    timeBand_->setGeometry(left, y + (pickerHeight - bandHeight) / 2, pickerWidth, bandHeight);
    pitchBand_->setGeometry(
        left + contentWidth - pickerWidth, y + (pickerHeight - bandHeight) / 2, pickerWidth, bandHeight);
    y += pickerHeight + 8;

    // The content is w wide and exactly as tall as the options it holds. It keeps its position,
    // which the scroll area moves.
    scrollContent_->setGeometry(scrollContent_->x(), scrollContent_->y(), w, y);
    return y;
}

void PracticeOptionsViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    GameViewController::preparePictures();
    setupLayout();
    // Forced before loading because applyScale, reached through setScale in loadOptions, orders
    // the buttons by their on-screen position.
    View::layoutIfNeeded(view());
    setupUI();
    setupQuestionButtonTitles();
    // Titles are set before loading and selecting, since payload() reads items back from titles.
    loadOptions();
    applyStoredSelections();
    evaluateStart();
}

void PracticeOptionsViewController::viewWillAppear(bool animated)
{
    ColoredViewController::viewWillAppear(animated);
    // The view fills the window once the transition places it; the scale row is measured for that
    // size now, so that the scroll position is worked out against the row as it will be seen.
    if (const QWidget* window = this->window(); window && view()->size() != window->size())
        view()->resize(window->size());
    scrollToSelectedScale();
}

void PracticeOptionsViewController::setupUI()
{
    const TrainingMode screenMode = mode();
    for (SelectableColoredButton* button : questionButtons_) {
        button->setTrainingMode(screenMode);
        connect(button, &QAbstractButton::clicked, this, [this, button] { questionButtonTapped(button); });
    }
    for (SelectableColoredButton* button : octaveButtons_) {
        button->setTrainingMode(screenMode);
        connect(button, &QAbstractButton::clicked, this, [this, button] { octaveButtonTapped(button); });
    }
    startButton_->setTrainingMode(screenMode);
    startButton_->applyTrainingModeStyle();
    // Start begins locked and half-faded; evaluateStart at the end of viewDidLoad animates it to
    // its real state.
    View::setUserInteractionEnabled(startButton_, false);
    View::setAlpha(startButton_, 0.5);

    QString kind;
    switch (screenMode.value()) {
    case TrainingMode::solvane:
        titleLabel_->setText(localized("Solvane Practice"));
        kind = localized("pitches");
        scaleViewHeightConstraint_->setConstant(scaleRowHeight);
        break;
    case TrainingMode::intervals:
        titleLabel_->setText(localized("Interval Practice"));
        questionTypeLabel_->setText(localized("Intervals"));
        pitchLabel_->setText(localized("Interval Root"));
        kind = localized("intervals");
        scaleViewHeightConstraint_->setConstant(0);
        break;
    case TrainingMode::chords:
        titleLabel_->setText(localized("Chord Practice"));
        questionTypeLabel_->setText(localized("Chords"));
        pitchLabel_->setText(localized("Chord Root"));
        kind = localized("chords");
        scaleViewHeightConstraint_->setConstant(0);
        break;
    }
    if (!selectDataLabel_->text().isEmpty())
        selectDataLabel_->setText(selectDataLabel_->text().replace(QStringLiteral("TYPE"), kind));
    // The mode set above decides the scale row's height, the heading texts and the pitch picker's
    // "Random" row, so all three lists reload.
    scaleCollectionView_->reloadData();
    timePicker_->reloadAllComponents();
    pitchPicker_->reloadAllComponents();
}

void PracticeOptionsViewController::setupQuestionButtonTitles()
{
    const TrainingMode screenMode = mode();
    // Solvane keeps the note titles set in setupLayout.
    if (screenMode == TrainingMode::solvane)
        return;
    for (SelectableColoredButton* button : questionButtons_) {
        const int tag = View::tag(button);
        if (screenMode == TrainingMode::intervals) {
            const auto interval = Interval::fromRawValue(tag);
            // An interval tag with no interval gets no title, so payload() finds no item for it. A
            // chord tag with no chord is hidden instead.
            button->setTitle(interval ? std::optional<QString>(interval->code()) : std::nullopt);
        } else if (const auto chord = Chord::fromRawValue(tag)) {
            button->setTitle(chord->code());
        } else {
            button->setHidden(true);
        }
    }
}

std::optional<int> PracticeOptionsViewController::payload(const SelectableColoredButton* button) const
{
    // Parses the normal-state title by the mode's note name or code. A missing or unknown title
    // gives nullopt, and tapping that button changes no selection.
    const QString title = button->title(ControlState::normal).value_or(QString());
    switch (mode().value()) {
    case TrainingMode::solvane:
        if (const auto note = Note::named(title))
            return note->rawValue();
        return std::nullopt;
    case TrainingMode::intervals:
        if (const auto interval = Interval::withCode(title))
            return interval->rawValue();
        return std::nullopt;
    case TrainingMode::chords:
        if (const auto chord = Chord::withCode(title))
            return chord->rawValue();
        return std::nullopt;
    }
    return std::nullopt;
}

bool PracticeOptionsViewController::isValidItem(TrainingMode mode, int payload)
{
    switch (mode.value()) {
    case TrainingMode::solvane:
        // A note to name; "no note" has no button and no pitch to play.
        return payload >= 0 && payload < Note::none;
    case TrainingMode::intervals:
        return Interval::fromRawValue(payload).has_value();
    case TrainingMode::chords:
        return Chord::fromRawValue(payload).has_value();
    }
    return false;
}

bool PracticeOptionsViewController::isValidOctave(int octave)
{
    return octave >= octaveOfFirstButton && octave < octaveOfFirstButton + octaveButtonCount;
}

bool PracticeOptionsViewController::isValidTimeToAnswer(double seconds)
{
    // −1 stands for unlimited; otherwise only whole seconds from 1 to 30 pass. For example, 15
    // passes, while 0, 31 and 2.5 fail.
    return seconds == -1 || (seconds >= 1 && seconds <= 30 && seconds == std::floor(seconds));
}

void PracticeOptionsViewController::setQuestionPayloads(const QList<int>& payloads)
{
    questionPayloads_ = payloads;
    // This and the setters below write to user defaults at once, keyed by mode except for the
    // scale, so no separate save step exists.
    VelkUserDefaults().setSelectedQuestions(questionPayloads_, mode());
}

void PracticeOptionsViewController::setScale(Scale scale)
{
    const Scale old = scale_;
    scale_ = scale;
    UserDefaults::standard().set(QStringLiteral("scaleForSolvanePractice"), scale_.rawValue());
    // Writing the same scale again still stores it, but applyScale runs only on a change.
    if (scale_ != old)
        applyScale();
}

void PracticeOptionsViewController::setOctaves(const QList<int>& octaves)
{
    octaves_ = octaves;
    VelkUserDefaults().setSelectedOctaves(octaves_, mode());
}

void PracticeOptionsViewController::setTimeToAnswer(double seconds)
{
    timeToAnswer_ = seconds;
    UserDefaults::standard().set(VelkUserDefaults::key(QStringLiteral("timeToAnswer_"), mode()), timeToAnswer_);
}

void PracticeOptionsViewController::setReferenceRootNote(Note note)
{
    referenceRootNote_ = note;
    VelkUserDefaults().setReferenceRoot(referenceRootNote_, mode());
}

void PracticeOptionsViewController::loadOptions()
{
    const VelkUserDefaults defaults;
    const TrainingMode screenMode = mode();
    // setScale may run applyScale here, which needs the buttons already placed; see viewDidLoad.
    setScale(defaults.scaleForSolvanePractice());
    // Settings edited by hand may hold values no button stands for: they are left out.
    QList<int> items = defaults.selectedQuestions(screenMode);
    items.removeIf([screenMode](int item) { return !isValidItem(screenMode, item); });
    setQuestionPayloads(items);
    QList<int> octaves = defaults.selectedOctaves(screenMode);
    octaves.removeIf([](int octave) { return !isValidOctave(octave); });
    setOctaves(octaves);
    const double seconds = defaults.timeToAnswer(screenMode);
    // An out-of-range stored time falls back to 15 s.
    setTimeToAnswer(isValidTimeToAnswer(seconds) ? seconds : 15.0);
    setReferenceRootNote(defaults.referenceRoot(screenMode));
}

void PracticeOptionsViewController::cancelPendingScaleSteps()
{
    for (const Scheduler::Id id : pendingScaleSteps_)
        Scheduler::main().cancel(id);
    pendingScaleSteps_.clear();
}

void PracticeOptionsViewController::applyScale()
{
    if (mode() != TrainingMode::solvane)
        return;
    // The steps of an earlier choice would otherwise lock or unlock the buttons behind this one.
    cancelPendingScaleSteps();
    QList<SelectableColoredButton*> ordered = questionButtons_;
    // Ordered by x + y, so the timed steps sweep diagonally from the top-left; stable_sort keeps
    // ties in tag order.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const QWidget* a, const QWidget* b) { return a->x() + a->y() < b->x() + b->y(); });
    const bool custom = scale_ == Scale::custom;
    for (int i = 0; i < ordered.size(); ++i) {
        QPointer<SelectableColoredButton> button(ordered.at(i));
        // For custom, button i becomes selectable after (i + 1) · 15 ms, so the fifth waits 75 ms.
        // A fixed scale locks all buttons with no delay. The ids are kept so a later choice can
        // cancel these steps.
        const double seconds = custom ? (i + 1) * 0.015 : 0;
        pendingScaleSteps_.push_back(delay(seconds, this, [button, custom] {
            if (button)
                button->setSelectable(custom);
        }));
    }
    if (custom)
        return;
    // A fixed scale decides the question notes. The payloads become its notes, and each button is
    // on exactly when its note is among them.
    QList<int> notes;
    for (const Note note : scale_.notes())
        notes.append(note.rawValue());
    setQuestionPayloads(notes);
    for (SelectableColoredButton* button : questionButtons_) {
        const std::optional<int> item = payload(button);
        button->setOn(item && questionPayloads_.contains(*item));
    }
}

void PracticeOptionsViewController::applyStoredSelections()
{
    // Question buttons are only switched on here; octave buttons are set both ways.
    for (SelectableColoredButton* button : questionButtons_) {
        const std::optional<int> item = payload(button);
        if (item && questionPayloads_.contains(*item))
            button->setOn(true);
    }
    for (SelectableColoredButton* button : octaveButtons_)
        button->setOn(octaves_.contains(View::tag(button) + octaveOfFirstButton));
    // Row r of the time picker means r + 1 seconds and the last row means unlimited, so 15 s
    // selects row 14 and −1 selects timePickerRows − 1. The pitch picker's row is the root's
    // semitones above C.
    timePicker_->selectRow(timeToAnswer_ == -1 ? timePickerRows - 1 : int(timeToAnswer_) - 1, false);
    pitchPicker_->selectRow(referenceRootNote_.semitonesAboveC(), false);
}

void PracticeOptionsViewController::setStartEnabled(bool enabled)
{
    View::setAlpha(startButton_, enabled ? 1 : 0);
    View::setUserInteractionEnabled(startButton_, enabled);
    View::setAlpha(selectDataLabel_, enabled ? 0 : 1);
}

void PracticeOptionsViewController::evaluateStart()
{
    // The start button and the hint swap over 0.2 s as the rule of two items and one octave is met
    // or lost.
    const bool enabled = questionPayloads_.size() >= 2 && !octaves_.isEmpty();
    View::animate(0.2, [this, enabled] { setStartEnabled(enabled); });
}

void PracticeOptionsViewController::questionButtonTapped(QObject* sender)
{
    auto* button = qobject_cast<SelectableColoredButton*>(sender);
    if (!button)
        return;
    // A button with no item changes no selection, yet Start is still re-evaluated.
    if (const std::optional<int> item = payload(button)) {
        QList<int> items = questionPayloads_;
        if (button->isOn()) {
            button->setOn(false);
            // removeAll drops every copy of the item, so a duplicate in the stored list cannot
            // outlive the toggle.
            items.removeAll(*item);
        } else {
            button->setOn(true);
            items.append(*item);
        }
        setQuestionPayloads(items);
    }
    evaluateStart();
}

void PracticeOptionsViewController::octaveButtonTapped(QObject* sender)
{
    auto* button = qobject_cast<SelectableColoredButton*>(sender);
    if (!button)
        return;
    const int octave = View::tag(button) + octaveOfFirstButton;
    QList<int> chosen = octaves_;
    if (button->isOn()) {
        button->setOn(false);
        // The octave is derived from the tag, as in applyStoredSelections, so toggling matches
        // what was restored.
        chosen.removeAll(octave);
    } else {
        button->setOn(true);
        chosen.append(octave);
    }
    setOctaves(chosen);
    evaluateStart();
}

QList<QuestionPtr> PracticeOptionsViewController::makeSolvaneQuestions() const
{
    QList<QuestionPtr> questions;
    // One question per item and octave: 3 notes in 2 octaves give 6 questions. Each note is paired
    // with the reference root in the same octave, and stored values that fail to parse are
    // skipped.
    for (const int item : questionPayloads_) {
        const auto note = Note::fromRawValue(item);
        if (!note)
            continue;
        for (const int octave : octaves_)
            questions.append(
                std::make_shared<SolvaneQuestion>(Pitch { *note, octave }, Pitch { referenceRootNote_, octave }));
    }
    return questions;
}

QList<QuestionPtr> PracticeOptionsViewController::makeIntervalQuestions() const
{
    QList<QuestionPtr> questions;
    // Each interval is built on the reference root in each chosen octave.
    for (const int item : questionPayloads_) {
        const auto interval = Interval::fromRawValue(item);
        if (!interval)
            continue;
        for (const int octave : octaves_)
            questions.append(std::make_shared<IntervalQuestion>(
                TrainingMode::intervals, Pitch { referenceRootNote_, octave }, *interval));
    }
    return questions;
}

QList<QuestionPtr> PracticeOptionsViewController::makeChordQuestions() const
{
    QList<QuestionPtr> questions;
    for (const int item : questionPayloads_) {
        const auto chord = Chord::fromRawValue(item);
        if (!chord)
            continue;
        for (const int octave : octaves_)
            questions.append(
                std::make_shared<ChordQuestion>(TrainingMode::chords, Pitch { referenceRootNote_, octave }, *chord));
    }
    return questions;
}

QList<QuestionPtr> PracticeOptionsViewController::practiceQuestions() const
{
    switch (mode().value()) {
    case TrainingMode::solvane:
        return makeSolvaneQuestions();
    case TrainingMode::intervals:
        return makeIntervalQuestions();
    case TrainingMode::chords:
        return makeChordQuestions();
    }
    return {};
}

void PracticeOptionsViewController::scrollToSelectedScale()
{
    const auto& scales = Scale::allCases();
    const auto found = std::find(scales.begin(), scales.end(), scale_);
    // A scale missing from allCases falls back to item 0.
    const int k = found == scales.end() ? 0 : int(found - scales.begin());
    scaleCollectionView_->selectItem({ 0, k }, false, ScrollPosition::centeredHorizontally);
    // x starts 40 px before item k's left edge, found by summing the widths and spacing of the
    // items before it. With items 100 and 120 wide, item 2 gives −40 + 105 + 125 = 190.
    double x = -40;
    for (int item = 0; item < k; ++item)
        x += sizeForItemAt(*scaleCollectionView_, { 0, item }).width() + scaleSpacing;
    View::layoutIfNeeded(view());
    // The row's own width: its viewport follows only once the row is on screen.
    const double widest = scaleCollectionView_->contentSize().width() - scaleCollectionView_->width();
    // A row narrower than its view stays at its start.
    x = std::clamp(x, 0.0, std::max(0.0, widest));
    scaleCollectionView_->setContentOffset(QPointF(x, 0), true);
    // The reload redraws the cells' chosen state against scale_.
    scaleCollectionView_->reloadData();
}

void PracticeOptionsViewController::backTapped() { dismiss(true); }

Button* PracticeOptionsViewController::defaultButton() const { return startButton_; }

bool PracticeOptionsViewController::backAction()
{
    backTapped();
    return true;
}

void PracticeOptionsViewController::startTapped() { performSegue(gameSegueIdentifier); }

void PracticeOptionsViewController::prepare(StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != gameSegueIdentifier)
        return;
    auto* game = qobject_cast<GameViewController*>(segue.destination());
    if (!game)
        return;
    // The game gets the mode, the time to answer and every question built from the choices, with
    // no learning day set and practice mode on.
    GameConfig config;
    config.trainingMode = mode();
    config.learningDayNumber = std::nullopt;
    config.timeToAnswer = timeToAnswer_;
    config.possibleQuestions = practiceQuestions();
    config.numQuestions = -1;
    game->setGameConfig(config);
    game->setPracticeModeOn(true);
    // With this controller as transitioning delegate, presenting the game uses the slide animation
    // below.
    game->setTransitioningDelegate(this);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> PracticeOptionsViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    return std::make_shared<SlidePresentAnimationController>();
}

int PracticeOptionsViewController::numberOfItemsInSection(CollectionView&, int)
{
    return int(Scale::allCases().size());
}

CollectionViewCell* PracticeOptionsViewController::cellForItemAt(CollectionView& collectionView, IndexPath indexPath)
{
    auto* cell = qobject_cast<ScaleCollectionViewCell*>(
        collectionView.dequeueReusableCell(ScaleCollectionViewCell::reuseIdentifier, indexPath));
    // Every scale cell must be a ScaleCollectionViewCell; anything else is reported through
    // installationError.
    if (!cell)
        installationError(QStringLiteral("the collection cell \"scaleCollectionCell\" is not a scale cell"));
    const Scale shown = Scale::allCases()[std::size_t(indexPath.row)];
    cell->scaleLabel()->setText(shown.name());
    // Only the cell of the current scale is marked chosen, which setScale followed by reloadData
    // keeps up to date.
    cell->setChosenScale(shown == scale_);
    cell->updateAppearance();
    return cell;
}

QSizeF PracticeOptionsViewController::sizeForItemAt(CollectionView&, IndexPath indexPath)
{
    const Scale shown = Scale::allCases()[std::size_t(indexPath.row)];
    // Width is the name's advance in the cell font plus 28 px, and height is fixed at 55.
    // scrollToSelectedScale sums these same widths.
    return { QFontMetricsF(scaleNameFont()).horizontalAdvance(shown.name()) + 28, 55 };
}

void PracticeOptionsViewController::didSelectItemAt(CollectionView& collectionView, IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= int(Scale::allCases().size()))
        return;
    // setScale stores the choice and, if it changed, applies it to the note buttons; the reload
    // moves the chosen mark.
    setScale(Scale::allCases()[std::size_t(indexPath.row)]);
    collectionView.reloadData();
    // A scale can bring the items to two or more (or below): Start follows at once.
    evaluateStart();
}

int PracticeOptionsViewController::numberOfRows(PickerView& picker)
{
    // Both pickers share this data source and are told apart by address: the time picker has
    // timePickerRows rows, and the pitch picker one per note including none.
    return &picker == timePicker_ ? timePickerRows : int(Note::allWithNone().size());
}

QWidget* PracticeOptionsViewController::viewForRow(PickerView& picker, int row, QWidget* reusing)
{
    // A reused label is kept as it is, so its shadow is added only once.
    auto* label = qobject_cast<AccidentalLabel*>(reusing);
    if (!label) {
        label = new AccidentalLabel;
        // The chosen row lies on a light band over the themed picture.
        addTextShadow(label);
    }
    label->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 20));
    label->setTextColor(Qt::white);
    label->setAlignment(Qt::AlignCenter);
    if (&picker == timePicker_) {
        // Row r reads "r + 1 s"; the last row reads "Unlimited".
        label->setText(row < timePickerRows - 1 ? QStringLiteral("%1 s").arg(row + 1) : localized("Unlimited"));
    } else {
        // The row is clamped into the note list, so an out-of-range row shows the first or last
        // note.
        const Note note = Note::allWithNone()[std::size_t(std::clamp(row, 0, int(Note::allWithNone().size()) - 1))];
        // The none entry reads "Random" outside solvane mode and shows its own description in
        // solvane.
        if (note == Note::none && mode() != TrainingMode::solvane)
            label->setText(localized("Random"));
        else
            label->setText(note.description());
    }
    return label;
}

void PracticeOptionsViewController::didSelectRow(PickerView& picker, int row)
{
    if (&picker == timePicker_) {
        // This is the inverse of applyStoredSelections: the last row stores −1 and row r stores r
        // + 1 seconds.
        setTimeToAnswer(row >= timePickerRows - 1 ? -1.0 : double(row + 1));
    } else if (row >= 0 && row < int(Note::allWithNone().size())) {
        setReferenceRootNote(Note::allWithNone()[std::size_t(row)]);
    }
}
