/*
 * Runs one game screen: it builds the views through the layout object, keeps a game manager made
 * from the configuration, plays each question through a sound generator, and checks answers coming
 * from the note buttons, the piano or a time-out. A question normally moves through
 * presentQuestion, an optional reference-pitch step, showAnsweringLayout, startAnswering and
 * checkAnswer, then to feedback and either the next presentQuestion or showSummary. The generation
 * counter goes up when a game ends or restarts, and delayed steps scheduled through after() drop
 * out once their game is over. Pausing freezes the time bar's layer clock and resuming restarts
 * it. The pause and summary screens open by segues that prepare() fills in.
 */
#include "training/GameViewController.h"

#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/Keyboard.h"
#include "controls/SineWaveView.h"
#include "controls/Waveform.h"
#include "model/RandomIndex.h"
#include "model/VelkUserDefaults.h"
#include "persistence/DataManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/Console.h"
#include "platform/DispatchQueue.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberSpellOut.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/SoundGenerator.h"
#include "training/GameResultReceiver.h"
#include "training/PauseViewController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

// Both segues into the game build a fresh instance of this controller.
const StoryboardRegistration registration([](Storyboard& main) {
    for (const QString& segue : { QStringLiteral("previewToGame"), QStringLiteral("practiceOptionsToGame") })
        main.registerSegue(segue, [] { return new GameViewController; });
});

// A user-defaults flag that is set once the sound check has been passed. While it is false,
// setupUI opens the screen on the sound check instead of the first question.
const QString hasPlayedGameSinceLaunchKey = QStringLiteral("hasPlayedGameSinceLaunch");
// Passed to checkAnswer when the time bar runs out, as if it were an answer picked by the player.
const QString timeOutAnswer = QStringLiteral("incorrect");

// The time bar's colour: white at a fifth.
QColor timeBarColor() { return QColor::fromRgbF(1, 1, 1, 0.2); }

}

GameViewController::GameViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

GameViewController::~GameViewController()
{
    // The view is deleted a turn of the event loop after this screen; an animation still running
    // on it meanwhile (the time bar) must not lay out a screen that is gone.
    if (QWidget* root = viewIfLoaded())
        View::setLayoutFunction(root, {});
}

// Every method reads the configuration through here. It must be set before viewDidLoad, which
// builds the game manager from it, and a screen opened without one stops the program.
const GameConfig& GameViewController::config() const
{
    if (!gameConfig_)
        qFatal("velk: the game screen was opened without a game configuration");
    return *gameConfig_;
}

// The piano is used only when the keyboardOn setting is on and the mode is solvane. For example,
// keyboardOn with any other mode gives the button grid. The setting is read again on every call.
QWidget* GameViewController::answerInputView() const
{
    if (UserDefaults::standard().boolean(QStringLiteral("keyboardOn"))
        && config().trainingMode == TrainingMode::solvane)
        return ui_.keyboard;
    return ui_.chromaticContainer;
}

// With sameGame true, the step runs only if generation_ still has the value it had when the step
// was scheduled. For example, a step scheduled at generation 3 is skipped after showSummary raises
// the counter to 4. With false, the step runs whatever happened since.
void GameViewController::after(double seconds, std::function<void()> step, bool sameGame)
{
    const int generation = generation_;
    delay(seconds, this, [this, step = std::move(step), sameGame, generation] {
        if (!sameGame || generation == generation_)
            step();
    });
}

// Each note button's handler captures the button itself, so pitchButtonPressed can read that
// button's title as the answer.
void GameViewController::loadView()
{
    auto* root = new View;
    setView(root);
    ui_.build(root);
    for (AccidentalButton* button : std::as_const(ui_.noteButtonCollection))
        connect(button, &QAbstractButton::clicked, this, [this, button] { pitchButtonPressed(button); });
    connect(ui_.continueButton, &QAbstractButton::clicked, this, [this] { onContinueSoundOn(); });
    connect(ui_.pauseButton, &QAbstractButton::clicked, this, [this] { onPause(); });
    connect(ui_.finishPracticeButton, &QAbstractButton::clicked, this, [this] { onFinishPractice(); });
}

