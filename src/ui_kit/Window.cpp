/*
 * Implements the window that hosts the root screen and the chain of screens presented over it,
 * keeps each of them sized to the window, and steers keys and focus to the screen on top.
 * setRootViewController swaps the root with paired appearance calls. makeKeyAndVisible records the
 * key window and gives the root its appearance on the first show. Esc, Return and Enter start at
 * topViewController and search the screens shown inside it through childrenForAppearance,
 * innermost first, and Tab is kept inside the top screen's view. A transition counts as running
 * while a child named as a transition container is shown, and while one runs these keys do
 * nothing.
 */
#include "ui_kit/Window.h"

#include "ui_kit/Button.h"
#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"

#include <QAction>
#include <QKeyEvent>
#include <QResizeEvent>

namespace {

// The key window, as a QPointer so that keyWindow() returns null once that window has been
// destroyed.
QPointer<Window> key;

}

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("velk"));
    setMinimumSize(minimumSize);
    resize(defaultSize);
    setAttribute(Qt::WA_AcceptTouchEvents);
    auto* quit = new QAction(this);
    addAction(quit);
    // WindowShortcut: the Quit key only fires while this window is the active one.
    quit->setShortcutContext(Qt::WindowShortcut);
    // Spelt out: not every platform theme binds the standard Quit key.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

Window::~Window() = default;

void Window::setRootViewController(ViewController* root)
{
    // Setting the same controller again would otherwise remove it and add it back, repeating its
    // appearance calls.
    if (root_ == root)
        return;
    if (root_) {
        // The outgoing root gets a disappearance (begun and ended at once, not animated) only if
        // it was on screen, so its appearance calls stay paired.
        if (root_->isVisible()) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        if (auto* old = root_->viewIfLoaded())
            old->hide();
        // deleteLater leaves the old root alive until control returns to the event loop.
        root_->deleteLater();
    }
    root_ = root;
    // A null root leaves the window empty once the old one is gone.
    if (!root)
        return;
    // The window becomes the controller's QObject parent, so the controller is deleted with the
    // window unless another root replaces it first.
    root->setParent(this);
    root->window_ = this;
    QWidget* view = root->view();
    View::addSubview(this, view);
    view->setGeometry(rect());
    // A hidden window gives no appearance here; makeKeyAndVisible gives it on the first show
    // instead.
    const bool shown = isVisible();
    if (shown)
        root->beginAppearanceTransition(true, false);
    view->show();
    if (shown)
        root->endAppearanceTransition();
    settleFocus();
}

