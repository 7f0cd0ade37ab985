/*
 * Carries the state of one screen transition and drives an interactive one by percent. The context
 * reports its outcome once. The percent-driven transition stops the container layer's clock and
 * scrubs the transition animations by moving its time offset. startInteractiveTransition() must
 * come first, since it sets the container and duration that the update, finish and cancel steps
 * use.
 */
#include "ui_kit/ViewControllerTransitioning.h"

#include "ui_kit/Animator.h"
#include "platform/Scheduler.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/ViewLayer.h"

#include <algorithm>

TransitionContext::TransitionContext(ViewController* from, ViewController* to, QWidget* container, bool presenting)
    : from_(from)
    , to_(to)
    , container_(container)
    , presenting_(presenting)
{
}

void TransitionContext::completeTransition(bool didComplete)
{
    // Only the first call counts; later calls are ignored whatever their flag.
    if (completed_)
        return;
    completed_ = true;
    if (onComplete_)
        onComplete_(didComplete);
}

void PercentDrivenInteractiveTransition::startInteractiveTransition(
    TransitionContext& context, ViewControllerAnimatedTransitioning& animator)
{
    // Held weakly, so a cancel after the context is gone only skips the cancelled flag.
    context_ = context.weak_from_this();
    container_ = context.containerView();
    duration_ = animator.transitionDuration(&context);
    context.setDuration(duration_);
    percent_ = 0;
    // The container's clock stands still; the animations made now are scrubbed by moving its offset.
    ViewLayer& layer = ViewLayer::of(container_);
    layer.setSpeed(0);
    layer.setBeginTime(0);
    layer.setTimeOffset(0);
    animator.animateTransition(context);
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete)
{
    // Out-of-range input is clamped: 1.4 becomes 1, so the offset stops at the full duration.
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
    if (!container_)
        return;
    // With duration 0.5 s and percent 0.3 the offset is 0.15 s; step() applies it at once.
    ViewLayer::of(container_).setTimeOffset(percent_ * duration_);
    Animator::shared().step();
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition()
{
    if (!container_)
        return;
    ViewLayer& layer = ViewLayer::of(container_);
    const double offset = layer.timeOffset();
    layer.setSpeed(1);
    layer.setTimeOffset(0);
    layer.setBeginTime(0);
    // The clock restarts from the scrubbed point: at parent time 10 with offset 0.15 the begin
    // time becomes 9.85, so local time goes on from 0.15.
    layer.setBeginTime(layer.parentTime() - offset);
    Animator::shared().step();
}

void PercentDrivenInteractiveTransition::cancelInteractiveTransition()
{
    if (auto context = context_.lock())
        context->setCancelled(true);
    if (!container_)
        return;
    // Run the animations back to where they started, at their own speed, then end them there.
    auto last = std::make_shared<double>(Scheduler::main().now());
    rewind_ = Scheduler::main().addFrameCallback([this, last](double now) {
        // Each frame takes the real time since the previous frame off the offset, so an offset of
        // 0.15 s rewinds in about 0.15 s.
        const double elapsed = now - *last;
        *last = now;
        if (!container_) {
            Scheduler::main().removeFrameCallback(rewind_);
            return;
        }
        ViewLayer& layer = ViewLayer::of(container_);
        const double offset = std::max(0.0, layer.timeOffset() - elapsed);
        layer.setTimeOffset(offset);
        Animator::shared().step();
        if (offset <= 0) {
            Scheduler::main().removeFrameCallback(rewind_);
            Animator::shared().revertAnimations(container_);
        }
    });
}