// Layout waits for a configuration: answerInputView reads it through config(), which would stop
// the program without one.
void GameViewController::viewDidLayoutSubviews()
{
    if (gameConfig_)
        ui_.layout(view(), answerInputView());
}

// The order matters here. The game manager must exist before setupUI reads the question counter,
// and the silence handler is installed before the generator starts. A route change replays the
// current question, and resigning active pauses the game.
void GameViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    gameManager_.emplace(config());
    setupUI();
    soundGenerator_ = std::make_unique<SoundGenerator>(VelkUserDefaults().sound());
    watchSound();
    soundGenerator_->start();
    setupStrikeViews();
    NotificationCenter::defaultCenter().addMainQueueObserver(
        ApplicationNotification::audioRouteChange, this, [this](const Notification&) {
            Console::print(QStringLiteral("route change"));
            audioRouteChanged();
        });
    NotificationCenter::defaultCenter().addObserver(
        ApplicationNotification::willResignActive, this, [this](const Notification&) { appEnteredBackground(); });
    setupScoreLabel();
}

void GameViewController::setupUI()
{
    const GameConfig& game = config();
    if (game.learningDayNumber)
        ui_.topLeftLabel->setText(
            localized("Day %@").replace(QStringLiteral("%@"), spellOutCapitalized(*game.learningDayNumber)));
    // Three spaces on each side widen the button; its accessible name keeps the bare text.
    const QString padding(3, QLatin1Char(' '));
    ui_.finishPracticeButton->setTitle(padding + localized("Finish Practice") + padding);
    ui_.finishPracticeButton->setAccessibleName(localized("Finish Practice"));
    // A daily game shows the day title and the progress counter. Practice hides both and shows the
    // running score and the finish button instead.
    if (!practiceModeOn_) {
        ui_.finishPracticeButton->setHidden(true);
        ui_.progressLabel->setHidden(false);
        ui_.progressView->setHidden(false);
    } else {
        ui_.topLeftLabel->setHidden(true);
        ui_.scoreLabel->setHidden(false);
        ui_.progressLabel->setHidden(true);
        ui_.progressView->setHidden(true);
    }
    ui_.progressView->setTrainingMode(game.trainingMode);
    ui_.progressView->updateProgressImage();
    ui_.continueButton->setTrainingMode(game.trainingMode);
    ui_.continueButton->applyTrainingModeStyle();
    updateProgressDisplay();
    // The answer input starts fully visible; the sound check just below may set it back to 0.
    View::setAlpha(answerInputView(), 1);
    ui_.waveform->setDelegate(this);
    ui_.keyboard->setDelegate(this);
    ui_.keyboard->setShowsNoteNames(VelkUserDefaults().keyboardNoteNamesOn());
    ui_.keyboard->updateKeys();
    // A first game runs the sound check in place of the answering layout, and only then may the
    // replay hint appear after a question sounds.
    if (!UserDefaults::standard().boolean(hasPlayedGameSinceLaunchKey)) {
        showSoundOnScreen();
        shouldShowReplayLabel_ = true;
    }
    // With the button grid, the progress bar sits 16 points above the input.
    if (answerInputView() == ui_.chromaticContainer)
        ui_.progressViewBottomConstraint->setConstant(-16);
    setupAnswerButtons();
    setupKeyboardNotes();
}

void GameViewController::setupScoreLabel()
{
    // A plain label: the score is only ever given as text.
    ui_.scoreLabel->setText(QStringLiteral("0/0 ") + localized("correct"));
}

