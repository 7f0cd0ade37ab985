/*
 * Tests the view animation layer under the scheduler's virtual clock. Model values change at once,
 * while presentation values follow the curve frame by frame. Completions fire once and report
 * whether the animation ran out or was removed. Paused layers hold their tracks and leave the
 * frame clock until resumed. A destroyed animated view suppresses its completion. Later slots
 * cover touches through dimmed or disabled containers, content transitions on widgets with no
 * native window, and tag lookup.
 */
#include "platform/Scheduler.h"
#include "ui_kit/Animator.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/TimingCurve.h"
#include "ui_kit/View.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Block animations on the virtual clock: stopped at chosen moments and looked at.
class AnimationTest final : public QObject {
    Q_OBJECT

private slots:
    // Resetting to the virtual clock before each slot means frames advance only when a test calls
    // advance().
    void init() { Scheduler::main().useVirtualClock(); }

    void alphaMovesAfterItsDelayAndCompletesOnce()
    {
        View view;
        int completions = 0;
        bool finishedFlag = false;
        View::animate(
            0.4, 0.2, AnimationOption::curveLinear, [&] { view.setAlpha(0); },
            [&](bool finished) {
                ++completions;
                finishedFlag = finished;
            });
        QCOMPARE(view.alpha(), 0.0); // the model value changes at once
        // At 0.1 s the 0.2 s delay is still running, so the presentation stays at the starting
        // alpha of 1.
        Scheduler::main().advance(0.1);
        QCOMPARE(View::presentationAlpha(&view), 1.0);
        Scheduler::main().advance(0.2); // 0.1 s into the 0.4 s
        // Linear from 1 to 0 over 0.4 s: 0.1 s in gives 1 - 0.1/0.4 = 0.75, and the tolerance
        // absorbs the frame grid.
        QVERIFY(std::abs(View::presentationAlpha(&view) - 0.75) < 0.05);
        QCOMPARE(completions, 0);
        // Total elapsed is now 0.65 s, past the 0.6 s end (0.2 delay + 0.4 duration), so the
        // completion has fired with true.
        Scheduler::main().advance(0.35);
        QCOMPARE(View::presentationAlpha(&view), 0.0);
        QCOMPARE(completions, 1);
        QVERIFY(finishedFlag);
        // A further second must not fire the completion a second time.
        Scheduler::main().advance(1);
        QCOMPARE(completions, 1);
    }

    // A flash: in over 0.1 s, out over 0.5 s after 0.5 s, both set up at once.
    void laterDelayedAnimationStartsFromWhereTheEarlierLeftOff()
    {
        View view;
        view.setAlpha(0);
        View::animate(0.1, 0, AnimationOption::curveLinear, [&] { view.setAlpha(1); });
        View::animate(0.5, 0.5, AnimationOption::curveLinear, [&] { view.setAlpha(0); });
        Scheduler::main().advance(0.05);
        // At 0.05 s the 0.1 s fade-in is about half done; the wide tolerance allows for frame
        // rounding.
        QVERIFY(std::abs(View::presentationAlpha(&view) - 0.5) < 0.2);
        Scheduler::main().advance(0.3); // 0.35: between the two
        QCOMPARE(View::presentationAlpha(&view), 1.0);
        Scheduler::main().advance(0.4); // 0.75: half way out
        // The fade-out began at 0.5 s from the presented 1: 0.25 s into 0.5 s gives 1 - 0.5 = 0.5.
        QVERIFY(std::abs(View::presentationAlpha(&view) - 0.5) < 0.05);
        Scheduler::main().advance(0.3);
        QCOMPARE(View::presentationAlpha(&view), 0.0);
    }

