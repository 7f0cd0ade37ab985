#include "ui_kit/Window.h"

#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"

#include <QResizeEvent>

namespace {

QPointer<Window> key;

}

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("velk"));
    resize(defaultSize);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

Window::~Window() = default;

void Window::setRootViewController(ViewController* root)
{
    if (root_ == root)
        return;
    if (root_) {
        if (root_->isVisible()) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        if (auto* old = root_->viewIfLoaded())
            old->hide();
        root_->deleteLater();
    }
    root_ = root;
    if (!root)
        return;
    root->setParent(this);
    root->window_ = this;
    QWidget* view = root->view();
    View::addSubview(this, view);
    view->setGeometry(rect());
    const bool shown = isVisible();
    if (shown)
        root->beginAppearanceTransition(true, false);
    view->show();
    if (shown)
        root->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    key = this;
    const bool wasVisible = isVisible();
    show();
    if (!wasVisible && root_ && !root_->isVisible()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

Window* Window::keyWindow() { return key; }

ViewController* Window::topViewController() const
{
    ViewController* top = root_;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (ViewController* screen = root_; screen; screen = screen->presentedViewController()) {
        if (auto* view = screen->viewIfLoaded(); view && view->parentWidget() == this)
            view->setGeometry(rect());
    }
    for (QWidget* child : View::subviews(this)) {
        if (child->objectName() == QLatin1String("velkTransitionContainer"))
            child->setGeometry(rect());
    }
}