void GameViewController::setupStrikeViews()
{
    // Strike images start invisible at double size; any that are null are skipped.
    for (ImageView* strike : { ui_.strikeOneImageView, ui_.strikeTwoImageView, ui_.strikeThreeImageView }) {
        if (!strike)
            continue;
        View::setAlpha(strike, 0);
        View::setTransform(strike, QTransform::fromScale(2.0, 2.0));
    }
}

// Each grid button is matched by its tag to the mode's answer names. A tag outside the list hides
// the button. A name missing from the configuration's possible questions leaves the button dimmed
// to 0.3 and untouchable. For example, with 12 names, tag 12 is hidden.
void GameViewController::setupAnswerButtons()
{
    const QStringList names = config().trainingMode.answerNames();
    QStringList possible;
    for (const QuestionPtr& question : config().possibleQuestions)
        possible.append(question->answerName());
    for (QWidget* subview : View::subviews(ui_.chromaticContainer)) {
        auto* button = qobject_cast<Button*>(subview);
        if (!button)
            continue;
        const int tag = View::tag(button);
        if (tag < 0 || tag >= names.size()) {
            button->setHidden(true);
            continue;
        }
        button->setTitle(names[tag]);
        button->setAccessibleName(names[tag]);
        if (!possible.contains(names[tag])) {
            View::setAlpha(button, 0.3);
            View::setUserInteractionEnabled(button, false);
        }
    }
}

// Enables on the piano only the notes of the possible questions. If any question is not a
// SolvaneQuestion, it returns before touching the keyboard, so the keys stay as they were.
void GameViewController::setupKeyboardNotes()
{
    QSet<Note> notes;
    for (const QuestionPtr& question : config().possibleQuestions) {
        const auto* note = dynamic_cast<const SolvaneQuestion*>(question.get());
        if (!note)
            return;
        notes.insert(note->pitch.note);
    }
    ui_.keyboard->setEnabledNotes(notes);
    ui_.keyboard->updateKeys();
}

void GameViewController::viewWillAppear(bool animated)
{
    ColoredViewController::viewWillAppear(animated);
    // On each appearance the feedback flash is cleared and the time bar is recoloured.
    View::setBackgroundColor(ui_.feedbackColorView, QColor(Qt::transparent));
    View::setAlpha(ui_.feedbackColorView, 0);
    View::setBackgroundColor(ui_.timeLeftView, timeBarColor());
}

void GameViewController::viewDidAppear(bool animated)
{
    ColoredViewController::viewDidAppear(animated);
    // The sound check plays a random note in octave 4 with no reference pitch (Note::none).
    // Without the sound check, the first question is presented straight away.
    if (shouldDisplaySoundOnScreen_) {
        const Note note = Note::all()[randomIndex(Note::all().size())];
        const SolvaneQuestion soundCheck(Pitch { note, 4 }, Pitch { Note::none, 4 });
        playQuestion(&soundCheck, false);
    } else {
        presentQuestion();
    }
}

void GameViewController::viewWillDisappear(bool animated)
{
    ColoredViewController::viewWillDisappear(animated);
    // Dropping the generator silences the screen, and playQuestion plays nothing once it is gone.
    soundGenerator_.reset();
}

// Hides inputs, buttons and counters, shows the sound-on text and the continue button, and lifts
// the wave 160 points.
void GameViewController::showSoundOnScreen()
{
    for (QWidget* view :
        { answerInputView(), static_cast<QWidget*>(ui_.pauseButton), static_cast<QWidget*>(ui_.finishPracticeButton),
            static_cast<QWidget*>(ui_.progressView), static_cast<QWidget*>(ui_.scoreLabel),
            static_cast<QWidget*>(ui_.topLeftLabel), static_cast<QWidget*>(ui_.progressLabel) })
        View::setAlpha(view, 0);
    View::setAlpha(ui_.soundOnLabel, 1);
    View::setAlpha(ui_.continueButton, 1);
    ui_.waveformViewBottomConstraint->setConstant(-160);
    shouldDisplaySoundOnScreen_ = true;
}

