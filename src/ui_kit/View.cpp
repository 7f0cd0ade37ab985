/*
 * Gives plain QWidgets view-like properties. The tag and the user-interaction flag live in dynamic
 * properties, while opacity, transform, frame and background live in a ViewLayer: `of()` creates
 * the layer and `find()` only looks it up, so each getter returns a default for a widget without
 * one. Hit testing is derived: a widget ignores the mouse when it or any ancestor up to its window
 * has interaction off or an alpha below 0.01, and each setter that can change this recomputes the
 * subtree. The EdgePin and LayoutHook event filters keep geometry in step with resizes. The
 * animate and transition functions build an Animator transaction with a timing curve and hand the
 * change block to the shared Animator.
 */
#include "ui_kit/View.h"

#include "platform/Scheduler.h"
#include "ui_kit/Animator.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace {

// Property names stored on each widget. An unset tag reads as 0, and an unset interaction flag
// counts as enabled.
const char* const tagKey = "velkTag";
const char* const interactionKey = "velkUserInteraction";

// Whether updates are off on purpose: someone called setUpdatesEnabled(false) on the view or above it.
bool updatesHeldOff(const QWidget* view)
{
    // Checks the view and every ancestor through parentWidget(), so an explicit hold on any of
    // them counts.
    for (; view; view = view->parentWidget()) {
        if (view->testAttribute(Qt::WA_ForceUpdatesDisabled))
            return true;
    }
    return false;
}

// Before Qt draws any widget into a picture (a layer's effect, a grab), it delivers every resize still
// pending in the window, also in screens that another one covers, and keeps updates off on each
// receiving widget for that moment alone. A subview added then (the cells a list makes for its new
// size) takes that state over from its superview and keeps it when Qt turns the superview's back on,
// so Qt would never paint it. Such a subview and its own subviews take the state Qt returns to.
void allowUpdates(QWidget* view)
{
    // Stops at a view whose updates were turned off explicitly, and at one whose updates are
    // already on, so the recursion descends only through views that still carry the taken-over
    // state.
    if (view->testAttribute(Qt::WA_ForceUpdatesDisabled) || !view->testAttribute(Qt::WA_UpdatesDisabled))
        return;
    view->setAttribute(Qt::WA_UpdatesDisabled, false);
    // Child windows are skipped; they keep their own update state.
    for (QObject* child : view->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            allowUpdates(widget);
    }
}

// Keeps a view covering its container.
class EdgePin final : public QObject {
public:
    // Parented to the view, so the pin dies with it. The container is held by a QPointer, so after
    // it is destroyed apply() does nothing. apply() runs at once, so the view covers the container
    // before any resize.
    EdgePin(QWidget* view, QWidget* container, const QMarginsF& insets)
        : QObject(view)
        , view_(view)
        , container_(container)
        , insets_(insets)
    {
        container->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == container_ && event->type() == QEvent::Resize)
            apply();
        // Returning false lets the resize reach the container as usual.
        return false;
    }

private:
    void apply()
    {
        if (!container_)
            return;
        // Example: a 300×200 container with insets of 10 on each side gives the area (10,10)
        // 280×180.
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(container_->size())).marginsRemoved(insets_);
        // In the container's coordinates, also when the view is not its direct child, or no longer
        // lies inside it at all (a transition has taken it elsewhere for a moment).
        const QWidget* parent = view_->parentWidget();
        QPointF origin = area.topLeft();
        // When the parent is the container itself, the area's origin is already in the parent's
        // coordinates.
        if (parent && parent != container_) {
            // mapFrom() only works from an ancestor, so a parent outside the container is reached
            // through global coordinates. toPoint() rounds the origin to whole pixels.
            origin = container_->isAncestorOf(parent)
                ? QPointF(parent->mapFrom(container_, area.topLeft().toPoint()))
                : QPointF(parent->mapFromGlobal(container_->mapToGlobal(area.topLeft().toPoint())));
        }
        view_->setGeometry(QRectF(origin, area.size()).toRect());
    }

    QWidget* view_;
    QPointer<QWidget> container_;
    QMarginsF insets_;
};

// Runs a view's layout function whenever the view changes size.
class LayoutHook final : public QObject {
public:
    // The object name lets setLayoutFunction() and layoutIfNeeded() find the hook among the view's
    // direct children.
    LayoutHook(QWidget* view, std::function<void()> layout)
        : QObject(view)
        , layout_(std::move(layout))
    {
        setObjectName(QStringLiteral("velkLayoutHook"));
        view->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            run();
        return false;
    }

    void run()
    {
        if (layout_)
            layout_();
    }

    void setLayout(std::function<void()> layout) { layout_ = std::move(layout); }

private:
    std::function<void()> layout_;
};

