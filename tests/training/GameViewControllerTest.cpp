/*
 * Drives the game screen through its real widgets, keys and app notifications on the scheduler's
 * virtual clock, and checks what follows: the notes sent to a recording sampler, the recorded
 * haptics, labels, alphas, layout constants, the presented pause or summary screen, and the
 * results stored by DataManager. Each test builds its own GameFixture, opens a learning-day or
 * practice config, and moves time with f.advance or with the helpers here. advanceUntil steps a
 * quarter frame at a time so that QCOMPARE_MOMENT can time an event within two frames, and
 * advanceTo jumps to an absolute time. The haptics list is shared recorded state, which init()
 * empties before each test.
 */
#include "GameFixture.h"
#include "HangGuard.h"
#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/SineWaveView.h"
#include "controls/Waveform.h"
#include "model/Chord.h"
#include "model/Interval.h"
#include "persistence/DataManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/Console.h"
#include "platform/NotificationCenter.h"
#include "training/GameResultReceiver.h"
#include "training/PauseViewController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/FocusRing.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/VisualEffectView.h"

#include <QAccessible>
#include <QLabel>
#include <QProcess>

namespace {

// One display frame of the scheduler. advanceUntil steps a quarter of it, so a moment it finds is
// at most a quarter frame late.
constexpr double frame = Scheduler::frameInterval;

// The virtual clock that the game's timers and animations run on, in seconds.
double now() { return Scheduler::main().now(); }

// Steps the clock a quarter frame at a time until `condition` holds; the moment it did, or nothing
// after `limit` seconds.
std::optional<double> advanceUntil(const std::function<bool()>& condition, double limit)
{
    // The condition is checked before any step, so one that already holds returns the current time
    // without moving the clock. With limit 2 at now() = 0.5, a condition that stays false gives
    // nullopt once the clock reaches 2.5.
    const double end = now() + limit;
    while (!condition()) {
        if (now() >= end)
            return std::nullopt;
        Scheduler::main().advance(frame / 4);
    }
    return now();
}

// Deletes what was dismissed: screens go with the next turn of the event loop.
void collectDismissed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Never moves the clock back: a time already passed leaves it alone, so checks at "answered + x"
// still run when earlier steps went beyond them.
void advanceTo(double time)
{
    if (time > now())
        Scheduler::main().advance(time - now());
}

// Animations end on a display frame: a step that follows one comes up to two frames late.
#define QCOMPARE_MOMENT(actual, expected)                                                                              \
    do {                                                                                                               \
        const std::optional<double> moment = (actual);                                                                 \
        QVERIFY2(moment, "it never happened");                                                                         \
        QVERIFY2(std::abs(*moment - (expected)) <= 2 * frame,                                                          \
            qPrintable(QStringLiteral("at %1 instead of %2").arg(*moment).arg(expected)));                             \
    } while (false)

// Kept by DesktopServices across fixtures; init() clears it so that each test's counts start at
// zero.
std::vector<Haptic>& haptics() { return DesktopServices::recorded().haptics; }

// Posts what the app receives when its window loses focus; the tests show that this pauses the
// game at once.
void deactivateWindow() { NotificationCenter::defaultCenter().post(ApplicationNotification::willResignActive); }

// Null when no game is given, when nothing is presented, or when the presented screen is something
// else, such as the summary.
PauseViewController* pauseScreen(GameViewController* game)
{
    return game ? qobject_cast<PauseViewController*>(game->presentedViewController()) : nullptr;
}

// Read back from DataManager, so it shows what a game actually stored, by default for the solvane
// mode.
QList<GameResult> storedResults(TrainingMode mode = TrainingMode::solvane)
{
    return DataManager::shared().gameResults(mode);
}

// A click as the user makes it, through the window at the middle of the widget: it reaches whatever
// takes clicks there, so a faded-out or shut-off wave lets it through.
void tapThroughWindow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    // In the top-level widget's coordinates, which is where the events sent to its QWindow land.
    const QPoint point = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, point);
    QTest::mouseRelease(window, Qt::LeftButton, {}, point);
}

// Tab, as often as it takes, until the widget has the keyboard focus; false when it never comes.
bool tabTo(Window& window, QWidget* widget)
{
    // At most 60 tabs, so a widget outside the tab chain fails the test instead of looping
    // forever.
    for (int step = 0; step < 60 && window.focusWidget() != widget; ++step)
        QTest::keyClick(&window, Qt::Key_Tab);
    return window.focusWidget() == widget;
}

// What the sampler was told to start and stop while `action` ran and the next 4 s passed.
struct Played {
    // Note numbers whose start or stop was requested, in the order of the requests.
    QList<int> started;
    QList<int> stopped;
    // The defaulted comparison checks both lists in order, so two actions match only when they
    // start and stop the same notes in the same sequence.
    bool operator==(const Played&) const = default;
};

// The list lengths are taken first, so only the notes from the action and the next 4 s are
// counted.
Played played(GameFixture& f, const std::function<void()>& action)
{
    const auto ons = f.sampler->noteOns.size();
    const auto offs = f.sampler->noteOffs.size();
    action();
    GameFixture::advance(4);
    // The tail of each list, from the saved length onward, turned into note numbers.
    return { RecordingSampler::numbers({ f.sampler->noteOns.begin() + qsizetype(ons), f.sampler->noteOns.end() }),
        RecordingSampler::numbers({ f.sampler->noteOffs.begin() + qsizetype(offs), f.sampler->noteOffs.end() }) };
}

}