// The continue button serves both the sound check and the reference-pitch step, and the flag tells
// them apart: when it is already set, this is the reference step, which goes to answering. The
// first time through, the flag is set, everything fades back over 0.4 s after a 0.5 s delay, and
// the first question follows 0.3 s later.
void GameViewController::onContinueSoundOn()
{
    if (soundGenerator_)
        soundGenerator_->stopAll();
    shouldShowReplayLabel_ = false;
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolean(hasPlayedGameSinceLaunchKey)) {
        showAnsweringLayout();
        return;
    }
    defaults.set(hasPlayedGameSinceLaunchKey, true);
    QPointer<GameViewController> self(this);
    View::animate(
        0.4, 0.5, {},
        [this] {
            ui_.waveformViewBottomConstraint->setConstant(0);
            for (QWidget* view : { answerInputView(), static_cast<QWidget*>(ui_.pauseButton),
                     static_cast<QWidget*>(ui_.finishPracticeButton), static_cast<QWidget*>(ui_.scoreLabel),
                     static_cast<QWidget*>(ui_.topLeftLabel), static_cast<QWidget*>(ui_.progressLabel),
                     static_cast<QWidget*>(ui_.progressView) })
                View::setAlpha(view, 1);
            View::setAlpha(ui_.soundOnLabel, 0);
            View::setAlpha(ui_.continueButton, 0);
            View::layoutIfNeeded(view());
        },
        [self](bool) {
            if (self)
                self->after(0.3, [self] { self->presentQuestion(); });
        });
}

// When the fade ends, answering starts, but only if the screen still exists.
void GameViewController::showAnsweringLayout()
{
    QPointer<GameViewController> self(this);
    View::animate(
        0.3, 0.2, {},
        [this] {
            View::setAlpha(answerInputView(), 1);
            View::setAlpha(ui_.continueButton, 0);
            View::setAlpha(ui_.referencePitchLabel, 0);
            View::setAlpha(ui_.scoreLabel, 1);
        },
        [self](bool) {
            if (self)
                self->startAnswering();
        });
}

// A SolvaneQuestion that has a reference pitch goes through the reference step first; every other
// question goes straight to answering.
void GameViewController::presentQuestion()
{
    const auto* note = dynamic_cast<const SolvaneQuestion*>(gameManager_->currentQuestion.get());
    if (note && note->referencePitch.note != Note::none) {
        presentReferencePitch();
        return;
    }
    showAnsweringLayout();
}

// playingReferencePitch_ makes a replay repeat the whole reference step. The wave is enabled so
// that a tap on it can replay.
void GameViewController::presentReferencePitch()
{
    playingReferencePitch_ = true;
    if (const auto* note = dynamic_cast<const SolvaneQuestion*>(gameManager_->currentQuestion.get()))
        ui_.referencePitchLabel->setText(
            localized("Reference pitch") + QStringLiteral(": ") + note->referencePitch.noteName());
    View::animate(0.3, [this] {
        View::setAlpha(answerInputView(), 0);
        View::setAlpha(ui_.continueButton, 1);
        View::setAlpha(ui_.referencePitchLabel, 1);
        View::setAlpha(ui_.scoreLabel, 0);
    });
    View::setUserInteractionEnabled(ui_.waveform, true);
    playQuestion(gameManager_->currentQuestion.get(), true);
}

// A timeToAnswer of -1 means no limit: the question plays and the inputs open. Any other value
// takes the timed path.
void GameViewController::startAnswering()
{
    if (config().timeToAnswer != -1.0) {
        startTimerAndPlay();
        return;
    }
    playQuestion(gameManager_->currentQuestion.get(), false);
    setInputsEnabled(true);
    playingReferencePitch_ = false;
}

