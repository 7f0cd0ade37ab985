/*
 * Shows a finished game's result over the game. viewDidLoad builds the stars, labels, question
 * table and bottom button and hides them. It then puts a blur and a theme picture underneath,
 * picks the texts by learning day and score, colours everything by the training mode and adds
 * confetti on top. viewDidAppear pushes the hidden views down, fades in the blur and slides
 * everything back while the stars fill one after another. The table reads sortedResults_, which
 * setResult fills, so setResult has to come before the view loads; the single button replays the
 * game through its presenter or dismisses the chain down to the list, once.
 */
#include "training/SummaryViewController.h"

#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/FittedLabel.h"
#include "controls/LumoConfettiView.h"
#include "controls/Star.h"
#include "controls/TextShadow.h"
#include "controls/ThemeBackground.h"
#include "model/VelkUserDefaults.h"
#include "platform/Localization.h"
#include "platform/NumberSpellOut.h"
#include "platform/Scheduler.h"
#include "training/EncouragementProvider.h"
#include "training/GameViewController.h"
#include "training/SummaryTableViewCell.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/VisualEffectView.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Laid out: the room under the table for the encouragement label; 20 when the label is hidden.
constexpr double tableBottomWithEncouragement = 96;
constexpr double rowHeight = 44;

// Creates a centred, word-wrapping label of the given class with white text; the opacity is the
// alpha of the text colour, not of the widget.
template <typename Label = QLabel> Label* whiteLabel(const QFont& font, double opacity = 1)
{
    auto* label = new Label;
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, float(opacity)));
    label->setPalette(colors);
    // The blur behind may be light: the shadow keeps white letters readable on it.
    addTextShadow(label);
    return label;
}

// A score as a whole percentage, rounded down ("87%" for 0.876); a score that is no number, as a
// question result that was never asked gives, shows a dash.
QString percentText(float score)
{
    if (!std::isfinite(score))
        return QStringLiteral("–");
    return QStringLiteral("%1%").arg(int(score * 100.0f));
}

// The theme picture over the whole screen, at 70 % opacity, under the blur.
class ThemePatternView final : public View {
public:
    ThemePatternView() { View::setBackgroundColor(this, QColor(Qt::transparent)); }

protected:
    // The picture is rescaled only when the size changes, so each paint reuses the cached image.
    void resizeEvent(QResizeEvent* event) override
    {
        View::resizeEvent(event);
        picture_ = resized(themeBackgroundImage(), size(), screenScale());
    }

    void paintEvent(QPaintEvent* event) override
    {
        View::paintEvent(event);
        QPainter painter(this);
        painter.setOpacity(0.7);
        painter.drawImage(QPointF(0, 0), picture_);
    }

private:
    QImage picture_;
};

// Adds the factory for the summary segue at static initialisation; each segue gets a fresh
// controller.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(SummaryViewController::segueIdentifier, [] { return new SummaryViewController; });
});

}

SummaryViewController::SummaryViewController(QObject* parent)
    : StyledStatusBarViewController(parent)
{
}

SummaryViewController::~SummaryViewController() = default;

// Keeps the result and a sorted copy of its question results for the table; a later call replaces
// both, but the rows change only when the table reloads.
void SummaryViewController::setResult(const GameResult& result)
{
    result_ = result;
    sortedResults_ = result._questionResults;
    sortQuestionResultsByScore(sortedResults_);
}

TrainingMode SummaryViewController::trainingMode() const
{
    // Without a result the raw value 0 is looked up; any raw value TrainingMode rejects falls back
    // to solvane.
    return TrainingMode::fromRawValue(result_ ? result_->_trainingMode : 0).value_or(TrainingMode::solvane);
}

void SummaryViewController::viewDidLoad()
{
    StyledStatusBarViewController::viewDidLoad();
    // The blur, theme picture and confetti are added after hideSubviews, so they keep their own
    // alpha instead of being hidden with the rest; the table reloads last, after labels and
    // colours are set.
    buildLayout();
    hideSubviews();
    setupBackground();
    setupLabels();
    setupColors();
    setupConfetti();
    tableView_->setSectionHeaderTopPadding(0);
    tableView_->reloadData();
}

