#include "ui_kit/VisualEffectView.h"

#include "platform/DispatchQueue.h"
#include "ui_kit/Animator.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Set while the picture behind a blur is being drawn, so that no blur draws itself into it.
bool drawingBackdrop = false;

// Draws what lies behind `view` in its window: each ancestor's own content and, at every level,
// the widgets stacked below the one that leads to `view`. Widgets in front of it (the blurred
// screen's own labels, buttons and animations) stay out of the picture.
void renderBehind(QPainter& painter, QWidget* top, QWidget* view, QPoint origin)
{
    QList<QWidget*> path;
    for (QWidget* widget = view; widget && widget != top; widget = widget->parentWidget())
        path.prepend(widget);
    QWidget* level = top;
    for (QWidget* next : path) {
        const auto at = [&](QWidget* widget) { return widget->mapTo(top, QPoint(0, 0)) - origin; };
        level->render(&painter, at(level), QRegion(),
            level == top ? QWidget::RenderFlags(QWidget::DrawWindowBackground) : QWidget::RenderFlags());
        for (QObject* child : level->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isWindow())
                continue;
            if (widget == next)
                break;
            if (widget->isVisible())
                widget->render(&painter, at(widget), QRegion(), QWidget::DrawChildren);
        }
        level = next;
    }
}

// The blur shrinks the picture behind it to a twelfth and grows it again: cheap, and smooth enough
// for a frosted pane. What lies behind is drawn at a quarter of its size to begin with, since the
// blur is worked out again after every repaint (a rain of confetti above it repaints it at every
// frame) and needs no finer picture.
constexpr int blurRadius = 12;
constexpr double coarseScale = 0.25;
}

VisualEffectView::VisualEffectView(std::optional<BlurEffectStyle> effect, QWidget* parent)
    : View(parent)
    , effect_(effect)
    , shown_(effect ? 1 : 0)
{
}

VisualEffectView::~VisualEffectView() { Animator::shared().forget(this); }

void VisualEffectView::setEffect(std::optional<BlurEffectStyle> effect)
{
    const Animator::Values before { effect_ ? 1.0 : 0.0 };
    effect_ = effect;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = 1;
    binding.view = this;
    binding.model = [this] { return Animator::Values { effect_ ? 1.0 : 0.0 }; };
    binding.setModel = [this](const Animator::Values& v) {
        effect_ = v[0] > 0.5 ? std::optional(BlurEffectStyle::light) : std::nullopt;
    };
    binding.present = [this](const Animator::Values& v) {
        shown_ = std::clamp(v[0], 0.0, 1.0);
        update();
    };
    Animator::shared().propertyChanged(binding, before);
}

void VisualEffectView::refreshBackdrop()
{
    refreshPending_ = false;
    if (!isVisible() || shown_ <= 0)
        return;
    QWidget* top = window();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    QImage picture(
        QSize(std::max(1, int(std::ceil(width() * coarseScale))), std::max(1, int(std::ceil(height() * coarseScale)))),
        QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    drawingBackdrop = true;
    {
        QPainter painter(&picture);
        // Scaled to fill the rounded-up picture exactly: a strip left white at the far edge would
        // light up the pane's last blurred column.
        painter.scale(double(picture.width()) / std::max(1, width()), double(picture.height()) / std::max(1, height()));
        renderBehind(painter, top, this, origin);
    }
    drawingBackdrop = false;
    const QImage blurred = picture.scaled(QSize(std::max(1, width() / blurRadius), std::max(1, height() / blurRadius)),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qreal scale = devicePixelRatioF();
    const QSize pixels = size() * scale;
    // Grown again only when it changed: most refreshes find the same picture behind.
    if (blurred == blurred_ && backdrop_.size() == pixels)
        return;
    blurred_ = blurred;
    backdrop_ = blurred.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    backdrop_.setDevicePixelRatio(scale);
    update();
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    if (drawingBackdrop || shown_ <= 0)
        return;
    // Whatever made this repaint may have changed what lies behind: look again after this paint.
    if (!refreshPending_) {
        refreshPending_ = true;
        QPointer<VisualEffectView> self(this);
        DispatchQueue::main([self] {
            if (self)
                self->refreshBackdrop();
        });
    }
    QPainter painter(this);
    painter.setOpacity(shown_);
    if (!backdrop_.isNull())
        painter.drawImage(rect(), backdrop_);
    painter.fillRect(rect(), QColor(255, 255, 255, 60));
}