    void springFrameMatchesTheCurveAtChosenMoments_data()
    {
        QTest::addColumn<double>("moment");
        QTest::newRow("0.1 s") << 0.1;
        QTest::newRow("0.25 s") << 0.25;
        QTest::newRow("0.4 s") << 0.4;
    }
    void springFrameMatchesTheCurveAtChosenMoments()
    {
        QFETCH(double, moment);
        View view;
        view.setGeometry(0, 0, 100, 100);
        // Duration 0.55 s, no delay, and the same two spring parameters passed to
        // TimingCurve::spring below, so the expected value uses an identical curve.
        View::animate(0.55, 0, 0.6, 0.8, {}, [&] { view.setFrame(QRectF(0, 300, 100, 100)); });
        // Frames come every 1/60 s; look at the frame closest to the moment.
        const double frame = std::round(moment / Scheduler::frameInterval) * Scheduler::frameInterval;
        Scheduler::main().advance(frame);
        // Scales the 300-point move by the curve's progress. For example, 0.25 s is exactly 15
        // frames, so progress is taken at 0.25/0.55 ≈ 0.4545.
        const double expected = 300 * TimingCurve::spring(0.55, 0.6, 0.8).progress(frame / 0.55);
        QVERIFY2(std::abs(view.geometry().y() - expected) <= 1.0,
            qPrintable(QStringLiteral("%1 vs %2").arg(view.geometry().y()).arg(expected)));
        // After another second the spring has settled, and the exact model y of 300 is shown.
        Scheduler::main().advance(1);
        QCOMPARE(view.geometry().y(), 300);
    }

    void removedAnimationsJumpToTheEndAndReportUnfinished()
    {
        View view;
        bool finished = true;
        int calls = 0;
        View::animate(
            1.0, 0, {}, [&] { view.setAlpha(0.2); },
            [&](bool f) {
                finished = f;
                ++calls;
            });
        Scheduler::main().advance(0.3);
        // Removing mid-flight calls the completion at once with false and snaps the presentation
        // to the model value 0.2.
        View::removeAllAnimations(&view);
        QCOMPARE(calls, 1);
        QVERIFY(!finished);
        QCOMPARE(View::presentationAlpha(&view), 0.2);
        // No later frame may run the completion again.
        Scheduler::main().advance(2);
        QCOMPARE(calls, 1);
    }

    // A completion usually belongs to the screen of the views it animated; once one of them is
    // destroyed the completion must not run, however the animation ends.
    void completionDoesNothingOnceAnAnimatedViewIsDestroyed_data()
    {
        QTest::addColumn<int>("destroyAt"); // 0: never, 1: during the delay, 2: while moving
        QTest::addColumn<bool>("destroyBoth");
        QTest::addColumn<int>("calls");
        QTest::newRow("both live") << 0 << false << 1;
        QTest::newRow("one destroyed during the delay") << 1 << false << 0;
        QTest::newRow("one destroyed while moving") << 2 << false << 0;
        QTest::newRow("both destroyed while moving") << 2 << true << 0;
    }
    void completionDoesNothingOnceAnAnimatedViewIsDestroyed()
    {
        QFETCH(int, destroyAt);
        QFETCH(bool, destroyBoth);
        QFETCH(int, calls);
        auto staying = std::make_unique<View>();
        auto leaving = std::make_unique<View>();
        int completions = 0;
        View::animate(
            0.5, 0.5, {},
            [&] {
                staying->setAlpha(0);
                leaving->setFrame(QRectF(0, 100, 10, 10));
            },
            [&](bool) { ++completions; });
        // With a 0.5 s delay, 0.2 s lands inside the delay, while 0.7 s lands 0.2 s into the 0.5 s
        // move.
        Scheduler::main().advance(destroyAt == 1 ? 0.2 : 0.7);
        if (destroyAt != 0) {
            leaving.reset();
            if (destroyBoth)
                staying.reset();
        }
        // One more second passes the 1.0 s end in every row, so the completion has had every
        // chance to run.
        Scheduler::main().advance(1.0);
        QCOMPARE(completions, calls);
        // Even with the completion suppressed, the surviving view still reaches its final alpha.
        if (staying)
            QCOMPARE(View::presentationAlpha(staying.get()), 0.0);
    }

    // A layout function that animates a child runs while the animator presents the parent's frame:
    // the animation it starts must neither disturb the step under way nor be lost.
    void animationStartedWhilePresentingRunsToItsEnd()
    {
        View parent;
        auto* child = new View;
        View::addSubview(&parent, child);
        int layouts = 0;
        // Each layout pass starts its own 0.2 s child animation. The width test picks 0.25 once
        // the parent grows past 150 during the 100-to-200 resize.
        View::setLayoutFunction(&parent, [&] {
            ++layouts;
            View::animate(0.2, [&] { child->setAlpha(parent.width() > 150 ? 0.25 : 1.0); });
        });
        parent.setFrame(QRectF(0, 0, 100, 100));
        parent.show();
        View::animate(0.5, [&] { parent.setFrame(QRectF(0, 0, 200, 200)); });
        Scheduler::main().advance(1.0);
        // More than one layout shows the function ran during presentation steps, not only at
        // setup.
        QVERIFY(layouts > 1);
        QCOMPARE(View::frame(&parent), QRectF(0, 0, 200, 200));
        QCOMPARE(View::presentationAlpha(child), 0.25);
        // With no tracks left, every nested animation ran to its end instead of being left behind.
        QCOMPARE(Animator::shared().activeTrackCount(), std::size_t(0));
    }