void SummaryViewController::buildLayout()
{
    QWidget* root = view();
    // Each star starts with the star_empty picture.
    for (Star** star : { &star1_, &star2_, &star3_ }) {
        *star = new Star;
        (*star)->setImage(sharedImageNamed(QStringLiteral("star_empty")));
        (*star)->setContentMode(ImageView::ContentMode::scaleAspectFit);
        (*star)->awakeFromNib();
        View::addSubview(root, *star);
    }
    star1_->setObjectName(QStringLiteral("star1"));
    star2_->setObjectName(QStringLiteral("star2"));
    star3_->setObjectName(QStringLiteral("star3"));

    // Praise and consolation carry the user's name, which may be long.
    titleLabel_ = whiteLabel<FittedLabel>(pixelFont("SFCompactText-Semibold", 32));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    View::addSubview(root, titleLabel_);
    subtitleLabel_ = whiteLabel(pixelFont("SFCompactText-Medium", 18), 0.85);
    subtitleLabel_->setObjectName(QStringLiteral("subtitleLabel"));
    View::addSubview(root, subtitleLabel_);

    tableView_ = new TableView;
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView_->setRowHeight(rowHeight);
    tableView_->registerCell(SummaryTableViewCell::reuseIdentifier, [] { return new SummaryTableViewCell; });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    View::addSubview(root, tableView_);
    // viewDidLayoutSubviews reads this gap on every pass, so changing its constant moves the
    // table's bottom edge.
    tableViewBottomConstraint_ = new LayoutConstraint(root, tableBottomWithEncouragement);

    encouragementLabel_ = whiteLabel(pixelFont("SFCompactText-Medium", 16), 0.85);
    encouragementLabel_->setObjectName(QStringLiteral("encouragementLabel"));
    // The text names solvane; setupLabels replaces that word with the training mode's title.
    encouragementLabel_->setText(localized("Practice your solvane a little more, then play this day again."));
    View::addSubview(root, encouragementLabel_);

    bottomButton_ = new ColoredButton;
    bottomButton_->setObjectName(QStringLiteral("bottomButton"));
    bottomButton_->setFont(pixelFont("SFCompactText-Semibold", 20));
    bottomButton_->setCursor(Qt::PointingHandCursor);
    bottomButton_->awakeFromNib();
    View::addSubview(root, bottomButton_);
    connect(bottomButton_, &QAbstractButton::clicked, this, [this] { bottomButtonTapped(); });
}

void SummaryViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has built the widgets; nothing is placed until the table
    // exists.
    if (!tableView_)
        return;
    const double width = view()->width();
    const double height = view()->height();
    // Width 400: the column is min(352, 420) = 352, starting at 24.
    const double column = std::min(width - 48, 420.0);
    const double left = (width - column) / 2;

    // The stars at the size of their pictures, the middle one a little raised.
    constexpr double star = 60;
    constexpr double starGap = 22;
    // Width 400: stars at x 88, 170 and 252; the middle one at y 40, the outer ones at 54.
    const double starsLeft = (width - 3 * star - 2 * starGap) / 2;
    constexpr double starsTop = 40;
    View::setFrame(star1_, QRectF(starsLeft, starsTop + 14, star, star));
    View::setFrame(star2_, QRectF(starsLeft + star + starGap, starsTop, star, star));
    View::setFrame(star3_, QRectF(starsLeft + 2 * (star + starGap), starsTop + 14, star, star));

    const double titleTop = starsTop + star + 30;
    View::setFrame(titleLabel_, QRectF(left, titleTop, column, 84));
    View::setFrame(subtitleLabel_, QRectF(left, titleTop + 84, column, 26));

    constexpr double buttonHeight = 56;
    // Height 800: the button sits at 708, 36 above the bottom, inset 12 on each side of the
    // column.
    const double buttonTop = height - 36 - buttonHeight;
    View::setFrame(bottomButton_, QRectF(left + 12, buttonTop, column - 24, buttonHeight));

    // The table starts 20 under the subtitle, 260 here, and ends the constraint's gap above the
    // button: 708 - 96 = 612, or 688 with a gap of 20; it never ends above its own top. The
    // encouragement gets what is left, 8 from each side: 80 high at 620.
    const double tableTop = titleTop + 84 + 26 + 20;
    const double tableBottom = std::max(tableTop, buttonTop - tableViewBottomConstraint_->presentationConstant());
    View::setFrame(tableView_, QRectF(left, tableTop, column, tableBottom - tableTop));
    View::setFrame(
        encouragementLabel_, QRectF(left, tableBottom + 8, column, std::max(0.0, buttonTop - tableBottom - 16)));
}

void SummaryViewController::hideSubviews()
{
    // Only the views that exist at this point are hidden; the appear animation brings them back to
    // full alpha.
    for (QWidget* subview : View::subviews(view()))
        View::setAlpha(subview, 0);
}

// Tripling y pushes each view down by twice its top, so a label at 130 goes to 390. Views at y 0,
// such as the pinned blur, picture and confetti, stay put; viewDidAppear divides by 3 to bring
// them back.
void SummaryViewController::offsetSubviews()
{
    for (QWidget* subview : View::subviews(view())) {
        QRectF frame = View::frame(subview);
        frame.moveTop(frame.y() * 3);
        View::setFrame(subview, frame);
    }
}

