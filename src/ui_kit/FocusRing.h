#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

// The outline that shows which control, row or item the keyboard acts on. Controls that take focus
// draw it around themselves with paint(); lists place a FocusRing over the row or item that is
// current for the keyboard.
class FocusRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr double width = 2;

    explicit FocusRing(QWidget* parent);

    // Outlines `rect` (in the parent's coordinates) and keeps the ring above its siblings.
    void showAround(const QRect& rect, double cornerRadius = 6);

    // Draws the ring just inside `rect`.
    static void paint(QPainter& painter, const QRectF& rect, double cornerRadius);
    [[nodiscard]] static QColor color();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_ = 6;
};