// The bar's bottom constraint animates linearly up to the view's height, which is read once at the
// start, over timeToAnswer seconds. For example, with 5 s and a height of 800, the bar's edge has
// risen 400 after 2.5 s. A run that finishes in the same game counts as a time-out answer.
void GameViewController::startTimerAndPlay()
{
    QPointer<GameViewController> self(this);
    const int generation = generation_;
    const double height = view()->height();
    View::animate(
        config().timeToAnswer, 0, AnimationOption::curveLinear,
        [this, height] {
            ui_.timeLeftViewBottomConstraint->setConstant(height);
            View::layoutIfNeeded(view());
        },
        [self, generation](bool finished) {
            // A bar of a game that has ended since (the summary opened) answers nothing.
            if (self && finished && generation == self->generation_)
                self->checkAnswer(timeOutAnswer);
        });
    playQuestion(gameManager_->currentQuestion.get(), false);
    setInputsEnabled(true);
    playingReferencePitch_ = false;
}

// The replay hint fades out even when nothing plays. A paused game or a screen that has been left
// stays silent. Stopping the earlier sound keeps questions from overlapping. The hint step is
// scheduled with sameGame false, so it runs even after the game has ended.
void GameViewController::playQuestion(const Question* question, bool reference)
{
    if (!question)
        return;
    View::animate(0.05, [this] { View::setAlpha(ui_.replayLabel, 0); });
    // Without a generator the screen has been left: nothing may sound any more.
    if (gamePaused_ || !soundGenerator_)
        return;
    soundGenerator_->stopAll();
    soundGenerator_->play(question, reference);
    ui_.waveform->pulse(SoundGenerator::questionDuration);
    after(
        SoundGenerator::questionDuration,
        [this] {
            if (shouldShowReplayLabel_)
                View::animate(0.3, [this] { View::setAlpha(ui_.replayLabel, 1); });
        },
        false);
}

// A replay removes the hint for good, because shouldShowReplayLabel_ is set true only in setupUI.
void GameViewController::replay()
{
    if (playingReferencePitch_)
        presentReferencePitch();
    else
        playQuestion(gameManager_->currentQuestion.get(), false);
    shouldShowReplayLabel_ = false;
    View::animate(0.05, [this] { View::setAlpha(ui_.replayLabel, 0); });
}

void GameViewController::waveformTapped() { replay(); }

void GameViewController::pitchButtonPressed(QWidget* sender)
{
    // Touch handling is off between an answer and the next question; a button reached another way
    // (the keyboard focus) must not answer then either.
    if (!View::isUserInteractionEnabled(ui_.chromaticContainer))
        return;
    // Dimmed buttons have interaction off, so they cannot answer either. A button without a title
    // answers with an empty string.
    const auto* button = qobject_cast<const Button*>(sender);
    if (!button || !View::isUserInteractionEnabled(button))
        return;
    checkAnswer(button->currentTitle().value_or(QString()));
    if (soundGenerator_)
        soundGenerator_->stopAll();
}

// The piano answers with the note's description, and only while it accepts touch.
void GameViewController::didSelectNote(Note note)
{
    if (!View::isUserInteractionEnabled(ui_.keyboard))
        return;
    checkAnswer(note.description());
}

void GameViewController::didReleaseNote(Note) { }

void GameViewController::didFinishTouch() { }

// The waveform is switched with the input, so replay taps also stop between an answer and the next
// question.
void GameViewController::setInputsEnabled(bool enabled)
{
    View::setUserInteractionEnabled(answerInputView(), enabled);
    View::setUserInteractionEnabled(ui_.waveform, enabled);
}

// Inputs go off and the bar is reset first. A right answer flashes green, restores the views at
// 0.6 s, and presents the next question at 1.1 s, or opens the summary at once when no question is
// left. A wrong answer goes through showWrongFeedback.
void GameViewController::checkAnswer(const QString& answer)
{
    setInputsEnabled(false);
    resetTimer();
    const bool right = gameManager_->answer(answer);
    // The last answer ends the game: stored now, not when the summary opens up to 1.5 s later.
    if (!gameManager_->currentQuestion)
        storeFinishedGame();
    if (!right) {
        showWrongFeedback();
        return;
    }
    DesktopServices::haptic(Haptic::success);
    flashFeedback(QStringLiteral("correct_green"));
    after(
        0.6, [this] { restoreAfterFeedback(); }, false);
    if (gameManager_->currentQuestion)
        after(1.1, [this] { presentQuestion(); });
    else
        showSummary();
}