void SummaryViewController::setupBackground()
{
    QWidget* root = view();
    visualEffectView_ = new VisualEffectView;
    visualEffectView_->setObjectName(QStringLiteral("visualEffectView"));
    // It is also sized right away, so it covers the root before the first layout.
    visualEffectView_->setGeometry(root->rect());
    View::setBackgroundColor(root, QColor(Qt::transparent));
    View::insertSubview(root, visualEffectView_, 0);
    View::pinEdges(visualEffectView_, root);

    darkView_ = new ThemePatternView;
    darkView_->setObjectName(QStringLiteral("darkView"));
    // Both views go in at index 0, so the theme picture, inserted second, lies behind the blur and
    // both lie behind the rest; the transparent root lets the game show through.
    View::insertSubview(root, darkView_, 0);
    View::pinEdges(darkView_, root);
    // It stays invisible until viewDidAppear fades it in together with the blur.
    View::setAlpha(darkView_, 0);
}

void SummaryViewController::setupLabels()
{
    // qFatal ends the program, so everything below can rely on a result.
    if (!result_)
        qFatal("The summary was shown without the result of a game.");
    const GameResult& result = *result_;
    // There are three cases. With no learning day, the percentage shows large with Done. A
    // learning day above 0.6 passes with praise and Next. Any other learning day, 0.6 included,
    // shows consolation, keeps the encouragement and the gap of 96, and offers Try Again; a day at
    // 0.75 passes, one at 0.6 does not.
    if (!result._learningDayNumber) {
        QFont font = titleLabel_->font();
        font.setPixelSize(60);
        titleLabel_->setFont(font);
        titleLabel_->setText(percentText(result.overallPercentage));
        subtitleLabel_->setText(localized("Overall Score"));
        tableViewBottomConstraint_->setConstant(20);
        encouragementLabel_->setHidden(true);
        bottomButton_->setTitle(localized("Done"));
    } else if (result.overallPercentage > 0.6f) {
        titleLabel_->setText(EncouragementProvider::praise());
        subtitleLabel_->setText(
            localized("You passed day %@!").replace(QStringLiteral("%@"), spellOut(int(*result._learningDayNumber))));
        tableViewBottomConstraint_->setConstant(20);
        encouragementLabel_->setHidden(true);
        bottomButton_->setTitle(localized("Next"));
    } else {
        titleLabel_->setText(EncouragementProvider::consolation());
        subtitleLabel_->setText(localized("Earn at least 2 stars to move on."));
        bottomButton_->setTitle(localized("Try Again"));
    }
    // The replacement also runs when the label is hidden, because its text was set in buildLayout.
    const QString hint = encouragementLabel_->text();
    if (!hint.isEmpty())
        encouragementLabel_->setText(
            QString(hint).replace(QStringLiteral("solvane"), trainingMode().title().toLower()));
}

void SummaryViewController::setupColors()
{
    for (Star* star : { star1_, star2_, star3_ }) {
        // Each star gets the mode before updateImage, so its picture follows the mode.
        star->setTrainingMode(trainingMode());
        star->updateImage();
    }
    bottomButton_->setTrainingMode(trainingMode());
    bottomButton_->applyTrainingModeStyle();
}

void SummaryViewController::setupConfetti()
{
    QWidget* root = view();
    confettiView_ = new LumoConfettiView;
    confettiView_->setObjectName(QStringLiteral("confettiView"));
    // Added last and raised, so confetti falls over every other view; with interaction off, clicks
    // still reach the button below.
    View::addSubview(root, confettiView_);
    View::bringSubviewToFront(root, confettiView_);
    View::pinEdges(confettiView_, root);
    confettiView_->setType(LumoConfettiView::ConfettiType::confetti());
    confettiView_->setColors({
        QColor::fromRgbF(247 / 255.0f, 226 / 255.0f, 117 / 255.0f, 1),
        QColor::fromRgbF(200 / 255.0f, 240 / 255.0f, 118 / 255.0f, 1),
        QColor::fromRgbF(148 / 255.0f, 228 / 255.0f, 207 / 255.0f, 1),
    });
    confettiView_->setIntensity(1.0f);
    View::setUserInteractionEnabled(confettiView_, false);
}

