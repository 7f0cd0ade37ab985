#pragma once

#include "controls/ColoredViewController.h"
#include "controls/KeyboardDelegate.h"
#include "controls/WaveformDelegate.h"
#include "model/GameConfig.h"
#include "model/GameManager.h"
#include "persistence/GameResult.h"
#include "training/GameScreenLayout.h"
#include "training/PauseViewControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>

class SoundGenerator;

// Runs one game: plays each question (after a reference pitch when it has one), takes the answer
// from the piano or the answer buttons, shows the feedback, races the time bar, pauses, and hands
// the result to the summary. A game is stored the moment its last question is answered, so that
// nothing that follows (a quit before the summary, leaving from the pause screen) loses it. The
// first game after each launch starts with a sound check.
class GameViewController : public ColoredViewController,
                           public WaveformDelegate,
                           public KeyboardDelegate,
                           public PauseViewControllerDelegate {
    Q_OBJECT

public:
    explicit GameViewController(QObject* parent = nullptr);
    ~GameViewController() override;

    // Every picture a game screen may show in the current naming style (keys, answer buttons,
    // feedback flashes).
    [[nodiscard]] static QStringList imageNames();
    // Decodes those pictures on a worker thread, so that a game one tap away finds them ready.
    // Kept once decoded; not done at start-up, where they would only weigh on memory at rest.
    static void preparePictures();

    // The game to play; required before the view loads.
    void setGameConfig(const GameConfig& config) { gameConfig_ = config; }
    [[nodiscard]] const std::optional<GameConfig>& gameConfig() const { return gameConfig_; }
    // Free practice: no fixed length, a score instead of progress, "Finish Practice" shown.
    void setPracticeModeOn(bool on) { practiceModeOn_ = on; }
    [[nodiscard]] bool practiceModeOn() const { return practiceModeOn_; }

    // Plays the game again from its first question with fresh tallies (the summary's "Try Again",
    // once the summary has closed).
    virtual void restartGame();

    // The result of the last game that ended, as stored.
    [[nodiscard]] const std::optional<GameResult>& lastResult() const { return lastResult_; }

    [[nodiscard]] const std::optional<GameManager>& gameManager() const { return gameManager_; }
    [[nodiscard]] SoundGenerator* soundGenerator() const { return soundGenerator_.get(); }
    [[nodiscard]] bool shouldDisplaySoundOnScreen() const { return shouldDisplaySoundOnScreen_; }
    [[nodiscard]] bool shouldShowReplayLabel() const { return shouldShowReplayLabel_; }
    [[nodiscard]] bool gamePaused() const { return gamePaused_; }
    [[nodiscard]] bool playingReferencePitch() const { return playingReferencePitch_; }
    // The views; empty until the view has loaded.
    [[nodiscard]] const GameScreenLayout& ui() const { return ui_; }
    // The keyboard for the first mode while "keyboardOn" is set, else the answer buttons.
    [[nodiscard]] QWidget* answerInputView() const;

    // Actions.
    void pitchButtonPressed(QWidget* sender);
    void onContinueSoundOn();
    void onPause();
    void onFinishPractice();
    void finishGame();
    // Esc pauses the game.
    bool backAction() override;
    [[nodiscard]] Button* defaultButton() const override;

    void waveformTapped() override;
    void didSelectNote(Note note) override;
    void didReleaseNote(Note note) override;
    void didFinishTouch() override;
    void resumeGame() override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepare(StoryboardSegue& segue, const std::any& sender) override;

    virtual void setupUI();
    virtual void setupScoreLabel();
    virtual void setupStrikeViews();
    virtual void setupAnswerButtons();
    virtual void setupKeyboardNotes();
    virtual void showSoundOnScreen();
    virtual void audioRouteChanged();
    virtual void appEnteredBackground();
    virtual void presentQuestion();
    virtual void freezeTimer();
    virtual void resumeTimer();
    virtual void presentReferencePitch();
    virtual void startAnswering();
    virtual void startTimerAndPlay();
    virtual void checkAnswer(const QString& answer);
    virtual void resetTimer();
    virtual void showWrongFeedback();
    virtual void continueAfterWrongAnswer();
    virtual void restoreAfterFeedback();
    virtual void updateProgressDisplay();
    virtual void updateScoreLabel();
    virtual void playQuestion(const Question* question, bool reference);
    virtual void replay();

private:
    // Runs `step` after `seconds` if this screen still exists and, when `sameGame`, still plays
    // the game it was scheduled in (a "Try Again" starts a new one).
    void after(double seconds, std::function<void()> step, bool sameGame = true);
    // The answering layout fades in; then the answer phase starts.
    void showAnsweringLayout();
    void flashFeedback(const QString& imageName);
    // Opens the summary and freezes the finished game a moment later. While the pause screen is
    // up the summary waits for it to close.
    void showSummary();
    // Stores the game that has ended, once: the result then handed to the summary.
    void storeFinishedGame();
    [[nodiscard]] bool canPause() const;
    void pause(double freezeDelay);
    void setInputsEnabled(bool enabled);
    void setWavePhaseShift(double shift);
    // Shows, while no sound output plays, that the game goes on without sound.
    void watchSound();
    void showSoundMissing(bool missing);
    [[nodiscard]] const GameConfig& config() const;

    GameScreenLayout ui_;
    std::optional<GameConfig> gameConfig_;
    std::optional<GameManager> gameManager_;
    std::unique_ptr<SoundGenerator> soundGenerator_;
    bool practiceModeOn_ = false;
    bool shouldDisplaySoundOnScreen_ = false;
    bool shouldShowReplayLabel_ = false;
    bool gamePaused_ = false;
    bool playingReferencePitch_ = false;
    std::optional<GameResult> lastResult_;
    // Whether the game being played has been stored (it has ended).
    bool finishedGameStored_ = false;
    // Counts the games played on this screen; delayed steps of an earlier one do nothing.
    int generation_ = 0;
    bool summaryWaitsForPauseScreen_ = false;
};
