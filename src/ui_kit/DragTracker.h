#pragma once

#include <QPointF>

#include <deque>
#include <utility>

// Follows one press, drag and release of the pointer over a scrolling view, on the scheduler's clock:
// whether the pointer has moved far enough to count as a drag rather than a click, how far it has
// moved, and how fast it was going when it was let go.
class DragTracker final {
public:
    // Movement up to this many points still counts as a click.
    static constexpr double slop = 6;

    void press(QPointF position);
    // Returns true when this move turned the press into a drag.
    bool move(QPointF position);
    // Ends the press; returns the velocity at release in points per second (zero for a click, or
    // when the pointer rested before it was let go).
    QPointF release(QPointF position);
    void cancel();

    [[nodiscard]] bool isPressed() const { return pressed_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    [[nodiscard]] QPointF pressPosition() const { return start_; }
    // Movement since the last call (the part of a drag not yet applied to the content).
    [[nodiscard]] QPointF takeDelta();

private:
    void sample(QPointF position);

    bool pressed_ = false;
    bool dragging_ = false;
    QPointF start_;
    QPointF applied_;
    QPointF last_;
    std::deque<std::pair<double, QPointF>> samples_;
};
