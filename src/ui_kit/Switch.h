#pragma once

#include "ui_kit/DragTracker.h"

#include <QColor>
#include <QWidget>

#include <optional>

class LayoutConstraint;

// An on/off switch: a rounded track, filled with the on tint while on, and a round thumb that slides
// from one end to the other. A click toggles it, the thumb can be dragged across, and from the
// keyboard Space or Return toggles it. Only the user's changes send valueChanged.
class Switch : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize naturalSize { 51, 31 };
    static constexpr double toggleDuration = 0.25;

    explicit Switch(QWidget* parent = nullptr);

    [[nodiscard]] bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    [[nodiscard]] QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& color);
    [[nodiscard]] static QColor defaultOnTintColor() { return QColor(52, 199, 89); }

    // How far the thumb stands towards the on end as drawn now (0 off, 1 on).
    [[nodiscard]] double thumbPosition() const;

    [[nodiscard]] QSize sizeHint() const override { return naturalSize; }
    [[nodiscard]] QSize minimumSizeHint() const override { return naturalSize; }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The track within the widget: the natural shape, as large as fits, centred.
    [[nodiscard]] QRectF track() const;
    void userSet(bool on);

    bool on_ = false;
    QColor onTint_ = defaultOnTintColor();
    LayoutConstraint* position_;
    DragTracker drag_;
    double dragStartPosition_ = 0;
    // Where a drag holds the thumb; none while nobody drags.
    std::optional<double> dragged_;
};
