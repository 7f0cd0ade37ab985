/*
 * Implements a switch whose drawn thumb comes from a LayoutConstraint's presentation constant, or
 * from the drag while one runs. Each animated step of the constraint calls update through the
 * layout function, so painting follows the animation. Clicks, drags and keys all end in userSet,
 * which animates to the new state and emits valueChanged only on a real change; setOn alone never
 * emits.
 */
#include "ui_kit/Switch.h"

#include "ui_kit/FocusRing.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/View.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

Switch::Switch(QWidget* parent)
    : QWidget(parent)
    , position_(new LayoutConstraint(this, 0))
{
    // With TabFocus the switch takes focus from the Tab key only, not from a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Not opaque: the rounded track does not fill the whole widget, so the parent shows through at
    // the corners.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The animated thumb position is a layout constant: every step of it repaints the switch.
    View::setLayoutFunction(this, [this] { update(); });
}

void Switch::setOn(bool on, bool animated)
{
    on_ = on;
    const double target = on ? 1 : 0;
    if (animated)
        View::animate(toggleDuration, 0, AnimationOption::curveEaseInOut, [&] { position_->setConstant(target); });
    else
        View::performWithoutAnimation([&] { position_->setConstant(target); });
    update();
}

void Switch::setOnTintColor(const QColor& color)
{
    // An invalid colour restores the default tint instead of painting with it.
    onTint_ = color.isValid() ? color : defaultOnTintColor();
    update();
}

double Switch::thumbPosition() const
{
    // The presentation constant is clamped to 0…1 so the thumb is never drawn past either end of
    // the track.
    return dragged_ ? *dragged_ : std::clamp(position_->presentationConstant(), 0.0, 1.0);
}

QRectF Switch::track() const
{
    // The track keeps its 51:31 shape. A 102×40 widget scales by min(2, 1.29) = 1.29 and gets a
    // 65.8×40 track centred horizontally.
    const double scale = std::min(width() / double(naturalSize.width()), height() / double(naturalSize.height()));
    const QSizeF size = QSizeF(naturalSize) * scale;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF bar = track();
    const double radius = bar.height() / 2;
    const double on = thumbPosition();

    // The off track is a light see-through grey, so that it reads on the theme pictures behind it;
    // the on tint grows over it as the thumb moves.
    const QColor off(200, 200, 206, 140);
    QColor fill;
    // Each channel, alpha included, is interpolated linearly by the thumb position. At 0.5 the
    // fill lies halfway between the see-through grey and the tint.
    fill.setRgbF(off.redF() + (onTint_.redF() - off.redF()) * on, off.greenF() + (onTint_.greenF() - off.greenF()) * on,
        off.blueF() + (onTint_.blueF() - off.blueF()) * on, off.alphaF() + (onTint_.alphaF() - off.alphaF()) * on);
    QPainterPath outline;
    outline.addRoundedRect(bar, radius, radius);
    painter.fillPath(outline, fill);

    // The inset is 2 points at natural size and scales with the track. On a 31-high track the
    // thumb is 27 across and travels 51 − 4 − 27 = 20.
    const double inset = 2 * bar.height() / naturalSize.height();
    const double diameter = bar.height() - 2 * inset;
    const double travel = bar.width() - 2 * inset - diameter;
    const QRectF thumb(bar.left() + inset + travel * on, bar.top() + inset, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // The shadow is the same circle moved down 1.5 points at natural size and scaled the same way.
    painter.drawEllipse(thumb.translated(0, 1.5 * bar.height() / naturalSize.height()));
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb);

    if (hasFocus())
        FocusRing::paint(painter, bar, radius);
}

void Switch::userSet(bool on)
{
    // The change is read before setOn, because setOn overwrites on_.
    const bool changed = on != on_;
    setOn(on, true);
    if (changed)
        emit valueChanged(on_);
}

void Switch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    drag_.press(event->position());
    // The drag starts from where the thumb is drawn now, even in the middle of an animation.
    dragStartPosition_ = thumbPosition();
}

void Switch::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_.isPressed())
        return;
    drag_.move(event->position());
    if (!drag_.isDragging())
        return;
    const QRectF bar = track();
    // Travel is track width minus height, at least 1 so a degenerate track cannot divide by zero.
    // On the natural 20-point travel, a 10-point move from off gives 0.5.
    const double travel = std::max(1.0, bar.width() - bar.height());
    dragged_ = std::clamp(dragStartPosition_ + (event->position().x() - drag_.pressPosition().x()) / travel, 0.0, 1.0);
    update();
}

void Switch::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_.isPressed())
        return;
    const bool dragged = drag_.isDragging();
    drag_.release(event->position());
    if (!dragged) {
        // A click toggles only if it is released inside the widget.
        if (rect().contains(event->position().toPoint()))
            userSet(!on_);
        return;
    }
    // The thumb goes on from where the drag left it to the nearer end.
    const double from = *dragged_;
    dragged_.reset();
    View::performWithoutAnimation([&] { position_->setConstant(from); });
    userSet(from >= 0.5);
}

void Switch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        userSet(!on_);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Switch::changeEvent(QEvent* event)
{
    // A disabled switch paints at half opacity, so any change of enabled state needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