void SummaryViewController::viewDidAppear(bool animated)
{
    StyledStatusBarViewController::viewDidAppear(animated);
    // Without a result nothing is animated.
    if (!result_)
        return;
    const float percentage = result_->overallPercentage;
    // This has to run before the slide animations, which divide the tripled tops back.
    offsetSubviews();

    // The blur and theme picture fade in over 0.5 s. Confetti starts only when that finishes and
    // the score is above 0.6; the QPointer skips it if the confetti view is gone by then.
    View::animate(
        0.5,
        [this] {
            visualEffectView_->setEffect(VisualEffectView::BlurEffectStyle::light);
            View::setAlpha(darkView_, 1);
        },
        [confetti = QPointer<LumoConfettiView>(confettiView_), percentage](bool) {
            if (confetti && percentage > 0.6f)
                confetti->start();
        });

    for (QWidget* subview : View::subviews(view())) {
        // The blur is left out of the slide and fade; it keeps its alpha, and its effect is
        // animated above.
        if (qobject_cast<VisualEffectView*>(subview))
            continue;
        View::animate(1.0, 0.4, 1.2, 0.1, AnimationOption::curveEaseOut, [subview] {
            // Each view returns to its laid-out top at full alpha.
            QRectF frame = View::frame(subview);
            frame.moveTop(frame.y() / 3);
            View::setFrame(subview, frame);
            View::setAlpha(subview, 1);
        });
    }

    // One star always, two above 0.6 and three above 0.9, filling 0.3 s apart; a score of 0.75
    // fills two, the same threshold that setupLabels uses to pass a day.
    delay(0.9, this, [this] { star1_->fill(); });
    if (percentage > 0.6f)
        delay(1.2, this, [this] { star2_->fill(); });
    if (percentage > 0.9f)
        delay(1.5, this, [this] { star3_->fill(); });
}

void SummaryViewController::bottomButtonTapped() { handleBottomButton(); }

void SummaryViewController::handleBottomButton()
{
    // A second click while the summary is already on its way out would restart or leave twice.
    if (buttonHandled_)
        return;
    buttonHandled_ = true;
    // The action is chosen by the title setupLabels set, so both places must use the same
    // localized text.
    if (bottomButton_->title(ControlState::normal) == localized("Try Again")) {
        QPointer<ViewController> game = presentingViewController();
        dismiss(true, [game] {
            if (auto* screen = qobject_cast<GameViewController*>(game.data()))
                screen->restartGame();
        });
    } else {
        leaveGame();
    }
    // A review is requested after either choice, each time the button acts.
    DesktopServices::requestReview();
}

void SummaryViewController::leaveGame()
{
    // Summary -> game -> day preview or practice options -> day list or mode screen.
    ViewController* game = presentingViewController();
    ViewController* opener = game ? game->presentingViewController() : nullptr;
    // If any level is missing nothing is dismissed, and the button stays spent.
    if (ViewController* list = opener ? opener->presentingViewController() : nullptr)
        list->dismiss(true);
}

bool SummaryViewController::backAction()
{
    // Esc leaves as the button of a passed day does, also when a failed day offers only a replay.
    if (!buttonHandled_) {
        buttonHandled_ = true;
        leaveGame();
    }
    // Esc is always reported as handled, also when the button had already acted.
    return true;
}

Button* SummaryViewController::defaultButton() const { return bottomButton_; }

// One section per question result, each holding a single row.
int SummaryViewController::numberOfSections(TableView&) { return int(sortedResults_.size()); }

int SummaryViewController::numberOfRowsInSection(TableView&, int) { return 1; }

TableViewCell* SummaryViewController::cellForRowAt(TableView& tableView, IndexPath indexPath)
{
    // The cast relies on the factory registered for this identifier, which builds
    // SummaryTableViewCell.
    auto* cell = static_cast<SummaryTableViewCell*>(
        tableView.dequeueReusableCell(SummaryTableViewCell::reuseIdentifier, indexPath));
    const QuestionResult& question = sortedResults_.at(indexPath.section);
    const float score = question.score();
    // A score that is not finite draws an empty bar.
    cell->progressView()->setProgress(std::isfinite(score) ? score : 0.0f);
    cell->progressView()->setTrainingMode(trainingMode());
    cell->progressView()->updateProgressImage();
    cell->noteLabel()->setText(question.questionDescription);
    cell->percentLabel()->setText(percentText(score));

    // A reused cell starts from the laid-out width.
    double labelWidth = SummaryTableViewCell::defaultLabelWidth;
    // Chords get 60 and the solfege display modes get 50; solfege is checked last and wins, so
    // chords shown as solfege get 50.
    if (trainingMode() == TrainingMode::chords)
        labelWidth = 60;
    const DisplayMode style = VelkUserDefaults().displayMode();
    if (style == DisplayMode::solfegeSharps || style == DisplayMode::solfegeFlats)
        labelWidth = 50;
    cell->leftLabelWidthConstraint()->setConstant(labelWidth);
    return cell;
}
