/*
 * A ring widget that lets clicks through, never takes focus and stays hidden until showAround
 * sizes, raises and shows it; its own painting and that of self-drawn controls share the static
 * paint.
 */
#include "ui_kit/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

FocusRing::FocusRing(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::showAround(const QRect& rect, double cornerRadius)
{
    radius_ = cornerRadius;
    setGeometry(rect);
    raise();
    show();
    update();
}

QColor FocusRing::color() { return QColor(10, 132, 255); }

void FocusRing::paint(QPainter& painter, const QRectF& rect, double cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A light halo under the blue line keeps the ring visible on dark and light themes alike.
    const double inset = width / 2 + 1;
    const QRectF outer = rect.adjusted(inset, inset, -inset, -inset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 160), width + 2));
    painter.drawRoundedRect(outer, cornerRadius, cornerRadius);
    painter.setPen(QPen(color(), width));
    painter.drawRoundedRect(outer, cornerRadius, cornerRadius);
    painter.restore();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), radius_);
}