// The shared images the screen draws: the piano's images, the continue button's backgrounds and
// the two feedback flashes.
QStringList GameViewController::imageNames()
{
    return Keyboard::imageNames() + ColoredButton::backgroundImageNames()
        + QStringList { QStringLiteral("correct_green"), QStringLiteral("incorrect_red") };
}

void GameViewController::preparePictures()
{
    // The names depend on the settings, which are read here, on the main thread.
    DispatchQueue::global(DispatchQueue::QoS::userInitiated, [names = imageNames()] { prepareSharedImages(names); });
}

// The flash fades in over 0.1 s, then fades out over 0.5 s, starting 0.5 s later.
void GameViewController::flashFeedback(const QString& imageName)
{
    ui_.feedbackColorView->setImage(sharedImageNamed(imageName));
    View::animate(0.1, [this] { View::setAlpha(ui_.feedbackColorView, 1); });
    View::animate(0.5, 0.5, {}, [this] { View::setAlpha(ui_.feedbackColorView, 0); });
}

// The description of previousQuestion, the one just answered, replaces the wave: the wave fades
// out at 0.55 s and the label fades in at 0.7 s. The game moves on after 1.5 s.
void GameViewController::showWrongFeedback()
{
    DesktopServices::haptic(Haptic::error);
    flashFeedback(QStringLiteral("incorrect_red"));
    if (const QuestionPtr& answered = gameManager_->previousQuestion)
        ui_.incorrectLabel->setText(answered->description());
    View::layoutIfNeeded(view());
    View::animate(0.2, 0.55, {}, [this] { View::setAlpha(ui_.waveform, 0); });
    View::animate(0.2, 0.7, {}, [this] { View::setAlpha(ui_.incorrectLabel, 1); });
    after(1.5, [this] { continueAfterWrongAnswer(); });
}

// The same tail as a right answer, only 1.5 s later. The restore ignores the generation, so the
// wave comes back even after the summary has opened.
void GameViewController::continueAfterWrongAnswer()
{
    after(
        0.6, [this] { restoreAfterFeedback(); }, false);
    if (gameManager_->currentQuestion)
        after(1.1, [this] { presentQuestion(); });
    else
        showSummary();
}

void GameViewController::restoreAfterFeedback()
{
    View::animate(0.2, [this] { View::setAlpha(ui_.incorrectLabel, 0); });
    View::animate(0.2, 0.2, {}, [this] { View::setAlpha(ui_.waveform, 1); });
    updateProgressDisplay();
    updateScoreLabel();
}

// Question 3 of 10, for example, shows "3/10" and sets the progress to 0.3.
void GameViewController::updateProgressDisplay()
{
    const int number = gameManager_->questionNumber;
    const int count = gameManager_->numQuestions;
    ui_.progressLabel->setText(QStringLiteral("%1/%2").arg(number).arg(count));
    ui_.progressView->setProgress(float(number) / float(count));
    View::animate(0.3, [this] { View::layoutIfNeeded(ui_.progressView); });
    // The counter's width follows its text.
    View::performWithoutAnimation([this] { View::layoutIfNeeded(view()); });
}

void GameViewController::updateScoreLabel()
{
    if (!practiceModeOn_)
        return;
    // questionNumber − 1 counts the questions answered so far. For example, questionNumber 5 gives
    // "n/4 correct".
    ui_.scoreLabel->setText(QStringLiteral("%1/%2 ").arg(gameManager_->numCorrect).arg(gameManager_->questionNumber - 1)
        + localized("correct"));
}

