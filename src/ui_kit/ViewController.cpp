/*
 * Implements the screen object: the view is built lazily on first access and laid out at once,
 * presentation and dismissal are handed to Presentation, and containment keeps parent_ and
 * children_ in step while passing the window down. Segues take their destination from the screen's
 * storyboard, or the one named Main when none is set, and let prepare() configure it before it is
 * presented or embedded. Appearance calls move a screen between disappeared, appearing, appeared
 * and disappearing, and forward each begin and end to childrenForAppearance().
 */
#include "ui_kit/ViewController.h"

#include "ui_kit/Animator.h"
#include "ui_kit/Presentation.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/View.h"
#include "ui_kit/Window.h"

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Removing this screen from the parent's list keeps the parent from holding a pointer to a
    // destroyed screen.
    if (parent_)
        std::erase(parent_->children_, this);
    if (view_) {
        // The view may be handling the event that ended this screen, so it is deleted by the event
        // loop; until then nothing of its animations may call back into this screen.
        Animator::shared().forgetAnimations(view_);
        // Layout functions usually capture the screen, and a resize may still reach the view.
        for (QObject* hook : view_->findChildren<QObject*>(QStringLiteral("velkLayoutHook")))
            delete hook;
        view_->hide();
        view_->deleteLater();
    }
}

QWidget* ViewController::view()
{
    // When loadView() installs no view, a plain View is used, so viewDidLoad() always finds one;
    // the layout then runs before the view is first returned.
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
    // The lambda captures this, so the layout hook must not outlive the screen.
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
    // Adding a child that is already here does nothing; a child of another screen is moved. The
    // QObject parent makes this screen delete the child, and the child copies only the window this
    // screen has at the time of the call.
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
    // Only the containment link is dropped; the QObject parent set by addChild() stays.
    if (!parent_)
        return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    // The search starts at the parent, so a TabBarController asking for itself gets its own
    // enclosing tab bar or null.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tabs = qobject_cast<TabBarController*>(p))
            return tabs;
    }
    return nullptr;
}

Window* ViewController::window() const
{
    // The search starts at this screen, so a child embedded before its parent was installed still
    // finds the parent's window.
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
    // A second click while the first one's screen is on its way in would build and prepare a
    // destination that the presentation then refuses.
    if (!Presentation::canPresent(this))
        return;
    Storyboard& board = storyboard_ ? *storyboard_ : Storyboard::named(QStringLiteral("Main"));
    ViewController* destination = board.instantiateSegueDestination(identifier);
    StoryboardSegue segue(identifier, this, destination);
    prepare(segue, sender);
    present(destination, true);
}

ViewController* ViewController::embed(const QString& identifier, QWidget* container, const std::any& sender)
{
    // Unlike performSegue(), no canPresent() check is made here.
    Storyboard& board = storyboard_ ? *storyboard_ : Storyboard::named(QStringLiteral("Main"));
    ViewController* child = board.instantiateSegueDestination(identifier);
    StoryboardSegue segue(identifier, this, child);
    prepare(segue, sender);
    addChild(child);
    QWidget* childView = child->view();
    View::addSubview(container, childView);
    View::pinEdges(childView, container);
    // A container already on screen would otherwise leave the new child without its appear
    // callbacks.
    if (isVisible()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
    return child;
}

void ViewController::prepare(StoryboardSegue&, const std::any&) { }

std::vector<ViewController*> ViewController::childrenForAppearance() const { return children_; }

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A request for the phase already reached is ignored; a request while a transition runs starts
    // the opposite transition.
    if (appearance_ == (appearing ? Appearance::appeared : Appearance::disappeared))
        return;
    // Recorded before the phase changes: a screen that had appeared and now begins disappearing
    // still counts as visible until it ends.
    visibleBeforeTransition_ = isVisible();
    appearance_ = appearing ? Appearance::appearing : Appearance::disappearing;
    appearanceAnimated_ = animated;
    if (appearing) {
        // Appearing loads the view first, so viewWillAppear() can use it.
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
    // Ends only a transition in progress; the did-callback gets the animated flag of the matching
    // begin.
    if (appearance_ != Appearance::appearing && appearance_ != Appearance::disappearing)
        return;
    const bool appearing = appearance_ == Appearance::appearing;
    appearance_ = appearing ? Appearance::appeared : Appearance::disappeared;
    if (appearing)
        viewDidAppear(appearanceAnimated_);
    else
        viewDidDisappear(appearanceAnimated_);
    for (ViewController* child : childrenForAppearance())
        child->endAppearanceTransition();
}
