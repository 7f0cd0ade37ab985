/*
 * Turns left-button drags that start at the left edge of one view into gesture states for an
 * action callback. A filter on the whole application sees every press. A press within edgeWidth of
 * the view's left edge, in the view's window, starts tracking, and that drag's press, moves and
 * release are consumed. deliver() reports the drag as began, changed and ended, with the distance
 * from the press in global coordinates.
 */
#include "ui_kit/ScreenEdgePanGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>

ScreenEdgePanGestureRecognizer::ScreenEdgePanGestureRecognizer(
    QWidget* view, std::function<void(ScreenEdgePanGestureRecognizer&)> action)
    : QObject(view)
    , view_(view)
    , action_(std::move(action))
{
    // Presses land on the deepest widget under the pointer, so the whole application is watched.
    qApp->installEventFilter(this);
}

QPointF ScreenEdgePanGestureRecognizer::translation(const QWidget*) const { return translation_; }

void ScreenEdgePanGestureRecognizer::deliver(State state, QPointF translation)
{
    state_ = state;
    translation_ = translation;
    if (action_)
        action_(*this);
    // After a final state the recognizer returns to possible, so the next drag reports began
    // again.
    if (state == State::ended || state == State::cancelled || state == State::failed)
        state_ = State::possible;
}

bool ScreenEdgePanGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (!view_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !view_->isVisible() || widget->window() != view_->window())
            return false;
        const QPointF at = view_->mapFromGlobal(mouse->globalPosition());
        // Example: with edgeWidth 24, a press 10 points right of the view's left edge starts
        // tracking, while one at 30 does not.
        if (at.x() >= 0 && at.x() <= edgeWidth && at.y() >= 0 && at.y() <= view_->height()) {
            tracking_ = true;
            start_ = mouse->globalPosition();
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!tracking_)
            return false;
        const QPointF moved = static_cast<QMouseEvent*>(event)->globalPosition() - start_;
        deliver(state_ == State::possible ? State::began : State::changed, moved);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!tracking_)
            return false;
        tracking_ = false;
        // A press released without moving has reported nothing, so it gets no ended.
        if (state_ != State::possible)
            deliver(State::ended, static_cast<QMouseEvent*>(event)->globalPosition() - start_);
        return true;
    }
    default:
        return false;
    }
}
