#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

// Recognises a drag that starts at the left edge of a view (mouse or touch) and reports it as
// began, changed, ended or cancelled, with the horizontal and vertical distance travelled.
class ScreenEdgePanGestureRecognizer final : public QObject {
    Q_OBJECT

public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    // How far from the left edge a drag may start.
    static constexpr double edgeWidth = 24;

    ScreenEdgePanGestureRecognizer(QWidget* view, std::function<void(ScreenEdgePanGestureRecognizer&)> action);

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] QWidget* view() const { return view_; }
    // The distance travelled since the drag began, in the coordinates of `in` (any widget of the
    // same window; they differ only by translation).
    [[nodiscard]] QPointF translation(const QWidget* in = nullptr) const;

    // Feeds a state and a translation as if they had been recognised (the event filter does this).
    void deliver(State state, QPointF translation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void(ScreenEdgePanGestureRecognizer&)> action_;
    State state_ = State::possible;
    QPointF start_;
    QPointF translation_;
    bool tracking_ = false;
};
