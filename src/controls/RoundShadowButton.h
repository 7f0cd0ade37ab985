#pragma once

#include "ui_kit/Button.h"

#include <QPainterPath>

// The soft shadow a RoundShadowButton casts: a view with the button's frame that draws a blurred
// black shape around and below it. A widget cannot draw outside its own rectangle, so the view's
// widget extends past its frame by the blur on every side.
class RoundShadowView final : public QWidget {
    Q_OBJECT

public:
    RoundShadowView(QWidget* superview, const QRectF& frame, const QPainterPath& shadowPath);

    static constexpr double shadowOpacity = 0.1;
    static constexpr double shadowRadius = 8;
    static constexpr QPointF shadowOffset { 0, 0 };

    // The frame the shadow belongs to, in the superview's coordinates.
    [[nodiscard]] QRectF frame() const { return frame_; }
    [[nodiscard]] const QPainterPath& shadowPath() const { return shadowPath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF frame_;
    QPainterPath shadowPath_;
    QImage shadow_;
};

// A round button (the theme picker's) that casts one soft shadow, placed at its first draw.
class RoundShadowButton : public Button {
    Q_OBJECT

public:
    explicit RoundShadowButton(QWidget* parent = nullptr);

    [[nodiscard]] bool shadowAdded() const { return shadowAdded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addShadow();

    bool shadowAdded_ = false;
};
