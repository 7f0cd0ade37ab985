/*
 * Shows one learning day before it is played: the day number spelled out, what kind of question it
 * asks, the list of its questions, the seconds per answer and the question count, an explanation
 * and a start button. viewDidLoad builds the widgets first (setupLayout) and then fills them from
 * day_ (setupLabels), which leaves them untouched when no day is set. viewDidLayoutSubviews stacks
 * everything in a centred column. Start runs the game segue, and prepare hands the game a
 * GameConfig copied from the day and makes this screen its transitioning delegate, so the game
 * slides in. Close and the back action dismiss the screen.
 */
#include "training/DayPreviewViewController.h"

#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/IconButton.h"
#include "controls/TextShadow.h"
#include "model/VelkUserDefaults.h"
#include "platform/Localization.h"
#include "platform/NumberSpellOut.h"
#include "training/GameViewController.h"
#include "ui_kit/SlidePresentAnimationController.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

// The storyboard's "selectDayToPreview" segue opens a new preview.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(QStringLiteral("selectDayToPreview"), [] { return new DayPreviewViewController; });
});

// The centred content column is never wider than this, whatever the view's width.
constexpr int maximumContentWidth = 480;

QLabel* makeLabel(const QString& name, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // The themed picture behind may be light: a rim keeps light letters readable on it.
    if (colour.lightness() > 200)
        addTextShadow(label);
    View::addSubview(parent, label);
    return label;
}

// The characters [start, start + length) of a styled text with their own styles.
AttributedString slice(const AttributedString& text, qsizetype start, qsizetype length)
{
    // The part starts with the first character's font and colour, then takes each character's own
    // font, colour and baseline offset one at a time.
    const AttributedString::Attributes& first = text.attributesAt(start);
    AttributedString part(text.string().mid(start, length), first.font, first.color);
    for (qsizetype i = 0; i < length; ++i) {
        const AttributedString::Attributes& attributes = text.attributesAt(start + i);
        part.setFont(i, 1, attributes.font);
        part.setColor(i, 1, attributes.color);
        part.setBaselineOffset(i, 1, attributes.baselineOffset);
    }
    return part;
}

// The list of a day's items: an accidental label that breaks its text into centred lines between
// items (after ", ") when it is wider than the label.
class ItemListLabel final : public AccidentalLabel {
public:
    using AccidentalLabel::AccidentalLabel;

    // Items are added to a line while the text from lineStart through the next item's comma fits.
    // When it no longer fits, the line is cut after the last item that fit and the same item is
    // tried again on a new line. For "C, D, E" with room for "C, D," only, the lines are "C, D,"
    // and "E". An item wider than the label stays whole on a line of its own.
    [[nodiscard]] QList<AttributedString> lines(double width) const
    {
        QList<AttributedString> result;
        if (!attributedText() || attributedText()->isEmpty())
            return result;
        const AttributedString& text = *attributedText();
        const QString& plain = text.string();
        static const QString separator = QStringLiteral(", ");
        qsizetype lineStart = 0;
        // Starting at -1 means the first item on every line is always accepted, even when it is
        // too wide.
        qsizetype lineEnd = -1; // end of the last item that fits on the current line
        qsizetype itemEnd = plain.indexOf(separator);
        while (true) {
            const qsizetype end = itemEnd < 0 ? plain.size() : itemEnd + 1; // keep the comma
            const double needed = slice(text, lineStart, end - lineStart).size(this).width();
            if (needed > width && lineEnd > lineStart) {
                result.append(slice(text, lineStart, lineEnd - lineStart));
                // lineEnd points at the space after the comma.
                lineStart = lineEnd + 1; // skip the space after the comma
                continue;
            }
            lineEnd = end;
            if (itemEnd < 0)
                break;
            itemEnd = plain.indexOf(separator, end);
        }
        // The items after the last cut make up the final line; an empty text returned earlier with
        // no lines.
        result.append(slice(text, lineStart, plain.size() - lineStart));
        return result;
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // The height is the sum of the line heights, rounded up; an empty list is 0 tall.
        double height = 0;
        for (const AttributedString& line : lines(width))
            height += line.size(this).height();
        return int(std::ceil(height));
    }

public:
    void paintLetters(QPainter& painter) const override
    {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QList<AttributedString> shown = lines(width());
        // The block of lines is centred vertically: a 100-pixel label with two 30-pixel lines
        // starts drawing at 20.
        double y = (height() - heightForWidth(width())) / 2.0;
        for (const AttributedString& line : shown) {
            const double lineHeight = line.size(this).height();
            line.draw(painter, QRectF(0, y, width(), lineHeight), Qt::AlignCenter);
            y += lineHeight;
        }
    }
};

}

DayPreviewViewController::DayPreviewViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

void DayPreviewViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    GameViewController::preparePictures();
    setupLayout();
    setupLabels();
}

void DayPreviewViewController::setupLayout()
{
    QWidget* root = view();
    const QColor white(Qt::white);
    // Secondary text uses white at 230 of 255 opacity.
    const QColor soft(255, 255, 255, 230);

    closeButton_ = IconButton::back(QStringLiteral("closeButton"), root);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { xTapped(); });

    dayLabel_
        = makeLabel(QStringLiteral("dayLabel"), pixelFont(QStringLiteral("SFCompactText-Semibold"), 44), white, root);
    questionTypeLabel_ = makeLabel(
        QStringLiteral("questionTypeLabel"), pixelFont(QStringLiteral("SFCompactText-Medium"), 18), soft, root);

    questionsLabel_ = new ItemListLabel;
    questionsLabel_->setObjectName(QStringLiteral("questionsLabel"));
    questionsLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 24));
    questionsLabel_->setTextColor(white);
    questionsLabel_->setAlignment(Qt::AlignCenter);
    View::addSubview(root, questionsLabel_);

    auto* panel = new View;
    panel->setObjectName(QStringLiteral("summaryPanel"));
    // The panel is translucent white with rounded corners, and it holds the two number columns.
    View::setBackgroundColor(panel, QColor(255, 255, 255, 36));
    View::layer(panel).setCornerRadius(18);
    View::addSubview(root, panel);
    summaryPanel_ = panel;
    const QFont number = pixelFont(QStringLiteral("SFCompactText-Semibold"), 40);
    const QFont caption = pixelFont(QStringLiteral("SFCompactText-Medium"), 15);
    // These labels are children of the panel, so the geometry set for them later is relative to
    // the panel.
    timeLabel_ = makeLabel(QStringLiteral("timeLabel"), number, white, panel);
    numQuestionsLabel_ = makeLabel(QStringLiteral("numQuestionsLabel"), number, white, panel);
    timeCaption_ = makeLabel(QStringLiteral("timeCaption"), caption, soft, panel);
    timeCaption_->setText(localized("seconds per answer"));
    numQuestionsCaption_ = makeLabel(QStringLiteral("numQuestionsCaption"), caption, soft, panel);
    numQuestionsCaption_->setText(localized("questions"));

    explanationLabel_ = makeLabel(
        QStringLiteral("explanationLabel"), pixelFont(QStringLiteral("SFCompactText-Medium"), 16), soft, root);
    explanationLabel_->setWordWrap(true);
    // setupLabels replaces "pitch" in this text with the mode's kind of question; a translation
    // without that word is shown unchanged.
    explanationLabel_->setText(localized(
        "Each question plays one pitch. Name the pitch before the time bar runs out. Two stars open the next day."));

    startButton_ = ColoredButton::start(root);
    connect(startButton_, &QAbstractButton::clicked, this, [this] { startTapped(); });
}

