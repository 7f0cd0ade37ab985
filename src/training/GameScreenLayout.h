#pragma once

#include <QList>

class AccidentalButton;
class AccidentalLabel;
class Button;
class ColoredButton;
class ColoredProgressView;
class ImageView;
class Keyboard;
class LayoutConstraint;
class QLabel;
class QWidget;
class TimeBar;
class View;
class Waveform;

// The views of the game screen, built in code, and the function that places them for any window
// size: a top bar (day title or practice score, question counter, finish-practice and pause
// buttons), the wave in the middle where the right answer replaces it, and the answer input (the
// piano or the grid of answer buttons) at the bottom with the progress bar on its top edge. The
// time bar and the feedback flash lie behind the content, over the theme picture.
class GameScreenLayout final {
public:
    GameScreenLayout() = default;
    // The views live on for a turn of the event loop after their screen: the time bar's layout no
    // longer reaches these fields then.
    ~GameScreenLayout();
    GameScreenLayout(const GameScreenLayout&) = delete;
    GameScreenLayout& operator=(const GameScreenLayout&) = delete;

    // Builds every view into `root`. Both answer inputs, the score and the texts of the sound check
    // and the reference step start invisible; the code shows what each moment needs.
    void build(QWidget* root);

    // Places everything in `root`, with the progress bar on `answerInput`, the answer input in use.
    void layout(QWidget* root, const QWidget* answerInput) const;
    // Places the time bar alone; it runs at every step of the bar's animation.
    void layoutTimeBar() const;

    ImageView* feedbackColorView = nullptr;
    ImageView* strikeOneImageView = nullptr;
    ImageView* strikeTwoImageView = nullptr;
    ImageView* strikeThreeImageView = nullptr;
    View* timeLeftView = nullptr;
    LayoutConstraint* timeLeftViewTopConstraint = nullptr;
    // How far the bar's lower edge has risen from the bottom of the screen: set to the screen's
    // height, the bar is gone. A window resized since keeps the risen share of its new height.
    LayoutConstraint* timeLeftViewBottomConstraint = nullptr;
    QLabel* replayLabel = nullptr;
    // Beneath the wave, in the replay hint's place, while no sound output plays.
    QLabel* noSoundLabel = nullptr;
    Waveform* waveform = nullptr;
    // Moves the wave up (negative) from its place in the middle.
    LayoutConstraint* waveformViewBottomConstraint = nullptr;
    AccidentalLabel* incorrectLabel = nullptr;
    AccidentalLabel* referencePitchLabel = nullptr;
    QLabel* topLeftLabel = nullptr;
    Button* finishPracticeButton = nullptr;
    Button* pauseButton = nullptr;
    QLabel* scoreLabel = nullptr;
    ColoredProgressView* progressView = nullptr;
    QLabel* progressLabel = nullptr;
    // The gap between the progress bar and the answer input (negative: above it).
    LayoutConstraint* progressViewBottomConstraint = nullptr;
    Keyboard* keyboard = nullptr;
    View* chromaticContainer = nullptr;
    LayoutConstraint* chromaticHeightConstraint = nullptr;
    QList<AccidentalButton*> noteButtonCollection;
    QLabel* soundOnLabel = nullptr;
    ColoredButton* continueButton = nullptr;

private:
    void layoutAnswerButtons() const;
    QWidget* root_ = nullptr;
    TimeBar* timeBar_ = nullptr;
};
