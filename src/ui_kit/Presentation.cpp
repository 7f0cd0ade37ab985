/*
 * Carries out modal presentation and dismissal by editing the view controllers' parent_,
 * presenting_ and presented_ links and moving their views between the window and a temporary
 * container. An animated transition builds a TransitionContext over a container raised above the
 * window's views. An animator (the delegate's, or CoverVerticalAnimationController) moves the
 * views, and the context's completion handler calls a finish closure. A non-animated transition
 * calls finish directly. finish hands the views back to the window, ends the appearance
 * transitions, and either commits the links or restores them when the transition was cancelled.
 */
#include "ui_kit/Presentation.h"

#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

#include <QDebug>

// The platform's own modal animation: the presented screen covers the window from below and leaves
// the same way.
namespace {

// Slides the moving view by the container's height. With a container 400 high, a presented view
// starts at y 400 and ends at 0, and a dismissed one goes from its place down to y 400.
class CoverVerticalAnimationController final : public ViewControllerAnimatedTransitioning {
public:
    explicit CoverVerticalAnimationController(bool presenting)
        : presenting_(presenting)
    {
    }

    double transitionDuration(const TransitionContext*) const override { return 0.4; }

    void animateTransition(TransitionContext& context) override
    {
        QWidget* container = context.containerView();
        const QRectF bounds(QPointF(0, 0), QSizeF(container->size()));
        auto* moving = presenting_ ? context.toViewController()->view() : context.fromViewController()->view();
        if (presenting_) {
            View::addSubview(container, moving);
            View::setFrame(moving, bounds.translated(0, bounds.height()));
        }
        // The completion block holds the context, so it outlives this call until the animation
        // reports back; the transition counts as complete unless it was cancelled.
        std::shared_ptr<TransitionContext> keep = context.shared_from_this();
        View::animate(
            transitionDuration(&context), 0, AnimationOption::curveEaseInOut,
            [&] { View::setFrame(moving, presenting_ ? bounds : bounds.translated(0, bounds.height())); },
            [keep](bool) { keep->completeTransition(!keep->transitionWasCancelled()); });
    }

private:
    bool presenting_;
};

}

QWidget* Presentation::makeContainer(Window* window)
{
    auto* container = new View(window);
    container->setObjectName(QStringLiteral("velkTransitionContainer"));
    container->setGeometry(window->rect());
    container->show();
    container->raise();
    return container;
}

void Presentation::place(Window* window, QWidget* view)
{
    View::addSubview(window, view);
    // Done without animation, so a view leaving the container snaps to the window's full rect
    // instead of animating its frame.
    View::performWithoutAnimation([&] { View::setFrame(view, QRectF(window->rect())); });
}

void Presentation::closeContainer(QWidget* container, Window* window)
{
    if (!container)
        return;
    // Each subview goes back to the window before the container is removed, so deleting the
    // container does not take the screens' views with it; with no window they stay inside and go
    // with it.
    for (QWidget* child : View::subviews(container)) {
        if (window)
            place(window, child);
    }
    container->hide();
    container->deleteLater();
}

bool Presentation::canPresent(const ViewController* source)
{
    const ViewController* presenter = source;
    // Presentations hang off the outermost parent, so a child screen presents through the screen
    // it is inside.
    while (presenter->parent_)
        presenter = presenter->parent_;
    const Window* window = presenter->window();
    return window && !presenter->presented_ && !window->isTransitionRunning();
}

void Presentation::present(
    ViewController* source, ViewController* screen, bool animated, std::function<void()> completion)
{
    ViewController* presenter = source;
    while (presenter->parent_)
        presenter = presenter->parent_;
    Window* window = presenter->window();
    if (presenter->presented_ || !window) {
        qWarning("velk: cannot present a screen from a screen that is %s",
            window ? "already presenting one" : "not in a window");
        return;
    }
    // The screen and presenter are linked both ways before any animation, so canPresent() already
    // refuses a second presentation while this one runs.
    screen->setParent(presenter);
    screen->presenting_ = presenter;
    screen->window_ = window;
    presenter->presented_ = screen;
    // The keyboard comes back here when the screen is dismissed.
    screen->returnFocus_ = window->focusWidget();
    const bool fullScreen = screen->presentationStyle_ == ViewController::ModalPresentationStyle::fullScreen;
    QWidget* fromView = presenter->view();
    QWidget* toView = screen->view();

    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (animated) {
        if (auto* delegate = screen->transitioningDelegate_)
            animator = delegate->animationControllerForPresented(screen, presenter, source);
        if (!animator)
            animator = std::make_shared<CoverVerticalAnimationController>(true);
    }
    screen->beginAppearanceTransition(true, animated);
    // The presenter gets disappearance events only for the full-screen style, the only case in
    // which finish hides its view.
    if (fullScreen)
        presenter->beginAppearanceTransition(false, animated);

    // The window and both screens are captured as QPointers, so if any of them is destroyed before
    // the animation ends, finish only closes the container. On cancellation the presenter's view
    // is shown again, the links are cleared and the screen is deleted later.
    auto finish = [=, window = QPointer<Window>(window), screen = QPointer<ViewController>(screen),
                      presenter = QPointer<ViewController>(presenter)](bool completed, QWidget* container) {
        closeContainer(container, window);
        if (!screen || !presenter || !window)
            return;
        if (completed) {
            place(window, fromView);
            place(window, toView);
            toView->show();
            if (fullScreen)
                fromView->hide();
            screen->endAppearanceTransition();
            if (fullScreen)
                presenter->endAppearanceTransition();
            window->settleFocus();
            if (completion)
                completion();
        } else {
            place(window, fromView);
            fromView->show();
            toView->hide();
            presenter->presented_ = nullptr;
            screen->presenting_ = nullptr;
            screen->deleteLater();
        }
    };

    // Without an animator the screen's view goes straight into the window and finish runs at once;
    // closeContainer returns immediately for the null container.
    if (!animator) {
        place(window, toView);
        toView->show();
        finish(true, nullptr);
        return;
    }
    QWidget* container = makeContainer(window);
    View::addSubview(container, fromView);
    auto context = std::make_shared<TransitionContext>(presenter, screen, container, true);
    context->setDuration(animator->transitionDuration(context.get()));
    QPointer<QWidget> guardedContainer(container);
    context->setCompletionHandler(
        [finish, guardedContainer, animator](bool completed) { finish(completed, guardedContainer); });
    animator->animateTransition(*context);
}