TimingCurve curveFor(AnimationOptions options)
{
    // Masks the two curve bits, 16 and 17, out of the options. A value matching none of easeIn,
    // easeOut and linear falls through to easeInOut.
    const int curve = int(options) & (3 << 16);
    if (curve == int(AnimationOption::curveEaseIn))
        return TimingCurve::easeIn();
    if (curve == int(AnimationOption::curveEaseOut))
        return TimingCurve::easeOut();
    if (curve == int(AnimationOption::curveLinear))
        return TimingCurve::linear();
    return TimingCurve::easeInOut();
}

// A view blocks the mouse when its own interaction is off, or when it is nearly invisible (alpha
// below 0.01).
bool blocksTouches(const QWidget* view) { return !View::isUserInteractionEnabled(view) || View::alpha(view) < 0.01; }

void applyHitTesting(QWidget* view, bool blockedAbove)
{
    // Blocking passes down: once a view blocks, all of its descendants become transparent for
    // mouse events too.
    const bool blocked = blockedAbove || blocksTouches(view);
    view->setAttribute(Qt::WA_TransparentForMouseEvents, blocked);
    for (QObject* child : view->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            applyHitTesting(static_cast<QWidget*>(child), blocked);
    }
}

}

View::View(QWidget* parent)
    : QWidget(parent)
{
}

void View::paintEvent(QPaintEvent*)
{
    paintLayerBackground(this);
    paintLayerBorder(this);
}

void View::paintLayerBackground(QWidget* view)
{
    // Draws nothing without a layer, without a colour, or with a fully transparent colour;
    // otherwise it fills the rect rounded by the layer's corner radius.
    const ViewLayer* layer = ViewLayer::find(view);
    const auto colour = layer ? layer->backgroundColor() : std::nullopt;
    if (!colour || colour->alpha() == 0)
        return;
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(view->rect()), layer->cornerRadius(), layer->cornerRadius());
    painter.fillPath(outline, *colour);
}

void View::paintLayerBorder(QWidget* view)
{
    const ViewLayer* layer = ViewLayer::find(view);
    if (!layer || layer->borderWidth() <= 0 || !layer->borderColor())
        return;
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the rect is inset by half the width to keep the stroke
    // inside. The radius shrinks by the same amount, but not below 0. Example: width 2 and radius
    // 8 give an inset of 1 and a radius of 7.
    const double inset = layer->borderWidth() / 2;
    const double inner = std::max(0.0, layer->cornerRadius() - inset);
    painter.setPen(QPen(*layer->borderColor(), layer->borderWidth()));
    painter.drawRoundedRect(QRectF(view->rect()).adjusted(inset, inset, -inset, -inset), inner, inner);
}

double View::alpha(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->opacity() : 1.0;
}

void View::setAlpha(QWidget* view, double alpha)
{
    // Only crossing 0.01 can change blocksTouches(), so the subtree is walked only then. For
    // example, 0.5 to 0.005 crosses it, while 0.5 to 0.2 does not.
    const bool crossesThreshold = (View::alpha(view) < 0.01) != (alpha < 0.01);
    ViewLayer::of(view).setOpacity(alpha);
    if (crossesThreshold)
        updateHitTesting(view);
}

double View::presentationAlpha(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->presentationOpacity() : 1.0;
}

int View::tag(const QWidget* view) { return view->property(tagKey).toInt(); }

void View::setTag(QWidget* view, int tag) { view->setProperty(tagKey, tag); }

QWidget* View::viewWithTag(QWidget* view, int tag)
{
    // Depth-first, with the view itself checked before its subviews. Because an unset tag reads 0,
    // a search for 0 matches the first untagged view.
    if (View::tag(view) == tag)
        return view;
    for (QWidget* child : subviews(view)) {
        if (QWidget* found = viewWithTag(child, tag))
            return found;
    }
    return nullptr;
}

bool View::isUserInteractionEnabled(const QWidget* view)
{
    const QVariant value = view->property(interactionKey);
    return !value.isValid() || value.toBool();
}

void View::setUserInteractionEnabled(QWidget* view, bool enabled)
{
    view->setProperty(interactionKey, enabled);
    updateHitTesting(view);
}

void View::updateHitTesting(QWidget* view)
{
    bool blockedAbove = false;
    // Looks upward only until the first blocking ancestor. The window is checked, but nothing
    // above it.
    for (QWidget* w = view->parentWidget(); w && !blockedAbove; w = w->isWindow() ? nullptr : w->parentWidget())
        blockedAbove = blocksTouches(w);
    applyHitTesting(view, blockedAbove);
}

QTransform View::transform(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->transform() : QTransform();
}

void View::setTransform(QWidget* view, const QTransform& transform) { ViewLayer::of(view).setTransform(transform); }

QTransform View::presentationTransform(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->presentationTransform() : QTransform();
}

QRectF View::frame(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->frame() : QRectF(view->geometry());
}

void View::setFrame(QWidget* view, const QRectF& frame) { ViewLayer::of(view).setFrame(frame); }

std::optional<QColor> View::backgroundColor(const QWidget* view)
{
    const auto* layer = ViewLayer::find(view);
    return layer ? layer->backgroundColor() : std::nullopt;
}

void View::setBackgroundColor(QWidget* view, const std::optional<QColor>& color)
{
    ViewLayer::of(view).setBackgroundColor(color);
}