    void completionWithoutChangesStillWaitsForTheDuration()
    {
        bool done = false;
        // An empty block produces no changes, yet the completion still waits out delay plus
        // duration, 0.5 s.
        View::animate(
            0.3, 0.2, {}, [] {}, [&](bool) { done = true; });
        Scheduler::main().advance(0.49);
        QVERIFY(!done);
        // 0.49 s fell just short of the 0.5 s end; 0.51 s is just past it.
        Scheduler::main().advance(0.02);
        QVERIFY(done);
    }

    // A layer whose speed is 0 holds its animations where they stand; resuming continues from there.
    void pausedLayerFreezesAndResumes()
    {
        View parent;
        auto* bar = new View(&parent);
        auto* constraint = new LayoutConstraint(bar);
        bool timedOut = false;
        View::animate(
            2.0, 0, AnimationOption::curveLinear, [&] { constraint->setConstant(100); },
            [&](bool finished) { timedOut = finished; });
        Scheduler::main().advance(1.0);
        // Linear from 0 to 100 over 2 s: 1 s in gives 50.
        QVERIFY(std::abs(constraint->presentationConstant() - 50) < 1);
        ViewLayer& layer = View::layer(bar);
        // To freeze, the layer's current local time becomes its time offset and its speed drops to
        // 0, so local time stays at this moment.
        const double frozenAt = ViewLayer::localTime(bar);
        layer.setSpeed(0);
        layer.setTimeOffset(frozenAt);
        // Five seconds pass, well beyond the 2 s duration, yet the value stays put and the
        // completion has not fired.
        Scheduler::main().advance(5.0);
        QVERIFY(std::abs(constraint->presentationConstant() - 50) < 1);
        QVERIFY(!timedOut);
        // To resume, read back the frozen offset, restore speed, clear the offset, and set
        // beginTime to parentTime minus that offset, so local time carries on from 1 s.
        const double offset = layer.timeOffset();
        layer.setSpeed(1);
        layer.setTimeOffset(0);
        layer.setBeginTime(0);
        layer.setBeginTime(layer.parentTime() - offset);
        Scheduler::main().advance(0.5);
        // Half a second after resuming is 1.5 s into the 2 s move: 75.
        QVERIFY(std::abs(constraint->presentationConstant() - 75) < 1);
        // Another 0.6 s passes the 2 s end, so the completion fires with true and the final value
        // is exact.
        Scheduler::main().advance(0.6);
        QVERIFY(timedOut);
        QCOMPARE(constraint->presentationConstant(), 100.0);
    }

    // Animations held by a paused layer leave the frame clock, and take it again when it resumes.
    void pausedLayerLeavesTheFrameClockUntilItResumes()
    {
        View parent;
        auto* bar = new View(&parent);
        auto* constraint = new LayoutConstraint(bar);
        View::animate(2.0, 0, AnimationOption::curveLinear, [&] { constraint->setConstant(100); });
        Scheduler::main().advance(1.0);
        // One frame callback is registered on the scheduler while the animation runs.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(1));
        ViewLayer& layer = View::layer(bar);
        layer.setTimeOffset(ViewLayer::localTime(bar));
        layer.setSpeed(0);
        Scheduler::main().advance(2 * Scheduler::frameInterval);
        // A couple of frames after pausing, the held animation no longer keeps a callback on the
        // scheduler.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(0));

        const double offset = layer.timeOffset();
        layer.setSpeed(1);
        layer.setTimeOffset(0);
        layer.setBeginTime(layer.parentTime() - offset);
        // Resuming registers the callback again at once, before any time passes.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(1));
        Scheduler::main().advance(0.5);
        QVERIFY(std::abs(constraint->presentationConstant() - 75) < 1);
        Scheduler::main().advance(0.6);
        QCOMPARE(constraint->presentationConstant(), 100.0);
        // Once the animation ends, its callback is removed.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(0));
    }