// Removes every animation on the root and on each direct subview, not only on the bar. It then
// returns the bar to full height and lays out at once.
void GameViewController::resetTimer()
{
    QWidget* root = view();
    View::removeAllAnimations(root);
    for (QWidget* subview : View::subviews(root))
        View::removeAllAnimations(subview);
    View::setBackgroundColor(ui_.timeLeftView, timeBarColor());
    ui_.timeLeftViewBottomConstraint->setConstant(0);
    View::layoutIfNeeded(root);
}

// Speed 0 with a time offset equal to the current local time holds the bar where it is. The offset
// keeps the moment of the pause for resumeTimer to read. gamePaused_ keeps playQuestion silent.
void GameViewController::freezeTimer()
{
    gamePaused_ = true;
    ViewLayer& bar = View::layer(ui_.timeLeftView);
    const double now = ViewLayer::localTime(ui_.timeLeftView);
    bar.setSpeed(0);
    bar.setTimeOffset(now);
    setWavePhaseShift(0);
}

// Begin time = parent time − paused time, so the layer's clock carries on from where it stopped.
// For example, paused at 12.0 with a parent time of 20.0, the begin time is 8.0 and local time
// resumes at 12.
void GameViewController::resumeTimer()
{
    ViewLayer& bar = View::layer(ui_.timeLeftView);
    const double pausedTime = bar.timeOffset();
    bar.setSpeed(1);
    bar.setTimeOffset(0);
    bar.setBeginTime(0);
    bar.setBeginTime(bar.parentTime() - pausedTime);
}

void GameViewController::setWavePhaseShift(double shift)
{
    if (SineWaveView* wave = ui_.waveform->waveformView())
        wave->setPhaseShift(shift);
}

bool GameViewController::canPause() const
{
    // A finished game (no question left) has its summary coming: a pause screen would hide it.
    return isVisible() && !presentedViewController() && gameManager_ && gameManager_->currentQuestion;
}

// The pause screen opens at once, while the freeze can wait: 0.5 s from the pause button, none
// when the app resigns active.
void GameViewController::pause(double freezeDelay)
{
    performSegue(QStringLiteral("gameToPause"));
    if (freezeDelay <= 0)
        freezeTimer();
    else
        after(freezeDelay, [this] { freezeTimer(); });
}

void GameViewController::onPause()
{
    if (canPause())
        pause(0.5);
}

// The sound check is recognised by the pause button taking no mouse events. In that case the key
// returns true without pausing.
bool GameViewController::backAction()
{
    // Esc does what the pause button does, and nothing while the sound check hides that button: a
    // pause there would play the first question under the sound check's text.
    if (ui_.pauseButton->testAttribute(Qt::WA_TransparentForMouseEvents))
        return true;
    if (!canPause())
        return false;
    onPause();
    return true;
}

Button* GameViewController::defaultButton() const { return ui_.continueButton; }

void GameViewController::appEnteredBackground()
{
    if (canPause())
        pause(0);
}

void GameViewController::resumeGame()
{
    // gamePaused_ is cleared before the replay so that playQuestion sounds. When the game ended
    // during the pause, the clock restarts and the summary opens in place of a replay.
    gamePaused_ = false;
    if (summaryWaitsForPauseScreen_) {
        summaryWaitsForPauseScreen_ = false;
        setWavePhaseShift(-1.0);
        resumeTimer();
        showSummary();
        return;
    }
    playQuestion(gameManager_->currentQuestion.get(), false);
    setWavePhaseShift(-1.0);
    resumeTimer();
}

void GameViewController::watchSound()
{
    QPointer<GameViewController> self(this);
    // The QPointer drops silence reports that arrive after the screen is gone.
    soundGenerator_->setSilenceHandler([self](bool silent) {
        if (self)
            self->showSoundMissing(silent);
    });
}