// The game screen driven through its real widgets on the virtual clock, with a recording sampler.
class GameViewControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Recorded haptics persist between tests, so each test starts with an empty list.
    void init() { haptics().clear(); }

    // One learning day with progress out of 3 and a 4 s bar: a right answer, a wrong answer and a
    // time-out, checking when each step happens and what is stored.
    void learningDayRightWrongAndTimedOut()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 3, 4.0));
        const auto& sampler = *f.sampler;
        const GameScreenLayout& ui = game->ui();
        QCOMPARE(ui.progressLabel->text(), QStringLiteral("1/3"));
        CorrectFractions expected;
        // expected[label] creates an entry at zero the first time; each question adds one to
        // asked, and one to correct only when it was answered right.
        const auto tally = [&](const QString& label, bool right) {
            auto& [correct, asked] = expected[label];
            correct += right ? 1 : 0;
            asked += 1;
        };

        // Presented in 0.4 s, then the answering layout fades in (0.3 s after 0.2 s) and the question sounds.
        QCOMPARE_MOMENT(advanceUntil([&] { return !sampler.noteOns.empty(); }, 2), 0.9);
        // The question that was actually asked is read back, so the note check does not depend on
        // which of the two was picked.
        const auto* asked = dynamic_cast<const SolvaneQuestion*>(game->gameManager()->currentQuestion.get());
        QCOMPARE(sampler.noteOns.back().number, int(asked->pitch.midiNoteNumber()));
        f.advance(1.0);

        // Right: success, the green flash, the progress at 0.6 s, the next question at 1.1 s.
        const QString first = f.rightAnswer();
        tally(first, true);
        f.clickAnswer(first);
        // The moment of the answer, which every later expected time in this step is counted from.
        const double answered1 = now();
        QCOMPARE(haptics(), std::vector<Haptic> { Haptic::success });
        QCOMPARE(ui.feedbackColorView->image(), imageNamed(QStringLiteral("correct_green")));
        f.advance(0.1);
        QCOMPARE(View::presentationAlpha(ui.feedbackColorView), 1.0);
        // Checked on both sides of 0.6 s: the progress still reads 1/3 at 0.59 and 2/3 at 0.61.
        advanceTo(answered1 + 0.59);
        QCOMPARE(ui.progressLabel->text(), QStringLiteral("1/3"));
        advanceTo(answered1 + 0.61);
        QCOMPARE(ui.progressLabel->text(), QStringLiteral("2/3"));
        // The bar's fraction follows the label: the second of three questions.
        QCOMPARE(ui.progressView->progress(), 2.0f / 3.0f);
        const auto played = sampler.noteOns.size();
        // The next question comes at 1.1 s, then the same 0.2 s wait and 0.3 s fade as at the
        // start: it sounds at 1.6 s.
        QCOMPARE_MOMENT(advanceUntil([&] { return sampler.noteOns.size() > played; }, 3), answered1 + 1.6);

        // Wrong: error, the right answer replaces the wave, the next question at 2.6 s.
        f.advance(1.0);
        // Taken before the answer, as currentQuestion changes once the game moves on.
        const QuestionPtr second = game->gameManager()->currentQuestion;
        tally(second->answerName(), false);
        f.clickAnswer(f.wrongAnswer());
        const double answered2 = now();
        // The extra parentheses keep the braced list's comma from splitting the macro's arguments.
        QCOMPARE(haptics(), (std::vector<Haptic> { Haptic::success, Haptic::error }));
        QCOMPARE(ui.feedbackColorView->image(), imageNamed(QStringLiteral("incorrect_red")));
        QCOMPARE(ui.incorrectLabel->text(), second->description());
        // By 0.95 s the wave has faded out and the right answer's description stands in its place.
        advanceTo(answered2 + 0.95);
        QCOMPARE(View::presentationAlpha(ui.waveform), 0.0);
        QCOMPARE(View::presentationAlpha(ui.incorrectLabel), 1.0);
        // At 2.05 s the right answer is still shown and the progress has not moved.
        advanceTo(answered2 + 2.05);
        QCOMPARE(View::presentationAlpha(ui.incorrectLabel), 1.0);
        QCOMPARE(ui.progressLabel->text(), QStringLiteral("2/3"));
        // By 2.55 s the wave is back and the third question has come up.
        advanceTo(answered2 + 2.55);
        QCOMPARE(View::presentationAlpha(ui.incorrectLabel), 0.0);
        QCOMPARE(View::presentationAlpha(ui.waveform), 1.0);
        QCOMPARE(ui.progressLabel->text(), QStringLiteral("3/3"));
        const auto playedTwice = sampler.noteOns.size();
        // 2.6 s for the next question plus 0.5 s as before: 3.1 s.
        QCOMPARE_MOMENT(advanceUntil([&] { return sampler.noteOns.size() > playedTwice; }, 3), answered2 + 3.1);
        const double askedThird = now();

        // No answer: the bar runs out after 4 s and answers "incorrect" for the last question.
        const QuestionPtr third = game->gameManager()->currentQuestion;
        tally(third->answerName(), false);
        // The third haptic is the time-out, 4.0 s after the third question sounded.
        QCOMPARE_MOMENT(advanceUntil([&] { return haptics().size() == 3; }, 5), askedThird + 4.0);
        const double timedOut = now();
        QCOMPARE(haptics().back(), Haptic::error);
        // After the last question there is no current question left.
        QVERIFY(!game->gameManager()->currentQuestion);
        QCOMPARE(ui.incorrectLabel->text(), third->description());
        // The game's tally must match the right, wrong and timed-out answers counted above.
        QCOMPARE(game->gameManager()->correctFractions, expected);

        // The summary opens 1.5 s after the last wrong answer; the game freezes a second later.
        QCOMPARE_MOMENT(advanceUntil([&] { return game->presentedViewController() != nullptr; }, 3), timedOut + 1.5);
        QVERIFY(dynamic_cast<GameResultReceiver*>(game->presentedViewController()));
        QVERIFY(!game->gamePaused());
        // Frozen 1 s after the summary, at 2.5 s, and checked just after.
        advanceTo(timedOut + 2.55);
        QVERIFY(game->gamePaused());
        QCOMPARE(ui.waveform->waveformView()->phaseShift(), 0.0);

        // Exactly one result, with the day number and the per-answer results of this game.
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()._learningDayNumber, std::optional<qint64>(3));
        QCOMPARE(stored.first()._questionResults, makeQuestionResults(expected));
        QVERIFY(game->lastResult());
        // The controller's last result is the stored row itself.
        QCOMPARE(game->lastResult()->rowId(), stored.first().rowId());
        // Ten more seconds under the summary store nothing more.
        f.advance(10);
        QCOMPARE(storedResults().size(), 1);
    }

    // In practice without a time limit nothing times out: after 30 s it is still the first
    // question, played once, with the time bar's constraint at 0 and the buttons still taking
    // input.
    void timeOutWithoutLimitNeverComes()
    {
        GameFixture f;
        GameViewController* game = f.open(practice({ noteQuestion(Note::c), noteQuestion(Note::d) }), true);
        f.advance(30);
        QCOMPARE(game->gameManager()->questionNumber, 1);
        QCOMPARE(f.sampler->noteOns.size(), std::size_t(1));
        QCOMPARE(game->ui().timeLeftViewBottomConstraint->constant(), 0.0);
        QVERIFY(View::isUserInteractionEnabled(game->ui().chromaticContainer));
    }

    // An answer given two frames before the 2 s bar runs out is the only one counted: a success
    // haptic, no error, and the game on the second question.
    void anAnswerJustBeforeTheTimeOutIsTheOnlyOne()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 2.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        // The clock now stands two frames before the limit, counted from the first note-on.
        f.advance(2.0 - 2 * frame);
        f.clickAnswer(f.rightAnswer());
        f.advance(1.0);
        QCOMPARE(haptics(), std::vector<Haptic> { Haptic::success });
        QCOMPARE(game->gameManager()->questionNumber, 2);
        QCOMPARE(game->gameManager()->numCorrect, 1);
    }

    // remaining is the time the 4 s bar still has when play resumes: all of it from 2 s when
    // deactivation freezes the game at once, 0.5 s less when the pause button freezes it later.
    void pausedHalfwayTheBarRunsOnForTheRest_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<double>("remaining");
        QTest::newRow("window deactivated: frozen at once") << false << 2.0;
        QTest::newRow("pause button: frozen 0.5 s later") << true << 1.5;
    }
    void pausedHalfwayTheBarRunsOnForTheRest()
    {
        QFETCH(bool, byButton);
        QFETCH(double, remaining);
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 4.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        f.advance(2.0);
        if (byButton)
            QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        else
            deactivateWindow();
        PauseViewController* pause = pauseScreen(game);
        QVERIFY(pause);
        // Right after the pause request, the game is frozen only when the window was deactivated.
        QCOMPARE(game->gamePaused(), !byButton);
        f.advance(0.6);
        QVERIFY(game->gamePaused());
        QCOMPARE(pause->config()->trainingMode, TrainingMode::solvane);

        // Twenty seconds under the pause screen produce no time-out and no haptic.
        f.advance(20);
        QVERIFY(haptics().empty());
        const auto played = f.sampler->noteOns.size();
        QTest::mouseClick(pause->resumeButton(), Qt::LeftButton);
        // The overlay fades out first; only then does the game go on.
        f.advance(0.25);
        QCOMPARE(f.sampler->noteOns.size(), played);
        QVERIFY(game->gamePaused());
        // On resume the question sounds again, once the overlay has gone.
        const std::optional<double> resumed = advanceUntil([&] { return f.sampler->noteOns.size() > played; }, 1);
        QVERIFY(resumed);
        QVERIFY(!game->presentedViewController());
        QVERIFY(!game->gamePaused());
        // The wave's phase shift reads -1 after resuming, where a frozen game left it at 0.
        QCOMPARE(game->ui().waveform->waveformView()->phaseShift(), -1.0);
        // For example, with the pause button the time-out comes 1.5 s after the replay.
        QCOMPARE_MOMENT(advanceUntil([&] { return !haptics().empty(); }, 5), *resumed + remaining);
        QCOMPARE(haptics(), std::vector<Haptic> { Haptic::error });
    }

    // Once the pause screen is up and the game behind it frozen, nothing on screen moves: nothing may
    // be stepped at every frame, nothing repainted, and the blur is worked out no more.
    void aPausedGameLeavesTheFrameClock()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 15.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        // The note has died away and the wave lies flat.
        f.advance(4);
        QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        PauseViewController* pause = pauseScreen(game);
        QVERIFY(pause);
        f.advance(2);
        QVERIFY(game->gamePaused());
        QCOMPARE(pause->visualEffectView()->presentationIntensity(), 1.0);
        // No frame callbacks remain registered with the scheduler.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(0));
    }

    // The first Esc opens the pause screen, and the second resumes play.
    void escapePausesAndResumes()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 4.0));
        f.advance(1.5);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QVERIFY(pauseScreen(game));
        f.advance(1);
        QVERIFY(game->gamePaused());
        const auto played = f.sampler->noteOns.size();
        QTest::keyClick(&f.window, Qt::Key_Escape);
        f.advance(0.5);
        // Half a second after the second Esc the pause screen is gone and the question has been
        // played once more.
        QVERIFY(!game->presentedViewController());
        QVERIFY(!game->gamePaused());
        QCOMPARE(f.sampler->noteOns.size(), played + 1);
    }

    // The sound check hides its pause button: Esc there does nothing either, else the first question
    // would play under "You should hear a note now".
    void escapeDuringTheSoundCheckDoesNothing()
    {
        GameFixture f;
        // The third argument true opens the game on the sound check.
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::e) }, 3, -1), false, true);
        f.advance(1);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        f.advance(2);
        QVERIFY(!game->presentedViewController());
        QVERIFY(!game->gamePaused());
        // Only the sound check's own note has been played.
        QCOMPARE(f.sampler->noteOns.size(), std::size_t(1));
        // The check is still waiting for Continue.
        QCOMPARE(View::alpha(game->ui().continueButton), 1.0);
    }

    // Return presses Continue in the sound check and after a reference pitch.
    void returnContinues_data()
    {
        QTest::addColumn<bool>("soundCheck");
        QTest::newRow("sound check") << true;
        QTest::newRow("reference pitch") << false;
    }

    // In the sound-check row, the first Return ends the check, and the reference step follows
    // within 2 s; the second Return ends the reference step in both rows.
    void returnContinues()
    {
        QFETCH(bool, soundCheck);
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::e, Note::c) }, 3, 4.0), false, soundCheck);
        f.advance(1);
        if (soundCheck) {
            QTest::keyClick(&f.window, Qt::Key_Return);
            f.advance(2);
        }
        QVERIFY(game->playingReferencePitch());
        QCOMPARE(View::alpha(game->ui().continueButton), 1.0);
        QTest::keyClick(&f.window, Qt::Key_Return);
        f.advance(1);
        // After Continue, its button is hidden and the answer input is shown.
        QCOMPARE(View::alpha(game->ui().continueButton), 0.0);
        QCOMPARE(View::alpha(game->answerInputView()), 1.0);
        QVERIFY(!game->presentedViewController());
    }

    void aQuestionPresentedWhilePausedDoesNotSound()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 4.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        f.clickAnswer(f.rightAnswer());
        f.advance(0.5);
        // Deactivated 0.5 s after the answer, before the next question comes at 1.1 s.
        deactivateWindow();
        const auto played = f.sampler->noteOns.size();
        // The next question is presented at 1.1 s and its answering layout shows, silently.
        f.advance(3);
        QCOMPARE(game->gameManager()->questionNumber, 2);
        QCOMPARE(View::alpha(game->answerInputView()), 1.0);
        QCOMPARE(f.sampler->noteOns.size(), played);
        // Only the first answer's success haptic has been recorded.
        QVERIFY(haptics().size() == 1);

        QTest::mouseClick(pauseScreen(game)->resumeButton(), Qt::LeftButton);
        f.advance(0.5);
        // Resuming plays the question that was presented silently.
        QCOMPARE(f.sampler->noteOns.size(), played + 1);
    }

    void aSecondDeactivationOpensNoSecondPauseScreen()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5, 4.0));
        f.advance(1.5);
        deactivateWindow();
        PauseViewController* pause = pauseScreen(game);
        QVERIFY(pause);
        f.advance(1);
        deactivateWindow();
        f.advance(1);
        QCOMPARE(pauseScreen(game), pause);
        // Counted among the game's children, not only as the presented screen, so a second
        // instance would show here.
        QCOMPARE(game->findChildren<PauseViewController*>().size(), 1);
        // The existing pause screen is still the window's top screen.
        QCOMPARE(f.window.topViewController(), pause);
    }

    void pausingDuringTheLastWrongAnswerStillShowsTheSummary_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("pause button") << true;
        QTest::newRow("window deactivated") << false;
    }
    // A pause 0.8 s after the last wrong answer opens no pause screen; the summary still comes at
    // 1.5 s, and a later deactivation leaves it on top.
    void pausingDuringTheLastWrongAnswerStillShowsTheSummary()
    {
        QFETCH(bool, byButton);
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 4.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        f.clickAnswer(f.wrongAnswer());
        const double answered = now();
        f.advance(0.8);
        if (byButton)
            QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        else
            deactivateWindow();
        // No pause screen appears over the ending game.
        QVERIFY(!game->presentedViewController());

        QCOMPARE_MOMENT(advanceUntil([&] { return game->presentedViewController() != nullptr; }, 2), answered + 1.5);
        QVERIFY(dynamic_cast<GameResultReceiver*>(game->presentedViewController()));
        f.advance(1);
        QCOMPARE(f.window.topViewController(), game->presentedViewController());
        deactivateWindow();
        f.advance(1);
        QVERIFY(dynamic_cast<GameResultReceiver*>(f.window.topViewController()));
        // The finished game is stored once, whatever pause came in between.
        QCOMPARE(storedResults().size(), 1);
    }

    void aGameEndingUnderThePauseScreenShowsItsSummaryOnResume()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 2.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        // The bar runs on for half a second after the pause button: long enough to run out.
        f.advance(1.8);
        QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        PauseViewController* pause = pauseScreen(game);
        QVERIFY(pause);
        // Five seconds under the pause screen: the bar runs out with one error, and the pause
        // screen stays in place.
        f.advance(5);
        QCOMPARE(haptics(), std::vector<Haptic> { Haptic::error });
        QVERIFY(!game->gameManager()->currentQuestion);
        QCOMPARE(pauseScreen(game), pause);
        // Stored as its last question was answered, before any summary.
        QCOMPARE(storedResults().size(), 1);

        QTest::mouseClick(pause->resumeButton(), Qt::LeftButton);
        f.advance(1);
        // The summary that was held back appears after the resume.
        QVERIFY(dynamic_cast<GameResultReceiver*>(game->presentedViewController()));
        QCOMPARE(storedResults().size(), 1);
    }

    void mainMenuLeavesSilentlyAndStoresNothing()
    {
        GameFixture f;
        QPointer<GameViewController> game
            = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 3, 4.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        f.clickAnswer(f.rightAnswer());
        f.advance(0.3);
        QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        f.advance(1);
        QTest::mouseClick(pauseScreen(game)->mainMenuButton(), Qt::LeftButton);
        // The sound generator is gone as soon as Main Menu is clicked.
        QVERIFY(!game->soundGenerator());
        const auto played = f.sampler->noteOns.size();
        f.advance(1);
        // One second later the list screen is back on top.
        QCOMPARE(f.window.topViewController(), f.list);
        // The screen goes first, its views a turn of the event loop later; the frozen time bar
        // of the game still steps in between.
        collectDismissed();
        // QPointer becomes null once the game has actually been deleted.
        QVERIFY(!game);
        f.advance(1);
        // A route change, a deactivation and 30 s after the game has gone must play and store
        // nothing.
        NotificationCenter::defaultCenter().post(ApplicationNotification::audioRouteChange);
        deactivateWindow();
        f.advance(30);
        collectDismissed();
        QVERIFY(!game);
        QCOMPARE(f.sampler->noteOns.size(), played);
        QVERIFY(storedResults().isEmpty());
        QCOMPARE(f.window.topViewController(), f.list);
    }

    void aQuickTryAgainIsNotFrozenByTheGameBefore()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 3.0));
        QVERIFY(advanceUntil([&] { return !f.sampler->noteOns.empty(); }, 2));
        f.clickAnswer(f.rightAnswer());
        QVERIFY(game->presentedViewController());
        f.advance(0.5);
        // The summary's "Try Again" before the finished game's freeze at 1.0 s.
        game->presentedViewController()->dismiss(false, [game] { game->restartGame(); });
        // The restart resets the question number and the score at once.
        QCOMPARE(game->gameManager()->questionNumber, 1);
        QCOMPARE(game->gameManager()->numCorrect, 0);
        const auto played = f.sampler->noteOns.size();
        f.advance(1.5);
        QVERIFY(!game->gamePaused());
        // The restarted game's first question has sounded, and the old game's freeze did not stop
        // it.
        QCOMPARE(f.sampler->noteOns.size(), played + 1);
        // The new question's bar runs: it times out 3 s after it sounded.
        f.advance(3);
        QCOMPARE(haptics(), (std::vector<Haptic> { Haptic::success, Haptic::error }));
        // Two results: the first game's, and the restarted game's after its time-out.
        QCOMPARE(storedResults().size(), 2);
        f.advance(2);
        QCOMPARE(storedResults().size(), 2);
    }

    // Finishing a practice before any answer returns to the list, plays nothing more and stores no
    // result.
    void finishPracticeBeforeAnyAnswerReturnsAndStoresNothing()
    {
        GameFixture f;
        QPointer<GameViewController> game = f.open(practice({ noteQuestion(Note::c), noteQuestion(Note::e) }, 5), true);
        f.advance(1.5);
        QVERIFY(!game->ui().finishPracticeButton->isHidden());
        // In practice the progress bar is hidden and the Finish Practice button shown.
        QVERIFY(game->ui().progressView->isHidden());
        QTest::mouseClick(game->ui().finishPracticeButton, Qt::LeftButton);
        f.advance(1);
        QCOMPARE(f.window.topViewController(), f.list);
        const auto played = f.sampler->noteOns.size();
        f.advance(20);
        collectDismissed();
        QVERIFY(!game);
        QCOMPARE(f.sampler->noteOns.size(), played);
        QVERIFY(storedResults().isEmpty());
    }

    void finishPracticeAfterAnswersStoresOnlyThem()
    {
        GameFixture f;
        GameViewController* game = f.open(practice({ noteQuestion(Note::c), noteQuestion(Note::e) }, 3), true);
        const QLabel* score = game->ui().scoreLabel;
        // Practice shows a score instead of the day title.
        QCOMPARE(score->text(), QStringLiteral("0/0 correct"));
        QVERIFY(!score->isHidden());
        QVERIFY(game->ui().topLeftLabel->isHidden());
        CorrectFractions expected;
        // Four answers, the third wrong. Each is counted under the right answer's label, even when
        // a wrong button is clicked.
        for (bool right : { true, true, false, true }) {
            // The buttons take input again only once the next question is ready.
            QVERIFY(advanceUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }, 4));
            const QString label = f.rightAnswer();
            expected[label].first += right ? 1 : 0;
            expected[label].second += 1;
            f.clickAnswer(right ? label : f.wrongAnswer());
        }
        QVERIFY(advanceUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }, 4));
        // Three of the four answers were right.
        QCOMPARE(score->text(), QStringLiteral("3/4 correct"));
        // Pending time-outs and questions of the finished game never sound under the summary.
        f.advance(2.5);
        QTest::mouseClick(game->ui().finishPracticeButton, Qt::LeftButton);
        QVERIFY(dynamic_cast<GameResultReceiver*>(game->presentedViewController()));
        const auto played = f.sampler->noteOns.size();
        f.advance(10);
        QCOMPARE(f.sampler->noteOns.size(), played);
        // Four haptics, one per answer; pending time-outs of the finished game add none.
        QCOMPARE(haptics().size(), std::size_t(4));
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        // A practice result carries no learning day number.
        QVERIFY(!stored.first()._learningDayNumber);
        QCOMPARE(stored.first()._questionResults, makeQuestionResults(expected));
    }

    // The first game after launch opens on the sound check: one note, the answer input and the
    // pause button hidden, and the wave's bottom constraint at -160 until Continue brings it back
    // to 0.
    void theFirstGameAfterLaunchChecksTheSound()
    {
        GameFixture f;
        GameViewController* game
            = f.open(learningDay({ noteQuestion(Note::e), noteQuestion(Note::f) }, 3, -1), false, true);
        const GameScreenLayout& ui = game->ui();
        f.advance(1);
        QVERIFY(game->shouldDisplaySoundOnScreen());
        QCOMPARE(View::alpha(ui.soundOnLabel), 1.0);
        QCOMPARE(View::alpha(ui.continueButton), 1.0);
        QCOMPARE(View::alpha(game->answerInputView()), 0.0);
        QCOMPARE(View::alpha(ui.pauseButton), 0.0);
        QCOMPARE(ui.waveformViewBottomConstraint->constant(), -160.0);
        QCOMPARE(f.sampler->noteOns.size(), std::size_t(1));
        // Any note from 60 to 71 passes.
        QVERIFY(f.sampler->noteOns.front().number >= 60 && f.sampler->noteOns.front().number < 72);

        // The replay hint appears 3 s after the note.
        QCOMPARE(View::alpha(ui.replayLabel), 0.0);
        f.advance(3);
        QCOMPARE(View::alpha(ui.replayLabel), 1.0);

        QTest::mouseClick(ui.continueButton, Qt::LeftButton);
        // Continue sets the flag saying that a game has been played since launch.
        QVERIFY(f.settings.defaults().boolean(QStringLiteral("hasPlayedGameSinceLaunch")));
        const double continued = now();
        // The layout returns (0.4 s after 0.5 s), then 0.3 s later the first question is presented.
        QCOMPARE_MOMENT(advanceUntil([&] { return f.sampler->noteOns.size() == 2; }, 3), continued + 1.7);
        QCOMPARE(View::alpha(ui.soundOnLabel), 0.0);
        QCOMPARE(ui.waveformViewBottomConstraint->constant(), 0.0);
        QCOMPARE(View::alpha(ui.pauseButton), 1.0);
        QVERIFY(View::isUserInteractionEnabled(game->answerInputView()));
        // The replay hint is gone and stays gone after the first question.
        QCOMPARE(View::alpha(ui.replayLabel), 0.0);
        f.advance(4);
        QCOMPARE(View::alpha(ui.replayLabel), 0.0);
    }

    void laterGamesSkipTheSoundCheck()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::e) }, 3, -1));
        f.advance(1);
        QVERIFY(!game->shouldDisplaySoundOnScreen());
        QCOMPARE(View::alpha(game->ui().soundOnLabel), 0.0);
        QCOMPARE(f.sampler->noteOns.size(), std::size_t(1));
        // Without the check, the question's E is the first and only note, 64.
        QCOMPARE(f.sampler->noteOns.front().number, 64);
    }

    void aTapOnTheWaveDuringTheSoundCheckPlaysTheFirstQuestion()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::b) }, 3, -1), false, true);
        f.advance(3.5);
        QCOMPARE(View::alpha(game->ui().replayLabel), 1.0);
        QTest::mouseClick(game->ui().waveform, Qt::LeftButton);
        // A tap plays the first question's B, 71, at once and ends the replay hint.
        QCOMPARE(f.sampler->noteOns.back().number, 71);
        QVERIFY(!game->shouldShowReplayLabel());
        f.advance(0.1);
        QCOMPARE(View::alpha(game->ui().replayLabel), 0.0);
        f.advance(4);
        QCOMPARE(View::alpha(game->ui().replayLabel), 0.0);
    }

    void aReferencePitchWaitsForContinue()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::e, Note::c) }, 3, 4.0));
        const GameScreenLayout& ui = game->ui();
        f.advance(1);
        QVERIFY(game->playingReferencePitch());
        QCOMPARE(ui.referencePitchLabel->text(), QStringLiteral("Reference pitch: C"));
        QCOMPARE(View::alpha(ui.continueButton), 1.0);
        QCOMPARE(View::alpha(ui.referencePitchLabel), 1.0);
        QCOMPARE(View::alpha(game->answerInputView()), 0.0);
        // Only the reference C, 60, has sounded so far.
        QCOMPARE(RecordingSampler::numbers(f.sampler->noteOns), QList<int> { 60 });

        // A tap on the wave sounds the reference again; the bar waits.
        QTest::mouseClick(ui.waveform, Qt::LeftButton);
        // The tap repeats the reference, not the question.
        QCOMPARE(RecordingSampler::numbers(f.sampler->noteOns), (QList<int> { 60, 60 }));
        f.advance(10);
        // Ten seconds while waiting for Continue bring no time-out.
        QVERIFY(haptics().empty());

        QTest::mouseClick(ui.continueButton, Qt::LeftButton);
        const double continued = now();
        // The question's E, 64, sounds 0.5 s after Continue.
        QCOMPARE_MOMENT(advanceUntil([&] { return f.sampler->noteOns.size() == 3; }, 2), continued + 0.5);
        QCOMPARE(f.sampler->noteOns.back().number, 64);
        QVERIFY(!game->playingReferencePitch());
        QCOMPARE(View::alpha(ui.referencePitchLabel), 0.0);
        // The 4 s bar starts with the question: the time-out comes at 4.5 s.
        QCOMPARE_MOMENT(advanceUntil([&] { return !haptics().empty(); }, 5), continued + 4.5);
    }

    // Tab reaches the wave, which shows the ring; Space and Return then replay exactly as a tap on the
    // wave does, the question while it is asked and the reference pitch while it waits for Continue.
    void theFocusedWaveReplaysWithSpaceOrReturn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("reference");
        QTest::newRow("Space, the question") << int(Qt::Key_Space) << false;
        QTest::newRow("Return, the question") << int(Qt::Key_Return) << false;
        QTest::newRow("Space, the reference pitch") << int(Qt::Key_Space) << true;
        QTest::newRow("Return, the reference pitch") << int(Qt::Key_Return) << true;
    }
    void theFocusedWaveReplaysWithSpaceOrReturn()
    {
        QFETCH(int, key);
        QFETCH(bool, reference);
        GameFixture f;
        GameViewController* game
            = f.open(learningDay({ noteQuestion(Note::e, reference ? Note::c : Note::none) }, 3, -1));
        f.advance(4);
        QCOMPARE(game->playingReferencePitch(), reference);
        f.window.activateWindow();
        // The window must be active for Tab to move the keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        Waveform* wave = game->ui().waveform;
        QVERIFY(tabTo(f.window, wave));
        QVERIFY(wave->focusRing()->isVisible());
        // The focus ring covers the whole wave.
        QCOMPARE(wave->focusRing()->geometry(), wave->rect());
        // A focused control that says what it does to whoever cannot see the hint beneath it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.window.focusWidget());
        QVERIFY(accessible && !accessible->text(QAccessible::Name).isEmpty());

        // The tap sets the expectation, and Space or Return must start and stop the same notes.
        const Played tapped = played(f, [&] { tapThroughWindow(wave); });
        QCOMPARE(tapped.started, QList<int> { reference ? 60 : 64 });
        const Played pressed = played(f, [&] { QTest::keyClick(f.window.focusWidget(), Qt::Key(key)); });
        QCOMPARE(pressed, tapped);
        QVERIFY(wave->hasFocus());
        // Still waiting for Continue, or for the answer.
        QCOMPARE(game->playingReferencePitch(), reference);
        QCOMPARE(game->gameManager()->questionNumber, 1);

        // Held down, the key asks once.
        const Played held = played(f, [&] {
            QTest::keyPress(wave, Qt::Key(key));
            // An auto-repeat press (the last argument true) between the press and the release must
            // not replay a second time.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(wave, &repeat);
            QTest::keyRelease(wave, Qt::Key(key));
        });
        QCOMPARE(held, tapped);
    }

    // Between an answer and the next question a tap on the wave replays nothing, and neither do
    // Space and Return on the focused wave: not while the answer's colour shows, nor while the right
    // answer stands in the wave's place.
    void theWaveReplaysNothingWhileATapWouldNot_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("right");
        QTest::newRow("Space after a right answer") << int(Qt::Key_Space) << true;
        QTest::newRow("Return after a right answer") << int(Qt::Key_Return) << true;
        QTest::newRow("Space after a wrong answer") << int(Qt::Key_Space) << false;
        QTest::newRow("Return after a wrong answer") << int(Qt::Key_Return) << false;
    }
    void theWaveReplaysNothingWhileATapWouldNot()
    {
        QFETCH(int, key);
        QFETCH(bool, right);
        GameFixture f;
        // Without a time limit (-1), the feedback and the next question come only from the answer.
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 3, -1));
        f.advance(4);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        Waveform* wave = game->ui().waveform;
        QVERIFY(tabTo(f.window, wave));
        // Counted before the answer, to show that the answer itself plays nothing.
        const auto askedBefore = f.sampler->noteOns.size();
        f.clickAnswer(right ? f.rightAnswer() : f.wrongAnswer());
        // Into the feedback: the colour flashes at once, a wrong answer's text replaces the wave by 0.9 s.
        f.advance(right ? 0.3 : 1.0);
        const auto before = f.sampler->noteOns.size();
        QCOMPARE(before, askedBefore);
        tapThroughWindow(wave);
        QCOMPARE(f.sampler->noteOns.size(), before);
        QTest::keyClick(wave, Qt::Key(key));
        QCOMPARE(f.sampler->noteOns.size(), before);
        QVERIFY(wave->hasFocus());

        // The next question comes as it would have, and the wave answers the keys again.
        QVERIFY(advanceUntil([&] { return f.sampler->noteOns.size() > before; }, 3));
        // Exactly one new note: the next question, and no replay from the tap or the key.
        QCOMPARE(f.sampler->noteOns.size(), before + 1);
        QVERIFY(advanceUntil([&] { return View::isUserInteractionEnabled(wave); }, 3));
        QTest::keyClick(wave, Qt::Key(key));
        // Once the wave takes input again, the key replays.
        QCOMPARE(f.sampler->noteOns.size(), before + 2);
    }

    void resumingDuringTheReferenceStepPlaysTheQuestion()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::e, Note::c) }, 3, 4.0));
        f.advance(1);
        deactivateWindow();
        f.advance(1);
        QTest::mouseClick(pauseScreen(game)->resumeButton(), Qt::LeftButton);
        f.advance(1);
        // The reference C at first, then the question's E after the resume, while Continue is
        // still shown.
        QCOMPARE(RecordingSampler::numbers(f.sampler->noteOns), (QList<int> { 60, 64 }));
        QCOMPARE(View::alpha(game->ui().continueButton), 1.0);
    }

    void anAudioRouteChangeReplaysTheQuestion_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("answering") << false;
        QTest::newRow("paused") << true;
    }
    void anAudioRouteChangeReplaysTheQuestion()
    {
        QFETCH(bool, paused);
        GameFixture f;
        QStringList console;
        // Lines written to the console are collected for the length of the route change.
        Console::setSink([&](const QString& line) { console.append(line); });
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::a) }, 3, 8.0));
        f.advance(1.5);
        if (paused)
            deactivateWindow();
        NotificationCenter::defaultCenter().post(ApplicationNotification::audioRouteChange);
        // The sink is reset before comparing, so the lines captured are only those from the route
        // change.
        Console::setSink({});
        QCOMPARE(console, QStringList { QStringLiteral("route change") });
        // While paused the route change replays nothing: only the first A, 69.
        QCOMPARE(RecordingSampler::numbers(f.sampler->noteOns), (paused ? QList<int> { 69 } : QList<int> { 69, 69 }));
        QVERIFY(game);
    }

    void answerInputsByModeAndSetting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("keyboardOn");
        QTest::addColumn<bool>("usesKeyboard");
        QTest::addColumn<int>("visibleButtons");
        QTest::newRow("notes with the keyboard") << 0 << true << true << 12;
        QTest::newRow("notes with buttons") << 0 << false << false << 12;
        QTest::newRow("intervals ignore the keyboard setting") << 1 << true << false << 12;
        // The chord row expects nine visible buttons.
        QTest::newRow("chords: nine buttons") << 2 << true << false << 9;
    }
    void answerInputsByModeAndSetting()
    {
        QFETCH(int, mode);
        QFETCH(bool, keyboardOn);
        QFETCH(bool, usesKeyboard);
        QFETCH(int, visibleButtons);
        GameFixture f;
        f.settings.defaults().set(QStringLiteral("keyboardOn"), keyboardOn);
        const TrainingMode trainingMode = TrainingMode::fromRawValue(mode).value();
        QList<QuestionPtr> questions;
        if (trainingMode == TrainingMode::solvane)
            questions = { noteQuestion(Note::c), noteQuestion(Note::e), noteQuestion(Note::g) };
        else if (trainingMode == TrainingMode::intervals)
            questions = { std::make_shared<IntervalQuestion>(trainingMode, Pitch { Note::c, 4 }, Interval::perf5) };
        else
            questions = { std::make_shared<ChordQuestion>(trainingMode, Pitch { Note::c, 4 }, Chord::dim7) };
        GameViewController* game = f.open(learningDay(questions, 3, -1));
        f.advance(1);
        const GameScreenLayout& ui = game->ui();
        // The cast gives both branches of ?: the same pointer type.
        QCOMPARE(game->answerInputView(), usesKeyboard ? static_cast<QWidget*>(ui.keyboard) : ui.chromaticContainer);
        QCOMPARE(View::alpha(ui.keyboard), usesKeyboard ? 1.0 : 0.0);
        QCOMPARE(View::alpha(ui.chromaticContainer), usesKeyboard ? 0.0 : 1.0);
        // With buttons, the progress bar's bottom constraint is -16.
        QCOMPARE(ui.progressViewBottomConstraint->constant(), usesKeyboard ? 0.0 : -16.0);

        QStringList playable;
        int shown = 0;
        for (AccidentalButton* button : ui.noteButtonCollection) {
            const int tag = View::tag(button);
            // Buttons whose tag reaches the count are hidden; the tag indexes the mode's answer
            // names.
            QCOMPARE(button->isHidden(), tag >= visibleButtons);
            if (button->isHidden())
                continue;
            ++shown;
            QCOMPARE(button->title(ControlState::normal), trainingMode.answerNames()[tag]);
            const bool enabled = View::isUserInteractionEnabled(button);
            // Buttons without a matching question are dimmed to 0.3 and take no input.
            QCOMPARE(View::alpha(button), enabled ? 1.0 : 0.3);
            if (enabled)
                playable.append(*button->title(ControlState::normal));
        }
        QCOMPARE(shown, visibleButtons);
        QStringList expected;
        for (const QuestionPtr& question : questions)
            expected.append(question->answerName());
        // The enabled titles must equal the questions' answer names in the same order.
        QCOMPARE(playable, expected);

        int keys = 0;
        for (ImageView* key : ui.keyboard->keyImageViews())
            keys += View::alpha(key) == 1.0 ? 1 : 0;
        // In solvane mode only the keys of the three questions, C, E and G, are at full alpha;
        // other modes leave all 12.
        QCOMPARE(keys, trainingMode == TrainingMode::solvane ? 3 : 12);
    }

    void aDimmedButtonCannotAnswer()
    {
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 3, -1));
        f.advance(1.5);
        // G is not among the questions, so its dimmed button neither answers nor moves the game
        // on.
        QTest::mouseClick(f.answerButton(QStringLiteral("G")), Qt::LeftButton);
        QVERIFY(haptics().empty());
        QCOMPARE(game->gameManager()->questionNumber, 1);
    }

    void theKeyboardAnswersOnRelease()
    {
        GameFixture f;
        f.settings.defaults().set(QStringLiteral("keyboardOn"), true);
        f.settings.defaults().set(QStringLiteral("displayMode"), 2);
        GameViewController* game
            = f.open(learningDay({ noteQuestion(Note::fsharp), noteQuestion(Note::fsharp) }, 3, -1));
        f.advance(1.5);
        QVERIFY(game->ui().keyboard->showsNoteNames());
        // Key 6 shows its name in display mode 2's style.
        QCOMPARE(game->ui().keyboard->keyImageViews()[6]->image(), imageNamed(QStringLiteral("keyboard_keys_Fa♯")));
        // Touch-down reports nothing; the release on the key answers with its name in the style.
        Keyboard* keyboard = game->ui().keyboard;
        const QRect key = keyboard->buttons()[6]->geometry();
        // The key's centre is mapped from the keyboard's inner view into the keyboard's own
        // coordinates.
        const QPoint point = keyboard->view()->mapTo(keyboard, key.center());
        QTest::mousePress(keyboard, Qt::LeftButton, {}, point);
        QVERIFY(haptics().empty());
        QTest::mouseRelease(keyboard, Qt::LeftButton, {}, point);
        QCOMPARE(haptics(), std::vector<Haptic> { Haptic::success });
        // The answer is recorded under the name in that style, "Fa♯".
        QCOMPARE(game->gameManager()->correctFractions.keys(), QStringList { QStringLiteral("Fa♯") });
        // After the answer the keyboard takes no input until the next question.
        QVERIFY(!View::isUserInteractionEnabled(keyboard));
    }

    void theDayTitleIsSpelledOut_data()
    {
        QTest::addColumn<bool>("practiceModeOn");
        QTest::addColumn<QString>("title");
        QTest::newRow("day 25") << false << QStringLiteral("Day Twenty-Five");
        QTest::newRow("practice") << true << QString();
    }
    void theDayTitleIsSpelledOut()
    {
        QFETCH(bool, practiceModeOn);
        QFETCH(QString, title);
        GameFixture f;
        // Day 25 shows "Day Twenty-Five"; practice clears the number and shows an empty, hidden
        // title.
        GameConfig config = learningDay({ noteQuestion(Note::c) }, 3, -1, 25);
        if (practiceModeOn)
            config.learningDayNumber.reset();
        GameViewController* game = f.open(config, practiceModeOn);
        QCOMPARE(game->ui().topLeftLabel->text(), title);
        QCOMPARE(game->ui().topLeftLabel->isHidden(), practiceModeOn);
        QCOMPARE(game->ui().progressLabel->isHidden(), practiceModeOn);
        QCOMPARE(game->ui().finishPracticeButton->isHidden(), !practiceModeOn);
        // The button title carries spaces on both sides in either case.
        QCOMPARE(game->ui().finishPracticeButton->title(ControlState::normal),
            std::optional<QString>(QStringLiteral("   Finish Practice   ")));
    }

    // Runs this test again as a child process with the variable set. The child loads a game
    // without a config; the parent expects a crash or a non-zero exit and the message in the
    // child's output.
    void aMissingConfigurationStopsWithAMessage()
    {
        if (qEnvironmentVariableIsSet("VELK_OPEN_GAME_WITHOUT_CONFIG")) {
            // The child's branch: loading the view is expected to stop the process.
            GameViewController game;
            game.loadViewIfNeeded();
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELK_OPEN_GAME_WITHOUT_CONFIG"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("aMissingConfigurationStopsWithAMessage") });
        // The wait is bounded by the hang guard's time, so a child that never stops fails the
        // test.
        QVERIFY(child.waitForFinished(hangGuardMilliseconds));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(
            (child.readAllStandardError() + child.readAllStandardOutput()).contains("without a game configuration"));
    }
};

QTEST_MAIN(GameViewControllerTest)
#include "GameViewControllerTest.moc"
