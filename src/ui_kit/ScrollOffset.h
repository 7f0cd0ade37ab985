#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

// The content offset of a scrolling view as an animatable value: set inside a View::animate block
// it moves to its new value on the frame clock, and the view shows every step; set outside one it
// is shown at once. The kit's scrolling views (tables, collections, scroll views, pickers) keep
// their offset in one, so that a screen's own animation of the offset, a fling after a drag and a
// snap to a page or row all run on the same clock and can be taken over by the next drag.
class ScrollOffset final : public QObject {
    Q_OBJECT

public:
    using Show = std::function<void(QPointF offset)>;

    // `view` is the scrolling view (it owns the offset); `show` moves its content to an offset.
    ScrollOffset(QWidget* view, Show show);
    ~ScrollOffset() override;

    // Where the content goes (the end of a running animation).
    [[nodiscard]] QPointF value() const { return value_; }
    // Where the content is shown now.
    [[nodiscard]] QPointF presentationValue() const { return shown_; }
    [[nodiscard]] bool isAnimating() const;

    // Inside an animation block the offset moves with the block's animation; outside one it ends any
    // running animation and is shown at once.
    void setValue(QPointF offset);
    // Ends every animation of the offset, leaving the content where it is shown now; completions run
    // with finished = false.
    void stop();
    // Ends every animation and shows `offset` at once (the user took hold of the content).
    void jump(QPointF offset);

    // Moves to `target` with a spring that starts at `velocity` (points per second, the speed of a
    // drag just released): for snapping to a page or a row and for animated offset changes.
    void springTo(QPointF target, QPointF velocity = {}, double duration = 0.45);
    // Lets the content coast on from a released drag at `velocity`, slowing down to rest within
    // `bounds` (the range of valid offsets).
    void fling(QPointF velocity, const QRectF& bounds);
    // Where a fling at `velocity` from `from` would come to rest, before any clamping.
    [[nodiscard]] static QPointF restingPoint(QPointF from, QPointF velocity);

signals:
    // A spring or fling started by this object ended (finished = false when it was taken over).
    void settled(bool finished);

private:
    void store(QPointF offset);

    // The animations' own view, so that stop() ends the offset's animations and nothing else of the
    // scrolling view's.
    QPointer<QWidget> carrier_;
    Show show_;
    QPointF value_;
    QPointF shown_;
    bool showing_ = true;
    bool direct_ = false;
    bool showPending_ = false;
};
