/*
 * Paints a frosted pane: it copies the window pixels already drawn behind it, blurs them and lays
 * them under a faint white wash. paintEvent drives it: readBehind refreshes the copy of what lies
 * behind and reports any change, and only then does blurBehind recompute the blur and queue
 * repaints for the parts it affects. setEffect animates the pane in or out through the shared
 * Animator, which drives shown_, the opacity of everything the pane paints.
 */
#include "ui_kit/VisualEffectView.h"

#include "ui_kit/Animator.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The blur shrinks the picture behind it to a twelfth and grows it again: cheap, and smooth enough
// for a frosted pane.
constexpr int blurRadius = 12;

}

VisualEffectView::VisualEffectView(std::optional<BlurEffectStyle> effect, QWidget* parent)
    : View(parent)
    , effect_(effect)
    , shown_(effect ? 1 : 0)
{
}

// Stops any animation still bound to this pane so none reaches it after it is gone.
VisualEffectView::~VisualEffectView() { Animator::shared().forget(this); }

void VisualEffectView::setEffect(std::optional<BlurEffectStyle> effect)
{
    // The effect animates as a number from 0 (none) to 1 (shown), so a change fades the pane in or
    // out.
    const Animator::Values before { effect_ ? 1.0 : 0.0 };
    effect_ = effect;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = 1;
    binding.view = this;
    binding.model = [this] { return Animator::Values { effect_ ? 1.0 : 0.0 }; };
    binding.setModel = [this](const Animator::Values& v) {
        // Any value past halfway maps back to the light style, whatever style was set.
        effect_ = v[0] > 0.5 ? std::optional(BlurEffectStyle::light) : std::nullopt;
    };
    binding.present = [this](const Animator::Values& v) {
        shown_ = std::clamp(v[0], 0.0, 1.0);
        update();
    };
    Animator::shared().propertyChanged(binding, before);
}

// Draws nothing while the pane is fully faded out.
void VisualEffectView::paintEvent(QPaintEvent* event)
{
    if (shown_ <= 0)
        return;
    QPainter painter(this);
    // Worked out again only when what lies behind changed: a repaint made by something in front of
    // the pane (a rain of confetti, a button fading in) finds the same picture behind it.
    if (readBehind(painter, event->region()))
        blurBehind(event->region());
    painter.setOpacity(shown_);
    if (!backdrop_.isNull())
        painter.drawImage(QPointF(visible_.topLeft()), backdrop_);
    painter.fillRect(rect(), QColor(255, 255, 255, 60));
}

// Can read the pixels behind only while painting straight into an image-backed window store
// through at most a scale; a grab or a rotated paint returns false and keeps the last backdrop. A
// new position, size or pixel format starts the copy over, filled white, and counts as a change.
// Only the repainted rows are compared and copied, with memcmp.
bool VisualEffectView::readBehind(QPainter& painter, const QRegion& region)
{
    QBackingStore* store = backingStore();
    const QPaintEngine* engine = painter.paintEngine();
    if (!store || !engine || engine->paintDevice() != store->paintDevice()
        || store->paintDevice()->devType() != QInternal::Image)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale)
        return false;
    const auto& picture = *static_cast<const QImage*>(store->paintDevice());
    const QRect visible = visibleRegion().boundingRect();
    const QRect pixels = toDevice.mapRect(QRectF(visible)).toAlignedRect() & picture.rect();
    const QPoint windowOffset = mapTo(window(), QPoint(0, 0));
    bool changed = false;
    if (visible != visible_ || windowOffset != windowOffset_ || behind_.size() != pixels.size()
        || behind_.format() != picture.format()) {
        visible_ = visible;
        windowOffset_ = windowOffset;
        behind_ = QImage(pixels.size(), picture.format());
        behind_.setDevicePixelRatio(toDevice.m11());
        behind_.fill(Qt::white);
        blurred_ = QImage();
        backdrop_ = QImage();
        changed = true;
    }
    if (behind_.isNull())
        return false;
    const int bytesPerPixel = picture.depth() / 8;
    for (const QRect& rect : region& visible) {
        const QRect source = toDevice.mapRect(QRectF(rect)).toAlignedRect() & pixels;
        const auto bytes = static_cast<std::size_t>(source.width() * bytesPerPixel);
        for (int y = source.top(); y <= source.bottom(); ++y) {
            const uchar* from = picture.constScanLine(y) + source.left() * bytesPerPixel;
            uchar* to = behind_.scanLine(y - pixels.top()) + (source.left() - pixels.left()) * bytesPerPixel;
            if (std::memcmp(from, to, bytes) != 0) {
                std::memcpy(to, from, bytes);
                changed = true;
            }
        }
    }
    return changed;
}

// backdropChanged is emitted before the blur is compared, so it fires even when no cell turns out
// to differ.
void VisualEffectView::blurBehind(const QRegion& painted)
{
    emit backdropChanged();
    // Shrinks the copy to one cell per 12 points, at least one each way, so a 240×120 pane blurs
    // through 20×10 cells.
    const QSize cells(std::max(1, visible_.width() / blurRadius), std::max(1, visible_.height() / blurRadius));
    const QImage blurred = behind_.scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRect changedCells;
    if (blurred_.size() != blurred.size() || blurred_.format() != blurred.format()) {
        changedCells = blurred.rect();
    } else {
        const int bytesPerPixel = blurred.depth() / 8;
        for (int y = 0; y < cells.height(); ++y) {
            const uchar* now = blurred.constScanLine(y);
            const uchar* before = blurred_.constScanLine(y);
            for (int x = 0; x < cells.width(); ++x) {
                if (std::memcmp(now + x * bytesPerPixel, before + x * bytesPerPixel, bytesPerPixel) != 0)
                    changedCells |= QRect(x, y, 1, 1);
            }
        }
    }
    // Unchanged cells keep the old backdrop and queue no repaint.
    if (changedCells.isEmpty())
        return;
    blurred_ = blurred;
    backdrop_ = blurred.scaled(behind_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    backdrop_.setDevicePixelRatio(behind_.devicePixelRatio());
    // Growing the blur blends each cell into its neighbours: they change too. What this paint does
    // not cover is repainted next.
    const double cellWidth = double(visible_.width()) / cells.width();
    const double cellHeight = double(visible_.height()) / cells.height();
    // The changed cells grown by one cell on every side, back in widget coordinates: with 12-point
    // cells, a change in cell 5 alone repaints x from 48 to 84.
    const QRect area = QRectF(visible_.left() + (changedCells.left() - 1) * cellWidth,
                           visible_.top() + (changedCells.top() - 1) * cellHeight,
                           (changedCells.width() + 2) * cellWidth, (changedCells.height() + 2) * cellHeight)
                           .toAlignedRect()
        & visible_;
    // Queued rather than called now, since the pane is still inside its own paint.
    const QRegion rest = QRegion(area) - painted;
    if (!rest.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, rest] { update(rest); }, Qt::QueuedConnection);
}
