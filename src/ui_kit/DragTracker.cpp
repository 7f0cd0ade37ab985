#include "ui_kit/DragTracker.h"

#include "platform/Scheduler.h"

#include <cmath>

namespace {

// The release velocity is measured over the last stretch of the drag.
constexpr double velocityWindow = 0.1;

}

void DragTracker::press(QPointF position)
{
    pressed_ = true;
    dragging_ = false;
    start_ = applied_ = last_ = position;
    samples_.clear();
    sample(position);
}

bool DragTracker::move(QPointF position)
{
    if (!pressed_)
        return false;
    last_ = position;
    sample(position);
    if (dragging_)
        return false;
    const QPointF moved = position - start_;
    if (std::hypot(moved.x(), moved.y()) <= slop)
        return false;
    dragging_ = true;
    // The content follows from here on, without a jump by the slop.
    applied_ = position;
    return true;
}

QPointF DragTracker::release(QPointF position)
{
    if (!pressed_)
        return {};
    move(position);
    pressed_ = false;
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging || samples_.size() < 2)
        return {};
    const double now = Scheduler::main().now();
    // A pointer that rested before it was let go releases nothing.
    if (now - samples_.back().first > velocityWindow / 2)
        return {};
    const auto& [firstTime, firstPosition] = samples_.front();
    const double span = now - firstTime;
    if (span <= 1e-6)
        return {};
    return (samples_.back().second - firstPosition) / span;
}

void DragTracker::cancel()
{
    pressed_ = false;
    dragging_ = false;
    samples_.clear();
}

QPointF DragTracker::takeDelta()
{
    if (!dragging_)
        return {};
    const QPointF delta = last_ - applied_;
    applied_ = last_;
    return delta;
}

void DragTracker::sample(QPointF position)
{
    const double now = Scheduler::main().now();
    samples_.emplace_back(now, position);
    while (samples_.size() > 2 && now - samples_.front().first > velocityWindow)
        samples_.pop_front();
}
