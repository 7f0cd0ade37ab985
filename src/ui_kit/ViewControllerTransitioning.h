#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class ViewController;
class ViewControllerInteractiveTransitioning;

// What an animator gets for one presentation or dismissal: the two screens, the container view
// that holds their views while they move, and the call that ends the transition.
class TransitionContext final : public std::enable_shared_from_this<TransitionContext> {
public:
    TransitionContext(ViewController* from, ViewController* to, QWidget* container, bool presenting);

    [[nodiscard]] ViewController* fromViewController() const { return from_; }
    [[nodiscard]] ViewController* toViewController() const { return to_; }
    [[nodiscard]] QWidget* containerView() const { return container_; }
    [[nodiscard]] bool isPresenting() const { return presenting_; }
    [[nodiscard]] bool isInteractive() const { return interactive_; }
    [[nodiscard]] bool transitionWasCancelled() const { return cancelled_; }

    // Ends the transition; `didComplete` is false when it was cancelled and the screens stay as before.
    void completeTransition(bool didComplete);

    void setCancelled(bool cancelled) { cancelled_ = cancelled; }
    void setInteractive(bool interactive) { interactive_ = interactive; }
    void setDuration(double duration) { duration_ = duration; }
    [[nodiscard]] double duration() const { return duration_; }
    void setCompletionHandler(std::function<void(bool)> handler) { onComplete_ = std::move(handler); }

private:
    QPointer<ViewController> from_;
    QPointer<ViewController> to_;
    QPointer<QWidget> container_;
    bool presenting_;
    bool interactive_ = false;
    bool cancelled_ = false;
    bool completed_ = false;
    double duration_ = 0;
    std::function<void(bool)> onComplete_;
};

// An animator of one presentation or dismissal.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    [[nodiscard]] virtual double transitionDuration(const TransitionContext* context) const = 0;
    virtual void animateTransition(TransitionContext& context) = 0;
};

// Drives a transition by hand (a gesture) instead of letting its animations run on their own.
class ViewControllerInteractiveTransitioning {
public:
    virtual ~ViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(TransitionContext& context, ViewControllerAnimatedTransitioning& animator)
        = 0;
};

// Runs the animator's animations frozen and lets its owner scrub them to a fraction of the way, then
// either finish them from there or run them back to the start.
class PercentDrivenInteractiveTransition : public ViewControllerInteractiveTransitioning {
public:
    void startInteractiveTransition(TransitionContext& context, ViewControllerAnimatedTransitioning& animator) override;
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();

    [[nodiscard]] double percentComplete() const { return percent_; }

private:
    std::weak_ptr<TransitionContext> context_;
    QPointer<QWidget> container_;
    double duration_ = 0;
    double percent_ = 0;
    std::uint64_t rewind_ = 0;
};

// Hands out the animators of the screens a screen presents (the screen's transitioningDelegate).
class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* /*presented*/, ViewController* /*presenting*/, ViewController* /*source*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(
        ViewController* /*dismissed*/)
    {
        return nullptr;
    }
    virtual ViewControllerInteractiveTransitioning* interactionControllerForDismissal(
        ViewControllerAnimatedTransitioning* /*animator*/)
    {
        return nullptr;
    }
};