    void askingTheSameFrameAgainInsideAnAnimationMovesNothing_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRect>("movedMeanwhile");
        QTest::addColumn<bool>("moves");
        QTest::newRow("whole pixels") << QRectF(10, 20, 100, 50) << QRect() << false;
        QTest::newRow("fractions of a pixel") << QRectF(10.4, 20.6, 100.3, 50.5) << QRect() << false;
        QTest::newRow("moved elsewhere meanwhile: back to the frame")
            << QRectF(10.4, 20.6, 100.3, 50.5) << QRect(0, 0, 100, 51) << true;
    }
    void askingTheSameFrameAgainInsideAnAnimationMovesNothing()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRect, movedMeanwhile);
        QFETCH(bool, moves);
        View parent;
        auto* child = new View(&parent);
        View::setFrame(child, frame);
        // QRect() is null, so only the third row moves the child away from the frame before
        // animating.
        if (!movedMeanwhile.isNull())
            child->setGeometry(movedMeanwhile);
        View::animate(15.0, 0, AnimationOption::curveLinear, [&] { View::setFrame(child, frame); });
        // Asking for the frame the child already has starts no track and schedules no frame,
        // fractional frames included; only a real difference starts one.
        QCOMPARE(Animator::shared().activeTrackCount(), std::size_t(moves ? 1 : 0));
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(moves ? 1 : 0));
        Scheduler::main().advance(15.1);
        // Either way the widget ends at the frame rounded to whole pixels.
        QCOMPARE(child->geometry(), frame.toRect());
    }

    void touchesPassThroughInvisibleOrDisabledViews_data()
    {
        QTest::addColumn<double>("containerAlpha");
        QTest::addColumn<bool>("containerInteraction");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("shown and enabled") << 1.0 << true << true;
        QTest::newRow("dimmed to 0.3 still takes touches") << 0.3 << true << true;
        QTest::newRow("alpha 0") << 0.0 << true << false;
        QTest::newRow("container interaction off") << 1.0 << false << false;
    }
    void touchesPassThroughInvisibleOrDisabledViews()
    {
        QFETCH(double, containerAlpha);
        QFETCH(bool, containerInteraction);
        QFETCH(bool, clicks);
        View window;
        window.resize(200, 200);
        auto* container = new View(&window);
        container->setGeometry(0, 0, 200, 200);
        auto* button = new QPushButton(QStringLiteral("tap"));
        View::addSubview(container, button);
        button->setGeometry(50, 50, 100, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        container->setAlpha(containerAlpha);
        container->setUserInteractionEnabled(containerInteraction);
        QSignalSpy spy(button, &QPushButton::clicked);
        // The point (100,70) lies inside the button's 50..150 by 50..90 rectangle, so only the
        // container's alpha and interaction flag decide whether it clicks.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 70));
        QCOMPARE(spy.count(), clicks ? 1 : 0);
    }

    void contentTransitionOffScreenTakesNoPicture()
    {
        View root;
        QPushButton button(&root);
        int completions = 0;
        // The root was never shown, so no content transition is set up, yet the completion still
        // runs once the 0.1 s duration is over.
        View::transition(&button, 0.1, AnimationOption::transitionCrossDissolve, {}, [&](bool) { ++completions; });
        QVERIFY(!View::layer(&button).hasContentTransition());
        QVERIFY(!root.testAttribute(Qt::WA_WState_Created));
        Scheduler::main().advance(0.2);
        QCOMPARE(completions, 1);

        // Once shown, the same call does set up a content transition on the button's layer.
        root.show();
        View::transition(&button, 0.1, AnimationOption::transitionCrossDissolve, {});
        QVERIFY(View::layer(&button).hasContentTransition());
    }

    void viewWithTagFindsDescendants()
    {
        View root;
        auto* a = new View(&root);
        auto* b = new View(a);
        View::setTag(b, 7);
        // Lookup reaches a grandchild, and a tag no view carries gives null.
        QCOMPARE(View::viewWithTag(&root, 7), b);
        QCOMPARE(View::viewWithTag(&root, 8), nullptr);
    }
};

QTEST_MAIN(AnimationTest)
#include "AnimationTest.moc"
