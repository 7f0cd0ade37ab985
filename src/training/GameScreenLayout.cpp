#include "training/GameScreenLayout.h"

#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/FittedLabel.h"
#include "controls/Keyboard.h"
#include "controls/TextShadow.h"
#include "controls/Waveform.h"
#include "model/Note.h"
#include "platform/Localization.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/LayoutConstraint.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The time bar: it covers the screen's area for the bar and fills it, in the layer's background
// colour, from the top down to the bar's lower edge. Moving that edge repaints only the band of
// pixel rows it crossed, and nothing at all while it stays within one row, so the running bar
// costs a sliver of the screen per frame instead of the whole area behind it.
class TimeBar final : public View {
public:
    using View::View;

    void setFilledHeight(double height)
    {
        const double ratio = devicePixelRatioF();
        const int edge = int(std::lround(std::clamp(height, 0.0, double(this->height())) * ratio));
        if (edge == edge_)
            return;
        const int from = std::min(edge, edge_);
        const int to = std::max(edge, edge_);
        edge_ = edge;
        update(QRectF(0, from / ratio, width(), (to - from) / ratio).toAlignedRect());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const auto colour = View::backgroundColor(this);
        if (!colour || colour->alpha() == 0 || edge_ <= 0)
            return;
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.fillRect(QRectF(0, 0, width(), edge_ / devicePixelRatioF()), *colour);
    }

    void resizeEvent(QResizeEvent*) override
    {
        // Qt repaints a resized view whole; the edge is measured again by the next layout.
        edge_ = std::min(edge_, int(std::lround(height() * devicePixelRatioF())));
    }

private:
    // The lower edge of the filled part, in device pixels from the top.
    int edge_ = 0;
};

namespace {

constexpr double sideMargin = 20;
constexpr double topBarY = 14;
constexpr double topBarHeight = 44;
constexpr double bottomMargin = 24;
constexpr double answerButtonHeight = 56;
constexpr double answerButtonGap = 10;

QFont semibold(int pixels) { return pixelFont(QStringLiteral("SFCompactText-Semibold"), pixels); }
QFont medium(int pixels) { return pixelFont(QStringLiteral("SFCompactText-Medium"), pixels); }

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

template <typename Label = QLabel>
Label* makeLabel(QWidget* root, const QString& objectName, const QFont& font, const QColor& color)
{
    auto* label = new Label(root);
    label->setObjectName(objectName);
    label->setFont(font);
    setTextColor(label, color);
    // The themed picture behind may be light: a rim keeps light letters readable on it.
    if (color.lightness() > 200)
        addTextShadow(label);
    return label;
}

// Two rounded bars in a faint circle: the pause symbol.
class PauseButton final : public Button {
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, underMouse() ? 70 : 45));
        painter.drawEllipse(circle);
        painter.setBrush(Qt::white);
        const double barWidth = circle.width() * 0.13;
        const double barHeight = circle.height() * 0.4;
        const QPointF centre = circle.center();
        for (double side : { -1.0, 1.0 }) {
            const QRectF bar(
                centre.x() + side * barWidth * 1.1 - barWidth / 2, centre.y() - barHeight / 2, barWidth, barHeight);
            painter.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
        }
    }
};

double fittedWidth(const QWidget* widget, double available)
{
    return std::min(available, double(widget->sizeHint().width()));
}

// The largest size up to `largest` pixels at which the label's text fits on one line in `width`.
void fitOnOneLine(AccidentalLabel* label, int largest, double width)
{
    for (int pixels = largest;; pixels -= 2) {
        QFont font = label->font();
        if (font.pixelSize() != pixels) {
            font.setPixelSize(pixels);
            label->setFont(font);
            label->styleAccidentals();
        }
        if (pixels <= 14 || label->sizeHint().width() <= width)
            return;
    }
}

}

GameScreenLayout::~GameScreenLayout()
{
    if (timeLeftView)
        View::setLayoutFunction(timeLeftView, {});
}

