// A plain summary that shows the stored result of a game, until the real summary screen takes over
// the segue "gameToSummary".

#include "controls/ColoredButton.h"
#include "platform/Localization.h"
#include "training/GameResultReceiver.h"
#include "training/GameViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/StyledStatusBarViewController.h"
#include "ui_kit/View.h"

#include <QLabel>

namespace {

// Returns the semibold face sized in pixels; every label and button on this screen takes its font
// from here.
QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(pixels);
    return font;
}

// Gets its result through setResult before the view loads and builds every widget from that copy
// in loadView; the segue registered below creates a new one for each presentation.
class SummaryStandIn final : public StyledStatusBarViewController, public GameResultReceiver {
public:
    void setResult(const GameResult& result) override { result_ = result; }

protected:
    void loadView() override
    {
        auto* root = new View;
        setView(root);
        View::setBackgroundColor(root, QColor(12, 16, 34, 235));
        // A raw mode value that TrainingMode does not know falls back to solvane.
        const TrainingMode mode = TrainingMode::fromRawValue(result_._trainingMode).value_or(TrainingMode::solvane);
        // The value is truncated, not rounded: 0.876 shows as 87%.
        title_ = label(root, QStringLiteral("%1%").arg(int(result_.overallPercentage * 100.0f)), 60);
        subtitle_ = label(root,
            result_._learningDayNumber
                ? localized("Day %@").replace(QStringLiteral("%@"), QString::number(*result_._learningDayNumber))
                : localized("Overall Score"),
            20);
        QStringList lines;
        // One line per question result, in stored order, joined by newlines into a single
        // top-aligned label.
        for (const QuestionResult& question : result_._questionResults) {
            lines.append(QStringLiteral("%1   %2/%3")
                             .arg(question.questionDescription)
                             .arg(question.numQuestionsAsked)
                             .arg(question.numQuestionsCorrect));
        }
        details_ = label(root, lines.join(QLatin1Char('\n')), 17);
        details_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        tryAgain_ = button(root, localized("Try Again"), mode);
        done_ = button(root, localized("Done"), mode);
        connect(tryAgain_, &QAbstractButton::clicked, this, [this] {
            // The presenter is captured before dismissing, as a QPointer, so the completion skips
            // a game that was destroyed in between; a presenter that is not a GameViewController
            // is not restarted.
            QPointer<ViewController> game = presentingViewController();
            dismiss(true, [game] {
                if (auto* screen = qobject_cast<GameViewController*>(game.data()))
                    screen->restartGame();
            });
        });
        connect(done_, &QAbstractButton::clicked, this, [this] {
            // Walks up three presenters, game, its opener and the list under that, and dismisses
            // from the list; if any level is missing, the click does nothing.
            ViewController* game = presentingViewController();
            ViewController* opener = game ? game->presentingViewController() : nullptr;
            if (ViewController* list = opener ? opener->presentingViewController() : nullptr)
                list->dismiss(true);
        });
    }

    void viewDidLayoutSubviews() override
    {
        const double width = view()->width();
        // A centred column at most 340 wide with 24 on each side: width 400 gives a column of 340
        // at x 30.
        const double column = std::min(width - 48, 340.0);
        const double x = (width - column) / 2;
        title_->setGeometry(QRectF(x, 60, column, 80).toRect());
        subtitle_->setGeometry(QRectF(x, 140, column, 32).toRect());
        // Height 800 puts the buttons at 634 and 704, ending 40 above the bottom; the details fill
        // 196 to 614, clamped to zero on short windows.
        const double buttonsTop = view()->height() - 40 - 2 * 56 - 14;
        details_->setGeometry(QRectF(x, 196, column, std::max(0.0, buttonsTop - 216)).toRect());
        View::setFrame(tryAgain_, QRectF(x, buttonsTop, column, 56));
        View::setFrame(done_, QRectF(x, buttonsTop + 70, column, 56));
    }

private:
    static QLabel* label(QWidget* root, const QString& text, int pixels)
    {
        auto* label = new QLabel(text, root);
        label->setFont(pixelFont(pixels));
        label->setAlignment(Qt::AlignCenter);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colors);
        return label;
    }

    static ColoredButton* button(QWidget* root, const QString& title, TrainingMode mode)
    {
        auto* button = new ColoredButton(root);
        button->setFont(pixelFont(20));
        button->setTitle(title);
        button->awakeFromNib();
        button->setTrainingMode(mode);
        button->applyTrainingModeStyle();
        return button;
    }

    GameResult result_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* details_ = nullptr;
    ColoredButton* tryAgain_ = nullptr;
    ColoredButton* done_ = nullptr;
};

// Runs at static initialisation and adds this screen's factory for the segue.
const StoryboardRegistration registration(
    [](Storyboard& main) { main.registerSegue(QStringLiteral("gameToSummary"), [] { return new SummaryStandIn; }); });

}
