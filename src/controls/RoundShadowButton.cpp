/*
 * Gives a round button one soft shadow. On the button's first paint, addShadow is queued; it adds
 * a RoundShadowView sibling with the button's frame and a rounded path of its corner radius, then
 * raises the button above it. The shadow view blurs a black fill of that path and paints it at 10%
 * opacity. It keeps the blurred image until its pixel size changes.
 */
#include "controls/RoundShadowButton.h"

#include "controls/SoftShadow.h"
#include "ui_kit/View.h"

#include <QPainter>

#include <cmath>

namespace {

// A margin of twice the blur radius, 16 points, leaves room for the blur to fade out on every
// side.
constexpr int blurMargin = int(RoundShadowView::shadowRadius * 2);

}

RoundShadowView::RoundShadowView(QWidget* superview, const QRectF& frame, const QPainterPath& shadowPath)
    : QWidget(superview)
    , frame_(frame)
    , shadowPath_(shadowPath)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(frame.toAlignedRect().adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin));
}

void RoundShadowView::paintEvent(QPaintEvent*)
{
    const double ratio = devicePixelRatioF();
    // The blur is rebuilt only when the widget's size in device pixels changes.
    if (shadow_.isNull() || shadow_.size() != size() * ratio) {
        QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            // The widget starts 16 points above and left of the frame, so the path lands 16 points
            // in.
            painter.translate(frame_.topLeft() - QPointF(geometry().topLeft()) + shadowOffset);
            painter.fillPath(shadowPath_, Qt::black);
        }
        shape.setDevicePixelRatio(ratio);
        shadow_ = softShadow(shape, int(std::lround(shadowRadius * ratio)));
    }
    QPainter painter(this);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(0, 0, shadow_);
}

RoundShadowButton::RoundShadowButton(QWidget* parent)
    : Button(parent)
{
}

void RoundShadowButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    if (shadowAdded_)
        return;
    // The flag is set before the call is queued, so at most one shadow is ever added, even if the
    // parent is missing.
    shadowAdded_ = true;
    // Siblings are added once this paint has finished, not in the middle of it.
    QMetaObject::invokeMethod(this, &RoundShadowButton::addShadow, Qt::QueuedConnection);
}

void RoundShadowButton::addShadow()
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    const double radius = View::layer(this).cornerRadius();
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size()), radius, radius);
    auto* shadow = new RoundShadowView(superview, View::frame(this), path);
    shadow->show();
    shadow->raise();
    // The shadow is raised first and the button after it, which leaves the shadow directly beneath
    // the button.
    raise();
}
