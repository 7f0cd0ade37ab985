/*
 * Tests the pause screen on a stack of plain view controllers in a window on the virtual clock.
 * PausedStack builds the stack: the list, an optional opener, a game that counts its resumeGame
 * calls, and the pause screen from the Main storyboard's "gameToPause" segue, shown over the
 * game's context. Each test moves Scheduler::main() forward by set amounts to step through the
 * presentation, the fade and the dismissal. It then checks whether the game was resumed and which
 * screen is left on top.
 */
#include "training/PauseViewController.h"
#include "TemporarySettings.h"
#include "controls/ColoredButton.h"
#include "platform/Scheduler.h"
#include "training/PauseViewControllerDelegate.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/VisualEffectView.h"
#include "ui_kit/Window.h"

#include <QTest>

namespace {

// Stands for the game screen: it writes down when it is resumed and whether the pause screen was
// still up then.
class PausedGame final : public ViewController, public PauseViewControllerDelegate {
public:
    // How many times the pause screen called resumeGame; a Resume tap should make it 1 and never
    // more.
    int resumed = 0;
    bool pauseScreenUpWhenResumed = false;
    void resumeGame() override
    {
        ++resumed;
        // False here means the dismissal had already finished before the pause screen asked the
        // game to resume.
        pauseScreenUpWhenResumed = presentedViewController() != nullptr;
    }
};

// A window with the list, the screen that opened the game, the game and, over the game's context,
// the pause screen.
struct PausedStack {
    Window window;
    ViewController* list = new ViewController;
    ViewController* opener = nullptr;
    PausedGame* game = new PausedGame;
    PauseViewController* pause = nullptr;

    // With withOpener false the game sits directly on the list, so Main Menu finds one level fewer
    // to close.
    explicit PausedStack(TrainingMode mode = TrainingMode::solvane, bool withDelegate = true, bool withOpener = true)
    {
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        ViewController* below = list;
        if (withOpener) {
            opener = new ViewController;
            list->present(opener, false);
            below = opener;
        }
        // Presented without animation, so only the pause screen's own animated presentation runs
        // on the clock.
        below->present(game, false);
        pause = qobject_cast<PauseViewController*>(
            Storyboard::named(QStringLiteral("Main")).instantiateSegueDestination(QStringLiteral("gameToPause")));
        GameConfig config;
        config.trainingMode = mode;
        pause->setConfig(config);
        if (withDelegate)
            pause->setDelegate(game);
        // Over the current context the game stays underneath, and the pause screen becomes the
        // game's presentedViewController.
        pause->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        game->present(pause, true);
    }
};

// The Resume button's on-screen alpha is taken as the measure of how far the buttons have faded.
double contentAlpha(PauseViewController* pause) { return View::presentationAlpha(pause->resumeButton()); }

}

class PauseViewControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: fresh settings, and the virtual clock, so that advance()
    // alone drives the animations.
    void init()
    {
        settings_.reset();
        Scheduler::main().useVirtualClock();
    }

    void bothButtonsTakeTheGamesMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("notes") << 0;
        QTest::newRow("intervals") << 1;
        QTest::newRow("chords") << 2;
    }
    void bothButtonsTakeTheGamesMode()
    {
        QFETCH(int, mode);
        // value() throws if the raw value is unknown; the rows only give 0 to 2.
        const TrainingMode trainingMode = TrainingMode::fromRawValue(mode).value();
        PausedStack stack(trainingMode);
        for (ColoredButton* button : { stack.pause->resumeButton(), stack.pause->mainMenuButton() }) {
            QCOMPARE(button->trainingMode(), trainingMode);
            QCOMPARE(button->backgroundImage(ControlState::normal),
                imageNamed(ColoredButton::backgroundImageName(trainingMode)));
            QCOMPARE(button->currentTitleColor(), qColor(trainingMode.color()));
        }
    }

    void theBlurAndTheButtonsFadeInOnceShown()
    {
        PausedStack stack;
        PauseViewController* pause = stack.pause;
        VisualEffectView* blur = pause->visualEffectView();
        QVERIFY(blur);
        // As the first subview, the blur is drawn beneath the buttons.
        QCOMPARE(View::subviews(pause->view()).first(), blur);
        QCOMPARE(blur->geometry(), pause->view()->rect());
        QCOMPARE(contentAlpha(pause), 0.0);
        QVERIFY(!blur->effect());

        // The presentation takes 0.4 s; then the fade takes 0.3 s.
        Scheduler::main().advance(0.45);
        QVERIFY(pause->isVisible());
        Scheduler::main().advance(0.15);
        QVERIFY(contentAlpha(pause) > 0.2 && contentAlpha(pause) < 0.8);
        QVERIFY(blur->presentationIntensity() > 0.2 && blur->presentationIntensity() < 0.8);
        Scheduler::main().advance(0.2);
        QCOMPARE(contentAlpha(pause), 1.0);
        QCOMPARE(blur->effect(), std::optional(VisualEffectView::BlurEffectStyle::light));
    }

    void resumeClosesTheOverlayAndThenResumes()
    {
        PausedStack stack;
        Scheduler::main().advance(1);
        QTest::mouseClick(stack.pause->resumeButton(), Qt::LeftButton);
        // The flag is set on the tap, before the closing animation has run.
        QVERIFY(stack.pause->shouldResumeGameUponDismissal());
        // At 0.25 s the overlay is still up and the game not yet resumed; by 0.35 s it has closed
        // and resumeGame has been called.
        Scheduler::main().advance(0.25);
        QCOMPARE(stack.game->resumed, 0);
        QCOMPARE(stack.game->presentedViewController(), stack.pause);
        QVERIFY(contentAlpha(stack.pause) < 0.2);
        Scheduler::main().advance(0.1);
        QCOMPARE(stack.game->resumed, 1);
        QVERIFY(!stack.game->pauseScreenUpWhenResumed);
        QCOMPARE(stack.window.topViewController(), stack.game);
        // One more second shows that resumeGame is not called a second time.
        Scheduler::main().advance(1);
        QCOMPARE(stack.game->resumed, 1);
    }

    void withoutADelegateResumeOnlyCloses()
    {
        // No delegate is set, so Resume can only dismiss.
        PausedStack stack(TrainingMode::solvane, false);
        Scheduler::main().advance(1);
        QTest::mouseClick(stack.pause->resumeButton(), Qt::LeftButton);
        Scheduler::main().advance(1);
        QCOMPARE(stack.window.topViewController(), stack.game);
        QCOMPARE(stack.game->resumed, 0);
    }

    void mainMenuClosesTheGameAndItsOpener_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::newRow("from the list through the opener") << true;
        QTest::newRow("a level missing: nothing happens") << false;
    }
    void mainMenuClosesTheGameAndItsOpener()
    {
        QFETCH(bool, withOpener);
        PausedStack stack(TrainingMode::chords, true, withOpener);
        Scheduler::main().advance(1);
        QTest::mouseClick(stack.pause->mainMenuButton(), Qt::LeftButton);
        Scheduler::main().advance(1);
        // The cast gives both arms of the conditional the same pointer type.
        QCOMPARE(stack.window.topViewController(), withOpener ? stack.list : static_cast<ViewController*>(stack.pause));
        QCOMPARE(stack.game->resumed, 0);
    }

private:
    // One TemporarySettings lives as long as the test object; init resets it before every test
    // function.
    TemporarySettings settings_;
};

QTEST_MAIN(PauseViewControllerTest)
#include "PauseViewControllerTest.moc"