void DayPreviewViewController::viewDidLayoutSubviews()
{
    // The start button is the last widget setupLayout makes, so if it exists all the others do
    // too; before that, nothing is placed.
    if (!startButton_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    // A 375-pixel view gives a 327-pixel column starting at 24; a 1000-pixel view gives 480
    // starting at 260.
    const int contentWidth = std::min(w - 48, maximumContentWidth);
    const int left = (w - contentWidth) / 2;

    closeButton_->setGeometry(8, 16, 44, 44);
    int y = std::max(64, h / 12);
    // Long numbers ("Day Twenty-Seven") shrink to the width rather than lose their ends.
    QFont dayFont = dayLabel_->font();
    // Sizes from 44 down to 25 pixels are tried, and the first that fits is kept; if none fits,
    // the label stays at 25.
    for (int pixels = 44; pixels > 24; --pixels) {
        dayFont.setPixelSize(pixels);
        if (QFontMetrics(dayFont).horizontalAdvance(dayLabel_->text()) <= contentWidth)
            break;
    }
    dayLabel_->setFont(dayFont);
    dayLabel_->setGeometry(left, y, contentWidth, 60);
    y += 60 + 22;
    questionTypeLabel_->setGeometry(left, y, contentWidth, 24);
    y += 24 + 8;
    // The list is at least 32 pixels tall, even when it is empty.
    const int listHeight = std::max(32, questionsLabel_->heightForWidth(contentWidth));
    questionsLabel_->setGeometry(left, y, contentWidth, listHeight);
    y += listHeight + 28;

    summaryPanel_->setGeometry(left, y, contentWidth, 104);
    const int column = contentWidth / 2;
    timeLabel_->setGeometry(0, 14, column, 48);
    timeCaption_->setGeometry(0, 64, column, 22);
    // The right column takes the remainder, so a 327-pixel panel splits into 163 and 164.
    numQuestionsLabel_->setGeometry(column, 14, contentWidth - column, 48);
    numQuestionsCaption_->setGeometry(column, 64, contentWidth - column, 22);
    y += 104 + 24;

    const int explanationHeight = explanationLabel_->heightForWidth(contentWidth - 16);
    explanationLabel_->setGeometry(left + 8, y, contentWidth - 16, std::max(0, explanationHeight));

    const int buttonWidth = std::min(w - 48, 420);
    // The start button sits 40 pixels above the bottom, 56 tall and at most 420 wide.
    startButton_->setGeometry((w - buttonWidth) / 2, h - 40 - 56, buttonWidth, 56);
}

// Every setting the game needs is copied from the day.
GameConfig DayPreviewViewController::gameConfig(const LearningDay& day)
{
    GameConfig config;
    config.trainingMode = day.trainingMode();
    config.learningDayNumber = day.number;
    config.timeToAnswer = day.timeToAnswer;
    config.possibleQuestions = day.possibleQuestions;
    config.numQuestions = day.numQuestions;
    return config;
}

void DayPreviewViewController::setupLabels()
{
    // With no day, the labels keep the text setupLayout gave them.
    if (!day_)
        return;
    const TrainingMode mode = day_->trainingMode();
    // The localized pattern's "%@" is replaced with the spelled-out, capitalized day number.
    dayLabel_->setText(localized("Day %@").replace(QStringLiteral("%@"), spellOutCapitalized(day_->number)));

    QStringList names;
    const DisplayMode style = VelkUserDefaults().displayMode();
    for (const QuestionPtr& question : day_->possibleQuestions) {
        // Note questions are named by their pitch in the display mode the user chose; any other
        // question uses its own description.
        if (const auto* note = dynamic_cast<const SolvaneQuestion*>(question.get()))
            names << note->pitch.note.name(style);
        else
            names << question->description();
    }
    questionsLabel_->setText(names.join(QStringLiteral(", ")));

    switch (mode.value()) {
    case TrainingMode::solvane:
        questionTypeLabel_->setText(localized("Today's Notes"));
        break;
    case TrainingMode::intervals:
        questionTypeLabel_->setText(localized("Today's Intervals"));
        break;
    case TrainingMode::chords:
        questionTypeLabel_->setText(localized("Today's Chords"));
        break;
    }
    // The whole seconds, the fraction dropped.
    const double seconds = std::isfinite(day_->timeToAnswer) ? std::trunc(day_->timeToAnswer) : 0;
    timeLabel_->setText(QString::number(qint64(seconds)));
    numQuestionsLabel_->setText(QString::number(day_->numQuestions));

    static const QString kinds[] = { QStringLiteral("note"), QStringLiteral("interval"), QStringLiteral("chord") };
    // Raw values 0, 1 and 2 pick note, interval and chord, and every "pitch" in the text is
    // replaced. This edits the text setupLayout set, so setupLayout has to have run first.
    explanationLabel_->setText(explanationLabel_->text().replace(QStringLiteral("pitch"), kinds[mode.rawValue()]));

    startButton_->setTrainingMode(mode);
    startButton_->applyTrainingModeStyle();
    // The new text changes the day font and the list height, so the layout is redone now.
    View::layoutIfNeeded(view());
}

void DayPreviewViewController::viewDidAppear(bool animated)
{
    ColoredViewController::viewDidAppear(animated);
    // Attaching replaces the recognizer of the earlier appearance; only the newest swipe drives.
    swipeInteractionController_ = std::make_shared<SwipeInteractionController>();
    swipeInteractionController_->attach(this);
    View::setUserInteractionEnabled(view(), true);
}

void DayPreviewViewController::startTapped() { performSegue(gameSegueIdentifier); }

void DayPreviewViewController::xTapped() { dismiss(true); }

Button* DayPreviewViewController::defaultButton() const { return startButton_; }

bool DayPreviewViewController::backAction()
{
    // Returning true reports that the back action has been handled by closing the screen.
    xTapped();
    return true;
}

void DayPreviewViewController::prepare(StoryboardSegue& segue, const std::any&)
{
    // Only the game segue, and only when there is a day, gets a configuration.
    if (segue.identifier() != gameSegueIdentifier || !day_)
        return;
    auto* game = qobject_cast<GameViewController*>(segue.destination());
    if (!game)
        return;
    // With this screen as delegate, animationControllerForPresented supplies the slide animation
    // for the game.
    game->setTransitioningDelegate(this);
    game->setGameConfig(gameConfig(*day_));
}

std::shared_ptr<ViewControllerAnimatedTransitioning> DayPreviewViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    // Each presentation gets a new slide animation controller.
    return std::make_shared<SlidePresentAnimationController>();
}