void GameScreenLayout::build(QWidget* root)
{
    root_ = root;

    timeBar_ = new TimeBar(root);
    timeLeftView = timeBar_;
    timeLeftView->setObjectName(QStringLiteral("timeLeftView"));
    View::setUserInteractionEnabled(timeLeftView, false);
    timeLeftViewTopConstraint = new LayoutConstraint(timeLeftView);
    // The bar's animation follows the bar's own clock, which pausing stops.
    timeLeftViewBottomConstraint = new LayoutConstraint(timeLeftView);
    View::setLayoutFunction(timeLeftView, [this] { layoutTimeBar(); });

    feedbackColorView = new ImageView(root);
    feedbackColorView->setObjectName(QStringLiteral("feedbackColorView"));
    feedbackColorView->setContentMode(ImageView::ContentMode::scaleToFill);
    View::setUserInteractionEnabled(feedbackColorView, false);
    View::setAlpha(feedbackColorView, 0);

    for (ImageView** strike : { &strikeOneImageView, &strikeTwoImageView, &strikeThreeImageView }) {
        *strike = new ImageView(root);
        View::setUserInteractionEnabled(*strike, false);
    }

    waveform = new Waveform(root);
    waveform->setObjectName(QStringLiteral("waveform"));
    waveform->awakeFromNib();
    waveform->setCursor(Qt::PointingHandCursor);
    // It takes the keyboard focus and replays the question: what a screen reader names it by.
    waveform->setAccessibleName(localized("Hear it again"));
    waveformViewBottomConstraint = new LayoutConstraint(root);

    replayLabel = makeLabel(root, QStringLiteral("replayLabel"), medium(15), QColor(255, 255, 255, 200));
    replayLabel->setText(localized("Tap the wave to hear it again"));
    replayLabel->setAlignment(Qt::AlignCenter);
    View::setAlpha(replayLabel, 0);
    View::setUserInteractionEnabled(replayLabel, false);

    // Longer than the replay hint: set smaller where the window is too narrow for it.
    noSoundLabel = makeLabel<FittedLabel>(root, QStringLiteral("noSoundLabel"), medium(15), QColor(255, 255, 255, 200));
    noSoundLabel->setText(localized("No sound: the sound system does not answer"));
    noSoundLabel->setAlignment(Qt::AlignCenter);
    View::setAlpha(noSoundLabel, 0);
    View::setUserInteractionEnabled(noSoundLabel, false);

    incorrectLabel = new AccidentalLabel(root);
    incorrectLabel->setObjectName(QStringLiteral("incorrectLabel"));
    incorrectLabel->setFont(medium(44));
    incorrectLabel->setTextColor(Qt::white);
    incorrectLabel->setAlignment(Qt::AlignCenter);
    addTextShadow(incorrectLabel);
    View::setAlpha(incorrectLabel, 0);
    View::setUserInteractionEnabled(incorrectLabel, false);

    referencePitchLabel = new AccidentalLabel(root);
    referencePitchLabel->setObjectName(QStringLiteral("referencePitchLabel"));
    referencePitchLabel->setFont(medium(26));
    referencePitchLabel->setTextColor(Qt::white);
    referencePitchLabel->setAlignment(Qt::AlignCenter);
    addTextShadow(referencePitchLabel);
    View::setAlpha(referencePitchLabel, 0);

    topLeftLabel = makeLabel(root, QStringLiteral("topLeftLabel"), semibold(22), Qt::white);
    topLeftLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    scoreLabel = makeLabel(root, QStringLiteral("scoreLabel"), semibold(20), Qt::white);
    scoreLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scoreLabel->setHidden(true);

    progressLabel = makeLabel(root, QStringLiteral("progressLabel"), semibold(17), QColor(255, 255, 255, 220));
    progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    finishPracticeButton = new AccidentalButton(root);
    finishPracticeButton->setObjectName(QStringLiteral("finishPracticeButton"));
    finishPracticeButton->setFont(semibold(15));
    finishPracticeButton->setTitleColor(QColor(Qt::white));
    finishPracticeButton->setCursor(Qt::PointingHandCursor);
    View::layer(finishPracticeButton).setBorderWidth(1.5);
    View::layer(finishPracticeButton).setBorderColor(QColor(255, 255, 255, 150));
    View::layer(finishPracticeButton).setCornerRadius(18);

    pauseButton = new PauseButton(root);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    pauseButton->setAccessibleName(localized("Pause"));
    pauseButton->setToolTip(localized("Pause"));
    pauseButton->setCursor(Qt::PointingHandCursor);

    keyboard = new Keyboard(root);
    keyboard->setObjectName(QStringLiteral("keyboard"));
    View::setAlpha(keyboard, 0);
    View::setUserInteractionEnabled(keyboard, false);

    chromaticContainer = new View(root);
    chromaticContainer->setObjectName(QStringLiteral("chromaticContainer"));
    chromaticHeightConstraint = new LayoutConstraint(root);
    View::setAlpha(chromaticContainer, 0);
    View::setUserInteractionEnabled(chromaticContainer, false);
    for (int tag = 0; tag < 12; ++tag) {
        auto* button = new AccidentalButton(chromaticContainer);
        View::setTag(button, tag);
        button->setFont(semibold(22));
        button->setTitleColor(QColor(Qt::white));
        button->setCursor(Qt::PointingHandCursor);
        View::layer(button).setBorderWidth(1);
        View::layer(button).setBorderColor(QColor(255, 255, 255, 110));
        View::layer(button).setCornerRadius(12);
        View::layer(button).setBackgroundColor(QColor(255, 255, 255, 28));
        button->setTitle(Note::all()[tag].flatName());
        button->awakeFromNib();
        noteButtonCollection.append(button);
    }

    progressView = new ColoredProgressView(root);
    progressView->setObjectName(QStringLiteral("progressView"));
    progressViewBottomConstraint = new LayoutConstraint(root);

    soundOnLabel = makeLabel(root, QStringLiteral("soundOnLabel"), semibold(17), Qt::white);
    soundOnLabel->setTextFormat(Qt::RichText);
    soundOnLabel->setText(
        QStringLiteral("<div style='font-size:28px'>%1</div><div style='font-size:17px; margin-top:6px'>%2</div>")
            .arg(localized("Turn your sound on").toHtmlEscaped(),
                localized("You should hear a note now.").toHtmlEscaped()));
    soundOnLabel->setAlignment(Qt::AlignCenter);
    soundOnLabel->setWordWrap(true);
    View::setAlpha(soundOnLabel, 0);

    continueButton = new ColoredButton(root);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setFont(semibold(20));
    continueButton->setTitle(localized("Continue"));
    continueButton->setCursor(Qt::PointingHandCursor);
    continueButton->awakeFromNib();
    View::setAlpha(continueButton, 0);
}

