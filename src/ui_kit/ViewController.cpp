#include "ui_kit/ViewController.h"

#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/View.h"
#include "ui_kit/Window.h"

#include <QDebug>

// The platform's own modal animation: the presented screen covers the window from below and leaves
// the same way.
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
        std::shared_ptr<TransitionContext> keep = context.shared_from_this();
        View::animate(
            transitionDuration(&context), 0, AnimationOption::curveEaseInOut,
            [&] { View::setFrame(moving, presenting_ ? bounds : bounds.translated(0, bounds.height())); },
            [keep](bool) { keep->completeTransition(!keep->transitionWasCancelled()); });
    }

private:
    bool presenting_;
};

// Moves screens in and out of the window for presentations and dismissals.
class Presentation final {
public:
    static QWidget* makeContainer(Window* window)
    {
        auto* container = new View(window);
        container->setObjectName(QStringLiteral("velkTransitionContainer"));
        container->setGeometry(window->rect());
        container->show();
        container->raise();
        return container;
    }

    static void place(Window* window, QWidget* view)
    {
        View::addSubview(window, view);
        View::performWithoutAnimation([&] { View::setFrame(view, QRectF(window->rect())); });
    }

    static void closeContainer(QWidget* container, Window* window)
    {
        if (!container)
            return;
        for (QWidget* child : View::subviews(container)) {
            if (window)
                place(window, child);
        }
        container->hide();
        container->deleteLater();
    }

    static void present(ViewController* source, ViewController* screen, bool animated, std::function<void()> completion)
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
        screen->setParent(presenter);
        screen->presenting_ = presenter;
        screen->window_ = window;
        presenter->presented_ = screen;
        screen->beingPresented_ = true;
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
        if (fullScreen)
            presenter->beginAppearanceTransition(false, animated);

        auto finish = [=, window = QPointer<Window>(window), screen = QPointer<ViewController>(screen),
                          presenter = QPointer<ViewController>(presenter)](bool completed, QWidget* container) {
            closeContainer(container, window);
            if (!screen || !presenter || !window)
                return;
            screen->beingPresented_ = false;
            if (completed) {
                place(window, fromView);
                place(window, toView);
                toView->show();
                if (fullScreen)
                    fromView->hide();
                screen->endAppearanceTransition();
                if (fullScreen)
                    presenter->endAppearanceTransition();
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

    static void dismiss(ViewController* source, bool animated, std::function<void()> completion)
    {
        ViewController* start = source;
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
        for (ViewController* s = target->presented_; s; s = s->presented_)
            chain.emplace_back(s);
        ViewController* top = chain.back();
        if (top->beingDismissed_)
            return;
        bool targetCovered = false;
        for (const auto& s : chain)
            targetCovered
                = targetCovered || s->presentationStyle_ == ViewController::ModalPresentationStyle::fullScreen;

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
                for (const auto& s : chain) {
                    if (s)
                        s->deleteLater();
                }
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
                if (targetCovered) {
                    targetView->hide();
                    target->beginAppearanceTransition(false, false);
                    target->endAppearanceTransition();
                }
                top->beginAppearanceTransition(true, false);
                top->endAppearanceTransition();
            }
        };

        if (!animator || !window) {
            finish(true, nullptr);
            return;
        }
        QWidget* container = makeContainer(window);
        View::addSubview(container, targetView);
        targetView->show();
        View::performWithoutAnimation([&] { View::setFrame(targetView, QRectF(container->rect())); });
        View::addSubview(container, topView);
        auto context = std::make_shared<TransitionContext>(top, target, container, false);
        context->setDuration(animator->transitionDuration(context.get()));
        QPointer<QWidget> guardedContainer(container);
        context->setCompletionHandler(
            [finish, guardedContainer, animator](bool completed) { finish(completed, guardedContainer); });
        if (interaction) {
            context->setInteractive(true);
            interaction->startInteractiveTransition(*context, *animator);
        } else {
            animator->animateTransition(*context);
        }
    }
};

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    if (parent_)
        std::erase(parent_->children_, this);
    if (view_) {
        view_->hide();
        view_->deleteLater();
    }
}

QWidget* ViewController::view()
{
    if (!view_) {
        loadView();
        if (!view_)
            setView(new View);
        viewDidLoad();
        View::layoutIfNeeded(view_);
    }
    return view_;
}

void ViewController::loadView() { setView(new View); }

void ViewController::setView(QWidget* view)
{
    view_ = view;
    View::setLayoutFunction(view, [this] { viewDidLayoutSubviews(); });
}

void ViewController::present(ViewController* viewController, bool animated, std::function<void()> completion)
{
    Presentation::present(this, viewController, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    Presentation::dismiss(this, animated, std::move(completion));
}

void ViewController::addChild(ViewController* child)
{
    if (child->parent_ == this)
        return;
    child->removeFromParent();
    child->setParent(this);
    child->parent_ = this;
    child->window_ = window_;
    children_.push_back(child);
}

void ViewController::removeFromParent()
{
    if (!parent_)
        return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tabs = qobject_cast<TabBarController*>(p))
            return tabs;
    }
    return nullptr;
}

Window* ViewController::window() const
{
    for (const ViewController* s = this; s; s = s->parent_) {
        if (s->window_)
            return s->window_;
    }
    return nullptr;
}

void ViewController::setStoryboard(Storyboard* storyboard, const QString& identifier)
{
    storyboard_ = storyboard;
    if (!identifier.isEmpty())
        identifier_ = identifier;
}

void ViewController::performSegue(const QString& identifier, const std::any& sender)
{
    Storyboard& board = storyboard_ ? *storyboard_ : Storyboard::named(QStringLiteral("Main"));
    ViewController* destination = board.instantiateSegueDestination(identifier);
    StoryboardSegue segue(identifier, this, destination);
    prepare(segue, sender);
    present(destination, true);
}

ViewController* ViewController::embed(const QString& identifier, QWidget* container, const std::any& sender)
{
    Storyboard& board = storyboard_ ? *storyboard_ : Storyboard::named(QStringLiteral("Main"));
    ViewController* child = board.instantiateSegueDestination(identifier);
    StoryboardSegue segue(identifier, this, child);
    prepare(segue, sender);
    addChild(child);
    QWidget* childView = child->view();
    View::addSubview(container, childView);
    View::pinEdges(childView, container);
    if (visible_) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
    return child;
}

void ViewController::prepare(StoryboardSegue&, const std::any&) { }

std::vector<ViewController*> ViewController::childrenForAppearance() const { return children_; }

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearanceState_ == 0 && visible_ == appearing)
        return;
    appearanceState_ = appearing ? 1 : -1;
    appearanceAnimated_ = animated;
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (ViewController* child : childrenForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearanceState_ == 0)
        return;
    const bool appearing = appearanceState_ == 1;
    appearanceState_ = 0;
    visible_ = appearing;
    if (appearing)
        viewDidAppear(appearanceAnimated_);
    else
        viewDidDisappear(appearanceAnimated_);
    for (ViewController* child : childrenForAppearance())
        child->endAppearanceTransition();
}