void Window::makeKeyAndVisible()
{
    key = this;
    const bool wasVisible = isVisible();
    // The window itself holds the keyboard at first, so that no control shows a focus ring before
    // the user reaches for Tab.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    show();
    // Only on the first show, and only if the root is not yet visible, so showing the window again
    // does not repeat the root's appearance.
    if (!wasVisible && root_ && !root_->isVisible()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

Window* Window::keyWindow() { return key; }

ViewController* Window::topViewController() const
{
    // Follows the presented links to their end: a root A that presents B, which presents C, gives
    // C.
    ViewController* top = root_;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only views that sit directly in the window are resized; a screen whose view lies elsewhere,
    // such as inside a transition container, is left alone.
    for (ViewController* screen = root_; screen; screen = screen->presentedViewController()) {
        if (auto* view = screen->viewIfLoaded(); view && view->parentWidget() == this)
            view->setGeometry(rect());
    }
    for (QWidget* child : View::subviews(this)) {
        if (child->objectName() != QLatin1String("velkTransitionContainer"))
            continue;
        child->setGeometry(rect());
        // The screens moving in the transition fill the window on their way, at its new size.
        for (QWidget* screen : View::subviews(child)) {
            // Only screens that exactly filled the old size are grown: going from 414x800 to
            // 500x900, a 414x800 screen becomes 500x900 and a 200x200 one stays as it is.
            if (View::frame(screen).size() == QSizeF(event->oldSize()))
                View::layer(screen).setFrameSize(QSizeF(size()));
        }
    }
}

bool Window::isTransitionRunning() const
{
    for (QWidget* child : View::subviews(this)) {
        // A hidden container does not count, so one that stays hidden after a transition blocks no
        // keys.
        if (child->objectName() == QLatin1String("velkTransitionContainer") && !child->isHidden())
            return true;
    }
    return false;
}

namespace {

// The screen's inner screens first (the selected tab, embedded screens), then the screen itself.
bool runBackAction(ViewController* screen, const std::function<std::vector<ViewController*>(ViewController*)>& inner)
{
    // Depth first, inner screens before their parent, and the first that handles the action stops
    // the search, so an inner screen's back action takes precedence over the outer one's.
    for (ViewController* child : inner(screen)) {
        if (runBackAction(child, inner))
            return true;
    }
    return screen->backAction();
}

}

bool Window::performBackAction()
{
    ViewController* top = topViewController();
    // A top screen that is already being dismissed gets no second back action.
    if (!top || isTransitionRunning() || top->beingDismissed_)
        return false;
    return runBackAction(top, [](ViewController* screen) { return screen->childrenForAppearance(); });
}

namespace {

Button* availableDefaultButton(ViewController* screen, const Window* window,
    const std::function<std::vector<ViewController*>(ViewController*)>& inner)
{
    // The same innermost-first order as the back action: the first usable default button found
    // wins.
    for (ViewController* child : inner(screen)) {
        if (Button* button = availableDefaultButton(child, window, inner))
            return button;
    }
    Button* button = screen->defaultButton();
    // Only a button that a click would reach: shown, enabled, not faded out or shut off.
    if (button && button->isVisibleTo(window) && button->isEnabled()
        && !button->testAttribute(Qt::WA_TransparentForMouseEvents))
        return button;
    return nullptr;
}

}

bool Window::performDefaultAction()
{
    ViewController* top = topViewController();
    if (!top || isTransitionRunning() || top->beingDismissed_)
        return false;
    Button* button
        = availableDefaultButton(top, this, [](ViewController* screen) { return screen->childrenForAppearance(); });
    if (!button)
        return false;
    button->click();
    return true;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // A plain Esc is always accepted, even when no back action ran, so it never reaches QWidget's
    // own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        performBackAction();
        event->accept();
        return;
    }
    // The keypad modifier is masked off, so Enter on the keypad still counts as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Return in a text field is the field's own (it moves on to the next field), not the screen's.
    const QWidget* focused = focusWidget();
    const bool typing = focused && focused->testAttribute(Qt::WA_InputMethodEnabled);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && !typing) {
        // A held Return clicks only once, but its repeats are still accepted.
        if (!event->isAutoRepeat())
            performDefaultAction();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Window::focusNextPrevChild(bool next)
{
    const ViewController* top = topViewController();
    QWidget* area = top ? top->viewIfLoaded() : nullptr;
    // Returning true in every path keeps Qt from moving the focus itself; with no top view, or
    // during a transition, Tab does nothing.
    if (!area || isTransitionRunning())
        return true;
    auto takesTab = [&](QWidget* w) {
        return w != this && area->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
    };
    // With no focus widget the walk starts from the window itself.
    QWidget* start = focusWidget() ? focusWidget() : this;
    QWidget* candidate = start;
    // The focus chain is a ring: once round is enough.
    for (int steps = 0; steps < 10000; ++steps) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Back at the start, or at a chain end, means no control took the focus, so it stays where
        // it was.
        if (!candidate || candidate == start)
            break;
        if (takesTab(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void Window::settleFocus(QWidget* preferred)
{
    const ViewController* top = topViewController();
    QWidget* area = top ? top->viewIfLoaded() : nullptr;
    if (!area)
        return;
    // The preferred widget is used only if it lies in the top screen's view and can take the
    // focus.
    if (preferred && area->isAncestorOf(preferred) && preferred->isVisibleTo(this) && preferred->isEnabled()) {
        preferred->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* focused = focusWidget();
    // Focus left in a covered screen moves to the window itself; focus already in the top view, or
    // on the window, is left where it is.
    if (focused && focused != this && !area->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}