void GameScreenLayout::layoutTimeBar() const
{
    if (!root_)
        return;
    const double width = root_->width();
    const double top = timeLeftViewTopConstraint->presentationConstant();
    const double area = std::max(0.0, root_->height() - top);
    // The constant was set to the full height of the screen as it was then; measured as a share of
    // it, the risen part follows the time, not a height the window has left since.
    const double full = timeLeftViewBottomConstraint->constant();
    const double risen = timeLeftViewBottomConstraint->presentationConstant();
    const double share = full > 0 ? std::clamp(risen / full, 0.0, 1.0) : 0.0;
    View::setFrame(timeLeftView, QRectF(0, top, width, area));
    timeBar_->setFilledHeight(area * (1 - share));
}

void GameScreenLayout::layout(QWidget* root, const QWidget* answerInput) const
{
    const double width = root->width();
    const double height = root->height();
    const double contentWidth = std::min(width - 2 * sideMargin, 600.0);
    const double centreX = width / 2;

    layoutTimeBar();
    View::setFrame(feedbackColorView, QRectF(0, 0, width, height));
    const double strikeSize = 36;
    for (int i = 0; ImageView * strike : { strikeOneImageView, strikeTwoImageView, strikeThreeImageView }) {
        View::setFrame(
            strike, QRectF(centreX + (i++ - 1.5) * (strikeSize + 8) + 4, topBarY + 4, strikeSize, strikeSize));
    }

    // Top bar: title or score on the left; counter or finish button, then pause, on the right.
    const double barCentreY = topBarY + topBarHeight / 2;
    View::setFrame(pauseButton, QRectF(width - sideMargin - topBarHeight + 4, topBarY, topBarHeight, topBarHeight));
    double right = width - sideMargin - topBarHeight - 8;
    const double finishWidth = fittedWidth(finishPracticeButton, right - sideMargin - 90);
    View::setFrame(finishPracticeButton, QRectF(right - finishWidth, barCentreY - 18, finishWidth, 36));
    const double counterWidth = fittedWidth(progressLabel, 120) + 4;
    View::setFrame(progressLabel, QRectF(right - counterWidth, topBarY, counterWidth, topBarHeight));
    const double reserved = finishPracticeButton->isHidden() ? counterWidth : finishWidth;
    right -= reserved + 12;
    View::setFrame(topLeftLabel, QRectF(sideMargin, topBarY, std::max(0.0, right - sideMargin), topBarHeight));
    View::setFrame(scoreLabel, QRectF(sideMargin, topBarY, std::max(0.0, right - sideMargin), topBarHeight));

    // The answer inputs share the bottom of the screen.
    const double keyboardWidth = std::min(width - 16, 560.0);
    const double keyboardHeight = keyboardWidth * Keyboard::naturalSize.height() / Keyboard::naturalSize.width();
    const QRectF keyboardFrame(
        centreX - keyboardWidth / 2, height - bottomMargin - keyboardHeight, keyboardWidth, keyboardHeight);
    View::setFrame(keyboard, keyboardFrame);
    const double gridWidth = std::min(width - 2 * sideMargin, 480.0);
    const double gridHeight = 3 * answerButtonHeight + 2 * answerButtonGap;
    const QRectF gridFrame(centreX - gridWidth / 2, height - bottomMargin - gridHeight, gridWidth, gridHeight);
    View::setFrame(chromaticContainer, gridFrame);
    layoutAnswerButtons();

    const QRectF inputFrame = answerInput == keyboard ? keyboardFrame : gridFrame;
    const double progressBottom = inputFrame.top() + progressViewBottomConstraint->presentationConstant();
    View::setFrame(progressView, QRectF(inputFrame.left(), progressBottom - 6, inputFrame.width(), 6));

    // The continue button and the reference pitch take the answer input's place while it is hidden.
    const double continueWidth = std::min(contentWidth, 280.0);
    const double inputCentreY = inputFrame.center().y();
    View::setFrame(
        continueButton, QRectF(centreX - continueWidth / 2, inputCentreY + 8, continueWidth, answerButtonHeight));
    referencePitchLabel->setGeometry(QRectF(sideMargin, inputCentreY - 56, width - 2 * sideMargin, 48).toAlignedRect());

    // The middle: the wave, replaced by the right answer after a wrong one, with the replay hint
    // beneath. During the sound check the wave moves up and the check's text takes its place.
    const double middleTop = topBarY + topBarHeight + 12;
    const double middleBottom = progressBottom - 6 - 12;
    const double middleCentreY = (middleTop + middleBottom) / 2;
    const double waveHeight = std::clamp((middleBottom - middleTop) * 0.4, 80.0, 170.0);
    const QRectF waveFrame(centreX - contentWidth / 2, middleCentreY - waveHeight / 2, contentWidth, waveHeight);
    // Moved up for the sound check, but never above the top bar in a short window.
    const double raise = std::max(waveformViewBottomConstraint->presentationConstant(), topBarY - waveFrame.top());
    const QRectF movedWave = waveFrame.translated(0, std::min(0.0, raise));
    View::setFrame(waveform, movedWave);
    View::setFrame(replayLabel, QRectF(sideMargin, movedWave.bottom() + 6, width - 2 * sideMargin, 24));
    // In the replay hint's place, which it hides: without sound there is nothing to hear again.
    View::setFrame(noSoundLabel, View::frame(replayLabel));
    fitOnOneLine(incorrectLabel, 44, contentWidth);
    incorrectLabel->setGeometry(waveFrame.toAlignedRect());
    soundOnLabel->setGeometry(QRectF(
        centreX - contentWidth / 2, middleCentreY - 20, contentWidth, std::max(60.0, middleBottom - middleCentreY + 12))
                                  .toAlignedRect());
}

void GameScreenLayout::layoutAnswerButtons() const
{
    // The buttons of the mode's answers fill the grid: three columns for the nine chords, four for
    // twelve notes or intervals; the hidden ones leave no hole.
    QList<AccidentalButton*> shown;
    for (AccidentalButton* button : noteButtonCollection) {
        if (!button->isHidden())
            shown.append(button);
    }
    const int columns = shown.size() % 4 == 0 ? 4 : 3;
    const int rows = std::max<int>(1, (int(shown.size()) + columns - 1) / columns);
    const double width = chromaticContainer->width();
    const double buttonWidth = (width - (columns - 1) * answerButtonGap) / columns;
    const double top = chromaticContainer->height() - rows * answerButtonHeight - (rows - 1) * answerButtonGap;
    for (int i = 0; i < shown.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        View::setFrame(shown[i],
            QRectF(column * (buttonWidth + answerButtonGap), top + row * (answerButtonHeight + answerButtonGap),
                buttonWidth, answerButtonHeight));
    }
}
