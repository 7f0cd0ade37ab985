/*
 * Checks view-controller transitions on the scheduler's virtual clock: a sliding preview dismissed
 * by an edge swipe or on its own, a fade whose length grows with the number of subviews, and a
 * vertical slide that also checks the theme background on the screens. The local delegates choose
 * the animation controllers. SlidingPreview builds a window and a list that has presented a
 * preview, then attaches a SwipeInteractionController to that preview. init resets the settings
 * and switches to the virtual clock before every test, so each test moves time only through
 * advance.
 */
#include "TemporarySettings.h"
#include "controls/ColoredViewController.h"
#include "controls/ThemeBackground.h"
#include "controls/VerticalSlideAnimationController.h"
#include "platform/Scheduler.h"
#include "ui_kit/FadePresentAnimationController.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/SlideDismissAnimationController.h"
#include "ui_kit/SlidePresentAnimationController.h"
#include "ui_kit/SwipeInteractionController.h"
#include "ui_kit/Window.h"

#include <QTest>

namespace {

// The day list's part: slides the preview in, and out again, interactively while a swipe runs.
class SlidingDelegate final : public ViewControllerTransitioningDelegate {
public:
    // Shared, so the dismiss animator can hold the same controller; the tests replace or reset it
    // to see how the recognizer responds.
    std::shared_ptr<SwipeInteractionController> swipe;

    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController*, ViewController*, ViewController*) override
    {
        return std::make_shared<SlidePresentAnimationController>();
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(ViewController*) override
    {
        // Each dismissal gets a new slide animator carrying whatever swipe controller is current
        // at that moment, so one attached after presenting still drives it.
        auto animator = std::make_shared<SlideDismissAnimationController>();
        animator->interactionController = swipe;
        return animator;
    }
    // Dismissal is interactive only while a swipe is in progress; otherwise nullptr lets the
    // animator run on its own timing. The dynamic_cast gives null for any animator that is not a
    // slide dismissal.
    ViewControllerInteractiveTransitioning* interactionControllerForDismissal(
        ViewControllerAnimatedTransitioning* animator) override
    {
        auto* slide = dynamic_cast<SlideDismissAnimationController*>(animator);
        if (slide && slide->interactionController && slide->interactionController->interactionInProgress())
            return slide->interactionController.get();
        return nullptr;
    }
};

// A list in a window that has presented a preview through the sliding delegate, with a swipe attached
// to the preview.
struct SlidingPreview {
    Window window;
    ViewController* list = new ViewController;
    SlidingDelegate delegate;
    ViewController* preview = new ViewController;

    // With animation, the presentation gets one virtual second to finish before the swipe is
    // attached.
    explicit SlidingPreview(bool animated)
    {
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        preview->setTransitioningDelegate(&delegate);
        list->present(preview, animated);
        if (animated)
            Scheduler::main().advance(1);
        delegate.swipe = std::make_shared<SwipeInteractionController>();
        // attach puts a ScreenEdgePanGestureRecognizer on the preview's view, which the tests then
        // look up.
        delegate.swipe->attach(preview);
    }
};

class VerticalDelegate final : public ViewControllerTransitioningDelegate {
public:
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController*, ViewController*, ViewController*) override
    {
        // Presenting comes in from above and dismissing leaves toward below; verticalSlideGeometry
        // checks the positions of both.
        return std::make_shared<VerticalSlideAnimationController>(Direction::above);
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(ViewController*) override
    {
        return std::make_shared<VerticalSlideAnimationController>(Direction::below);
    }
};

class FadeDelegate final : public ViewControllerTransitioningDelegate {
public:
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController*, ViewController*, ViewController*) override
    {
        return std::make_shared<FadePresentAnimationController>();
    }
};

class ScreenWithSubviews final : public ViewController {
public:
    // Builds count subviews of 100 by 30, each 40 points above the one before, for the fade to
    // stagger.
    explicit ScreenWithSubviews(int count)
        : count_(count)
    {
    }

protected:
    void viewDidLoad() override
    {
        for (int i = 0; i < count_; ++i) {
            auto* subview = new View;
            View::addSubview(view(), subview);
            // Listed bottom first, so that the order by height differs from the order of the list.
            subview->setGeometry(0, 500 - i * 40, 100, 30);
        }
    }

private:
    int count_;
};

}

class TransitionsTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        settings_.reset();
        Scheduler::main().useVirtualClock();
    }

    void swipeCompletesOnlyBeyondAFifth_data()
    {
        QTest::addColumn<double>("drag");
        QTest::addColumn<bool>("dismissed");
        // Progress is the horizontal drag over 600 points, clamped to 0 to 1: 120 gives exactly
        // 0.2, which snaps back, while 121 gives just over it and dismisses; a leftward drag
        // clamps to 0 and 700 to 1.
        QTest::newRow("120 points: progress 0.2, snaps back") << 120.0 << false;
        QTest::newRow("121 points: dismissed") << 121.0 << true;
        QTest::newRow("to the left: progress 0") << -80.0 << false;
        QTest::newRow("700 points") << 700.0 << true;
    }
    void swipeCompletesOnlyBeyondAFifth()
    {
        QFETCH(double, drag);
        QFETCH(bool, dismissed);
        SlidingPreview screens(false);
        auto& [window, list, delegate, preview] = screens;
        auto* pan = preview->view()->findChild<ScreenEdgePanGestureRecognizer*>();
        QVERIFY(pan);

        pan->deliver(ScreenEdgePanGestureRecognizer::State::began, {});
        QVERIFY(delegate.swipe->interactionInProgress());
        pan->deliver(ScreenEdgePanGestureRecognizer::State::changed, QPointF(drag, 30));
        QCOMPARE(delegate.swipe->percentComplete(), double(std::clamp(float(drag / 600.0), 0.0f, 1.0f)));
        QCOMPARE(delegate.swipe->shouldCompleteTransition(), dismissed);
        // Scrubbed, not running: time passing changes nothing while the finger rests.
        const int scrubbedX = preview->view()->x();
        Scheduler::main().advance(0.5);
        QCOMPARE(preview->view()->x(), scrubbedX);
        pan->deliver(ScreenEdgePanGestureRecognizer::State::ended, QPointF(drag, 30));
        QVERIFY(!delegate.swipe->interactionInProgress());
        // 1.5 virtual seconds let the finishing or cancelling animation reach its end before the
        // outcome is checked.
        Scheduler::main().advance(1.5);
        QCOMPARE(list->presentedViewController() == nullptr, dismissed);
        if (!dismissed) {
            QVERIFY(preview->view()->isVisible());
            // A cancelled swipe puts the preview back over the whole window.
            QCOMPARE(preview->view()->geometry(), window.rect());
        }
    }

    void swipeWithoutItsScreenStartsNothing()
    {
        // This controller was never attached to a screen, so a began gesture leaves it idle.
        SwipeInteractionController swipe;
        QWidget view;
        ScreenEdgePanGestureRecognizer pan(
            &view, [&](ScreenEdgePanGestureRecognizer& gesture) { swipe.handleGesture(gesture); });
        pan.deliver(ScreenEdgePanGestureRecognizer::State::began, {});
        QVERIFY(!swipe.interactionInProgress());
    }

    // The day preview attaches a new swipe controller at every appearance, dropping the one before.
    void attachedThreeTimesLeavesOneWorkingRecognizer_data()
    {
        QTest::addColumn<bool>("newControllerEachTime");
        QTest::newRow("a new controller each time") << true;
        QTest::newRow("the same controller again") << false;
    }
    void attachedThreeTimesLeavesOneWorkingRecognizer()
    {
        QFETCH(bool, newControllerEachTime);
        SlidingPreview screens(false);
        auto& [window, list, delegate, preview] = screens;
        // Two more attachments after the one SlidingPreview made, three in all.
        for (int again = 0; again < 2; ++again) {
            if (newControllerEachTime)
                delegate.swipe = std::make_shared<SwipeInteractionController>();
            delegate.swipe->attach(preview);
        }
        // Replaced recognizers go through deferred deletion, so the posted deletions are run
        // before counting what is left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto recognizers = preview->view()->findChildren<ScreenEdgePanGestureRecognizer*>();
        QCOMPARE(recognizers.size(), 1);

        // A real edge drag reaches the newest controller and dismisses the preview.
        QWidget* view = preview->view();
        // A press 5 points from the left edge begins an edge pan, and the 100-point move starts
        // the interaction; releasing 300 points in is half of 600, past a fifth, so the preview is
        // dismissed.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(5, 200));
        QTest::mouseMove(view, QPoint(105, 200));
        QVERIFY(delegate.swipe->interactionInProgress());
        QTest::mouseMove(view, QPoint(305, 200));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(305, 200));
        Scheduler::main().advance(1.5);
        QVERIFY(!list->presentedViewController());
    }

    void droppedControllerLeavesNoRecognizerBehind()
    {
        SlidingPreview screens(false);
        auto& [window, list, delegate, preview] = screens;
        auto* pan = preview->view()->findChild<ScreenEdgePanGestureRecognizer*>();
        QVERIFY(pan);
        // Dropping the only shared owner destroys the controller while its recognizer is still on
        // the view.
        delegate.swipe.reset();
        // Until it goes, the recognizer finds its controller gone and starts nothing.
        pan->deliver(ScreenEdgePanGestureRecognizer::State::began, {});
        // The preview is still presented, so the began gesture started no dismissal.
        QCOMPARE(list->presentedViewController(), preview);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once the deferred deletions run, the recognizer is gone too.
        QVERIFY(!preview->view()->findChild<ScreenEdgePanGestureRecognizer*>());
    }

    void tapDrivenDismissalRunsOnItsOwn()
    {
        SlidingPreview screens(true);
        auto& [window, list, delegate, preview] = screens;
        preview->dismiss(true);
        // Without any gesture, the preview has moved right after 0.3 seconds, and the dismissal is
        // over by 0.8 seconds.
        Scheduler::main().advance(0.3);
        QVERIFY(preview->view()->x() > 0); // moving right by itself
        Scheduler::main().advance(0.5);
        QVERIFY(!list->presentedViewController());
    }

    void fadeDuration_data()
    {
        QTest::addColumn<int>("subviews");
        QTest::addColumn<double>("duration");
        // The rows fit 1.2 + 0.2 x sqrt(n - 1) seconds: 1.2 for one subview, 1.2 + 0.2 x 2 = 1.6
        // for five and 1.2 + 0.2 x 3 = 1.8 for ten.
        QTest::newRow("1 subview") << 1 << 1.2;
        QTest::newRow("5 subviews") << 5 << 1.6;
        QTest::newRow("10 subviews") << 10 << 1.8;
    }
    void fadeDuration()
    {
        QFETCH(int, subviews);
        QFETCH(double, duration);
        ViewController from;
        ScreenWithSubviews to(subviews);
        View container;
        TransitionContext context(&from, &to, &container, true);
        FadePresentAnimationController fade;
        // Compared within a tolerance, since the square roots rarely give exact doubles.
        QVERIFY(std::abs(fade.transitionDuration(&context) - duration) < 1e-9);
        // Without a context, the duration is half a second.
        QCOMPARE(fade.transitionDuration(nullptr), 0.5);
    }

    void thirdSubviewFromTheTopFadesInAfterItsDelay()
    {
        Window window;
        auto* from = new ViewController;
        window.setRootViewController(from);
        window.makeKeyAndVisible();
        FadeDelegate delegate;
        auto* to = new ScreenWithSubviews(4);
        to->setTransitioningDelegate(&delegate);
        bool presented = false;
        // The completion block sets presented, which shows when present reports the transition
        // finished.
        from->present(to, true, [&] { presented = true; });
        // Sorted by y, so the element at index 2 is the third subview from the top, not the third
        // one added.
        QList<QWidget*> byTop = View::subviews(to->view());
        std::sort(byTop.begin(), byTop.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QWidget* third = byTop.at(2);
        Scheduler::main().advance(0.87); // 0.6 + 0.2 x sqrt(2) = 0.883
        QCOMPARE(View::presentationAlpha(third), 0.0);
        // At 0.92 seconds, just past the 0.883-second delay, this subview has started fading in,
        // but the presentation is not done.
        Scheduler::main().advance(0.05);
        QVERIFY(View::presentationAlpha(third) > 0.0);
        QVERIFY(!presented);
        // One more second passes the whole fade, 1.2 + 0.2 x sqrt(3), about 1.55 seconds for four
        // subviews.
        Scheduler::main().advance(1.0);
        QVERIFY(presented);
        QCOMPARE(View::presentationAlpha(third), 1.0);
    }

    void verticalSlideGeometry()
    {
        Window window;
        window.resize(400, 800);
        auto* mode = new ColoredViewController;
        window.setRootViewController(mode);
        window.makeKeyAndVisible();
        VerticalDelegate delegate;
        auto* list = new ColoredViewController;
        auto* child = new ColoredViewController;
        // The child's view is nested in the list's view, so the theme check covers an embedded
        // screen too.
        list->addChild(child);
        View::addSubview(list->view(), child->view());
        list->setTransitioningDelegate(&delegate);

        mode->present(list, true);
        // Above: the destination starts one screen up, the source ends one screen down.
        QCOMPARE(list->view()->y(), -800);
        // View::frame already reports the end positions, while the widget's own y shows where the
        // view is drawn at this moment.
        QCOMPARE(View::frame(mode->view()).y(), 800.0);
        QCOMPARE(View::frame(list->view()).y(), 0.0);
        Scheduler::main().advance(0.2);
        // At 0.2 seconds, mid-slide, no screen shows the background image yet.
        for (auto* themed : { mode, list, child })
            QVERIFY(themed->colorImageView()->image().isNull());
        Scheduler::main().advance(0.5);
        QCOMPARE(list->view()->y(), 0);
        // Once the slide ends, all three screens, the nested child included, show the same theme
        // background, which must exist.
        QVERIFY(!themeBackgroundImage().isNull());
        for (auto* themed : { mode, list, child })
            QCOMPARE(themed->colorImageView()->image(), themeBackgroundImage());
        // After presenting, the list's view sits directly in the window.
        QCOMPARE(list->view()->parentWidget(), &window);

        // Below: the destination starts one screen down, the source ends one screen up.
        list->dismiss(true);
        QCOMPARE(mode->view()->y(), 800);
        QCOMPARE(View::frame(list->view()).y(), -800.0);
        // 0.7 seconds finish the dismissal and bring the mode screen back to the top.
        Scheduler::main().advance(0.7);
        QVERIFY(!mode->presentedViewController());
        QCOMPARE(mode->view()->y(), 0);
    }

private:
    // Reset before every test in init, so no test sees another's settings.
    TemporarySettings settings_;
};

QTEST_MAIN(TransitionsTest)
#include "TransitionsTest.moc"