void Presentation::dismiss(ViewController* source, bool animated, std::function<void()> completion)
{
    ViewController* start = source;
    // Climbs from a child screen until it reaches one that presents or is presented, or reaches
    // the root. target is that screen if it presents something, else the screen that presented it.
    while (!start->presented_ && !start->presenting_ && start->parent_)
        start = start->parent_;
    ViewController* target = start->presented_ ? start : start->presenting_.data();
    if (!target) {
        if (completion)
            completion();
        return;
    }
    Window* window = target->window();
    std::vector<QPointer<ViewController>> chain;
    // chain lists every screen stacked on target, in order from the one target presented to the
    // topmost, which is the one that animates away.
    for (ViewController* s = target->presented_; s; s = s->presented_)
        chain.emplace_back(s);
    ViewController* top = chain.back();
    // If the top screen is already being dismissed, this call returns without running completion.
    if (top->beingDismissed_)
        return;
    bool targetCovered = false;
    for (const auto& s : chain)
        targetCovered = targetCovered || s->presentationStyle_ == ViewController::ModalPresentationStyle::fullScreen;

    // The screens between the target and the top leave without animation.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        ViewController* middle = *it;
        if (middle->isVisible()) {
            middle->beginAppearanceTransition(false, false);
            middle->endAppearanceTransition();
        }
        if (auto* view = middle->viewIfLoaded())
            view->hide();
    }

    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    ViewControllerInteractiveTransitioning* interaction = nullptr;
    if (animated) {
        if (auto* delegate = top->transitioningDelegate_) {
            animator = delegate->animationControllerForDismissed(top);
            if (animator)
                interaction = delegate->interactionControllerForDismissal(animator.get());
        }
        if (!animator)
            animator = std::make_shared<CoverVerticalAnimationController>(false);
    }
    top->beingDismissed_ = true;
    top->beginAppearanceTransition(false, animated);
    if (targetCovered)
        target->beginAppearanceTransition(true, animated);
    QWidget* topView = top->view();
    QWidget* targetView = target->view();

    auto finish = [=, window = QPointer<Window>(window), target = QPointer<ViewController>(target),
                      top = QPointer<ViewController>(top)](bool completed, QWidget* container) {
        closeContainer(container, window);
        if (!target || !top)
            return;
        top->beingDismissed_ = false;
        if (completed) {
            topView->hide();
            if (window)
                place(window, targetView);
            targetView->show();
            target->presented_ = nullptr;
            for (const auto& s : chain) {
                if (!s)
                    continue;
                s->presenting_ = nullptr;
                s->presented_ = nullptr;
            }
            top->endAppearanceTransition();
            if (targetCovered)
                target->endAppearanceTransition();
            // The first screen of the chain recorded the focus widget when it was presented, so
            // focus returns to where it was before the whole stack.
            QPointer<QWidget> returnFocus;
            if (chain.front())
                returnFocus = chain.front()->returnFocus_;
            for (const auto& s : chain) {
                if (s)
                    s->deleteLater();
            }
            if (window)
                window->settleFocus(returnFocus);
            if (completion)
                completion();
        } else {
            // The dismissal was called off: everything stays as it was before it began.
            for (const auto& s : chain) {
                if (auto* view = s ? s->viewIfLoaded() : nullptr) {
                    if (window)
                        place(window, view);
                    view->show();
                }
            }
            // target was told it would appear; its view is hidden again and given a matching
            // disappearance, and the top screen is told it appears once more.
            if (targetCovered) {
                targetView->hide();
                target->beginAppearanceTransition(false, false);
                target->endAppearanceTransition();
            }
            top->beginAppearanceTransition(true, false);
            top->endAppearanceTransition();
        }
    };

    // With no animator, or no window to hold a container, finish runs at once and commits
    // everything.
    if (!animator || !window) {
        finish(true, nullptr);
        return;
    }
    QWidget* container = makeContainer(window);
    // target's view goes in first, at full size beneath the top view, so it shows behind the
    // screen as that screen leaves.
    View::addSubview(container, targetView);
    targetView->show();
    View::performWithoutAnimation([&] { View::setFrame(targetView, QRectF(container->rect())); });
    View::addSubview(container, topView);
    auto context = std::make_shared<TransitionContext>(top, target, container, false);
    context->setDuration(animator->transitionDuration(context.get()));
    QPointer<QWidget> guardedContainer(container);
    context->setCompletionHandler(
        [finish, guardedContainer, animator](bool completed) { finish(completed, guardedContainer); });
    // With an interaction controller, the context is marked interactive and the controller, not
    // the animator, starts the transition.
    if (interaction) {
        context->setInteractive(true);
        interaction->startInteractiveTransition(*context, *animator);
    } else {
        animator->animateTransition(*context);
    }
}