void GameViewController::showSoundMissing(bool missing)
{
    // Without sound there is nothing to hear again: the replay hint stays away meanwhile.
    ui_.replayLabel->setHidden(missing);
    View::animate(0.3, [this, missing] { View::setAlpha(ui_.noSoundLabel, missing ? 1 : 0); });
}

void GameViewController::audioRouteChanged()
{
    // Nothing replays under the pause screen or the summary.
    if (!gamePaused_ && !presentedViewController())
        playQuestion(gameManager_->currentQuestion.get(), false);
}

// Raising generation_ makes every pending same-game step skip. The bar freezes one second after
// the summary opens.
void GameViewController::showSummary()
{
    if (ViewController* shown = presentedViewController()) {
        // The game ended while the pause screen was coming up (its last answer timed out): the
        // summary follows when the pause screen closes.
        if (qobject_cast<PauseViewController*>(shown))
            summaryWaitsForPauseScreen_ = true;
        return;
    }
    // The game has ended: what it still had scheduled (a next question, a time-out) does nothing.
    ++generation_;
    performSegue(QStringLiteral("gameToSummary"));
    after(1.0, [this] { freezeTimer(); });
}

// The result is saved once per game; restartGame clears the flag. A practice game has no day
// number. lastResult_ keeps the result for the summary.
void GameViewController::storeFinishedGame()
{
    if (finishedGameStored_)
        return;
    finishedGameStored_ = true;
    const GameConfig& game = config();
    std::optional<qint64> day;
    if (game.learningDayNumber)
        day = *game.learningDayNumber;
    GameResult result(gameManager_->correctFractions, game.trainingMode, day);
    DataManager::shared().save(result);
    lastResult_ = result;
}

// Does nothing while another screen lies over this one. questionNumber 1 means nothing has been
// answered yet: instead of an empty summary, the screen that opened the practice options is
// dismissed, two levels up. If either of those screens is missing, nothing happens.
void GameViewController::onFinishPractice()
{
    if (presentedViewController())
        return;
    if (gameManager_->questionNumber != 1) {
        showSummary();
        return;
    }
    ViewController* options = presentingViewController();
    if (ViewController* opener = options ? options->presentingViewController() : nullptr)
        opener->dismiss(true);
}

// Opens the summary only when no other screen is presented. It does not raise generation_ and does
// not freeze the bar.
void GameViewController::finishGame()
{
    if (!presentedViewController())
        performSegue(QStringLiteral("gameToSummary"));
}

void GameViewController::restartGame()
{
    // A new generation drops the old game's pending steps. The flags are cleared, the layer clock
    // is restarted after the freeze, and a new game manager is built from the same configuration
    // before the first question.
    ++generation_;
    summaryWaitsForPauseScreen_ = false;
    finishedGameStored_ = false;
    gamePaused_ = false;
    setWavePhaseShift(-1.0);
    resumeTimer();
    gameManager_.emplace(config());
    updateProgressDisplay();
    presentQuestion();
}

void GameViewController::prepare(StoryboardSegue& segue, const std::any& sender)
{
    ColoredViewController::prepare(segue, sender);
    if (segue.identifier() == QLatin1String("gameToSummary")) {
        // The summary is shown over this screen, and lastResult_ is certain to be set by the call
        // below.
        segue.destination()->setModalPresentationStyle(ModalPresentationStyle::overCurrentContext);
        // Finished practice is stored here; a game that ran to its end was stored at its last answer.
        storeFinishedGame();
        if (auto* summary = dynamic_cast<GameResultReceiver*>(segue.destination()))
            summary->setResult(*lastResult_);
    } else if (auto* pause = qobject_cast<PauseViewController*>(segue.destination());
               pause && segue.identifier() == QLatin1String("gameToPause")) {
        // The pause screen reports back to this controller and receives the same configuration.
        pause->setDelegate(this);
        pause->setConfig(config());
        pause->setModalPresentationStyle(ModalPresentationStyle::overCurrentContext);
    }
}