QList<QWidget*> View::subviews(const QWidget* view)
{
    QList<QWidget*> result;
    for (QObject* child : view->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            result.append(static_cast<QWidget*>(child));
    }
    return result;
}

void View::addSubview(QWidget* superview, QWidget* subview)
{
    // Taken before reparenting, because setParent() hides a widget. Only a subview that had been
    // hidden explicitly stays hidden.
    const bool hidden = subview->isHidden() && subview->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (subview->parentWidget() != superview)
        subview->setParent(superview);
    // Restores updates only when no ancestor, and not the superview itself, holds them off
    // explicitly.
    if (!subview->updatesEnabled() && !updatesHeldOff(superview))
        allowUpdates(subview);
    subview->raise();
    // Like a view that keeps its place when hidden, so hiding never reflows a layout.
    QSizePolicy policy = subview->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    subview->setSizePolicy(policy);
    if (!hidden)
        subview->show();
    updateHitTesting(subview);
}

void View::insertSubview(QWidget* superview, QWidget* subview, int index)
{
    addSubview(superview, subview);
    const QList<QWidget*> siblings = subviews(superview);
    // The index counts subviews after the add, where the new one is last. A negative index, or one
    // at or past the last position, leaves it on top.
    if (index >= 0 && index < siblings.size() - 1 && siblings.at(index) != subview)
        subview->stackUnder(siblings.at(index));
}

void View::sendSubviewToBack(QWidget* superview, QWidget* subview)
{
    if (subview->parentWidget() == superview)
        subview->lower();
}

void View::bringSubviewToFront(QWidget* superview, QWidget* subview)
{
    if (subview->parentWidget() == superview)
        subview->raise();
}

void View::removeFromSuperview(QWidget* view)
{
    // Hidden before reparenting, so it never shows as a top-level window. Afterwards no QObject
    // parent owns it.
    view->hide();
    view->setParent(nullptr);
}

void View::pinEdges(QWidget* view, QWidget* container, const QMarginsF& insets)
{
    // Each call adds another filter; earlier pins on the same view stay active.
    new EdgePin(view, container, insets);
}

void View::setLayoutFunction(QWidget* view, std::function<void()> layout)
{
    // Reuses an existing hook, so a view never gets a second filter that would run a stale
    // function.
    if (auto* hook = view->findChild<LayoutHook*>(QStringLiteral("velkLayoutHook"), Qt::FindDirectChildrenOnly))
        hook->setLayout(std::move(layout));
    else
        new LayoutHook(view, std::move(layout));
}

void View::layoutIfNeeded(QWidget* view)
{
    // A layout function runs directly. Without one, a QLayout is activated instead; otherwise
    // nothing happens.
    if (auto* hook = view->findChild<LayoutHook*>(QStringLiteral("velkLayoutHook"), Qt::FindDirectChildrenOnly))
        hook->run();
    else if (view->layout())
        view->layout()->activate();
}

void View::animate(double duration, const std::function<void()>& animations, Completion completion)
{
    animate(duration, 0, {}, animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
    Completion completion)
{
    Animator::Transaction transaction;
    transaction.duration = duration;
    transaction.delay = delay;
    transaction.curve = curveFor(options);
    transaction.completion = std::move(completion);
    Animator::shared().animate(std::move(transaction), animations);
}

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity, AnimationOptions,
    const std::function<void()>& animations, Completion completion)
{
    Animator::Transaction transaction;
    transaction.duration = duration;
    transaction.delay = delay;
    // The spring is fitted to the same duration, so it comes to rest as the transaction ends.
    transaction.curve = TimingCurve::spring(duration, dampingRatio, initialVelocity);
    transaction.completion = std::move(completion);
    Animator::shared().animate(std::move(transaction), animations);
}

void View::transition(QWidget* view, double duration, AnimationOptions options, const std::function<void()>& animations,
    Completion completion)
{
    // Only the flipFromLeft bit is tested; any other options give a cross-dissolve.
    const auto style = (int(options) & int(AnimationOption::transitionFlipFromLeft))
        ? ViewLayer::TransitionStyle::flipFromLeft
        : ViewLayer::TransitionStyle::crossDissolve;
    Animator::Transaction transaction;
    transaction.duration = duration;
    transaction.curve = curveFor(options);
    transaction.completion = std::move(completion);
    // The content transition starts inside the transaction, so it takes the transaction's duration
    // and curve. The changes themselves run without animation, so they show up as the transition's
    // new content instead of animating on their own.
    Animator::shared().animate(std::move(transaction), [&] {
        ViewLayer::of(view).beginContentTransition(style);
        if (animations)
            Animator::shared().performWithoutAnimation(animations);
    });
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    Animator::shared().performWithoutAnimation(changes);
}

void View::removeAllAnimations(QWidget* view) { Animator::shared().removeAllAnimations(view); }

// Read from the main scheduler's clock.
double View::currentMediaTime() { return Scheduler::main().now(); }
