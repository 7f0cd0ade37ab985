/*
 * Draws and scrolls the bar graph: reload pulls values from the data source into targets,
 * startAnimation and stepAnimation ease the drawn heights toward them, and paintEvent lays out
 * lines, bars and labels from pointX, plotArea and pointsInSight. Scrolling by drag, wheel or keys
 * goes through setContentOffset, which clamps the offset and records whether the graph is pinned
 * to its end. One scheduler frame callback drives both the bar animation and the glide after a
 * fling, and frame removes it once neither runs. Point labels are fetched lazily and cached per
 * point until the next reload.
 */
#include "controls/BarGraphView.h"

#include "ui_kit/SidewaysWheel.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Space between a reference label and its line, and around the label column.
constexpr double labelGap = 2;
// Padding on each side of the widest reference label, inside the label column.
constexpr double labelColumnPadding = 4;
// Space between the baseline and the point labels.
constexpr double pointLabelGap = 6;
// A press becomes a drag once it has moved this far.
constexpr double dragThreshold = 4;
// A fling glides on, slowing down by this factor per second, until it is slower than the minimum.
constexpr double glideDecayPerSecond = 0.02;
// Pixels per second below which a glide stops.
constexpr double minimumGlideSpeed = 20;

// Puts coordinates on the pixel grid of the device being painted (whatever its scale factor and
// wherever the graph sits in the window), so that edges fall between pixels and stay sharp.
class PixelGrid {
public:
    explicit PixelGrid(const QPainter& painter)
        : transform_(painter.deviceTransform())
    {
    }
    [[nodiscard]] double x(double value) const
    {
        // Maps to device pixels, rounds, and maps back: at scale 2 with no shift, 10.3 becomes
        // 20.6, rounds to 21, and returns as 10.5.
        return (std::round(value * transform_.m11() + transform_.dx()) - transform_.dx()) / transform_.m11();
    }
    [[nodiscard]] double y(double value) const
    {
        return (std::round(value * transform_.m22() + transform_.dy()) - transform_.dy()) / transform_.m22();
    }
    // A thickness of whole device pixels, at least one.
    [[nodiscard]] double height(double value) const
    {
        // At scale 1 a thickness of 0.2 rounds to 0 and is raised to 1, so a thin line never
        // disappears.
        return std::max(1.0, std::round(value * transform_.m22())) / transform_.m22();
    }

private:
    QTransform transform_;
};

// A value of NaN or infinity from the data source is drawn as 0, so it cannot poison the height,
// fraction or comparison maths.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

}

BarGraphView::BarGraphView(QWidget* parent)
    : View(parent)
{
    // Strong focus lets the graph take tab and click focus for its arrow, page, Home and End keys.
    setFocusPolicy(Qt::StrongFocus);
    // The graph fills no background of its own, so what lies behind it must still be painted.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

BarGraphView::~BarGraphView()
{
    // The frame callback captures this, so it has to be removed before the object goes away.
    if (frameCallback_)
        Scheduler::main().removeFrameCallback(*frameCallback_);
}

void BarGraphView::setBarPlot(const BarPlot& plot)
{
    barPlot_ = plot;
    update();
}

void BarGraphView::setReferenceLines(const ReferenceLines& lines)
{
    referenceLines_ = lines;
    update();
}

void BarGraphView::setDataPointSpacing(double spacing)
{
    // A spacing of at least 1 keeps the divisions in pointsInSight finite.
    dataPointSpacing_ = std::max(1.0, spacing);
    // Content width depends on spacing, so the offset is re-clamped, and a graph pinned to its end
    // follows the new end.
    setContentOffset(pinnedToEnd_ ? maximumContentOffset() : offset_);
    update();
}

void BarGraphView::setLeftmostPointPadding(double padding)
{
    leftmostPointPadding_ = padding;
    setContentOffset(pinnedToEnd_ ? maximumContentOffset() : offset_);
    update();
}

void BarGraphView::setRightmostPointPadding(double padding)
{
    rightmostPointPadding_ = padding;
    setContentOffset(pinnedToEnd_ ? maximumContentOffset() : offset_);
    update();
}

void BarGraphView::setRangeMin(double value)
{
    rangeMin_ = value;
    update();
}

void BarGraphView::setRangeMax(double value)
{
    rangeMax_ = value;
    update();
}

void BarGraphView::reload()
{
    // A negative count from the data source is treated as no points.
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfPoints(*this)) : 0;
    std::vector<double> values(std::size_t(count), 0.0);
    for (int point = 0; point < count; ++point)
        values[std::size_t(point)] = finiteOrZero(dataSource_->value(*this, barPlot_.identifier, point));

    // Bars already drawn move on from where they stand; new ones rise from the baseline.
    std::vector<double> from(std::size_t(count), rangeMin_);
    // Only points that existed before the reload can start from their drawn height; the rest start
    // at rangeMin.
    for (int point = 0; point < std::min(count, pointCount()); ++point)
        from[std::size_t(point)] = presentedValue(point);

    targets_ = std::move(values);
    labels_.assign(std::size_t(count), std::nullopt);
    // targets_ must already hold the new values here, since maximumContentOffset reads the new
    // point count.
    offset_ = std::clamp(pinnedToEnd_ ? maximumContentOffset() : offset_, 0.0, maximumContentOffset());

    const bool shown = isVisible();
    // The grow-from-baseline animation runs once, and only for a visible graph with points; a
    // hidden graph gets it from showEvent instead.
    if (shown && animatesOnStartup_ && !startedUp_ && count > 0) {
        startedUp_ = true;
        startAnimation(std::vector<double>(std::size_t(count), rangeMin_));
    } else if (shown && animatesOnReload_ && from != targets_) {
        startAnimation(std::move(from));
    } else {
        stopAnimation();
    }
    update();
}

double BarGraphView::value(int point) const
{
    return point >= 0 && point < pointCount() ? targets_[std::size_t(point)] : 0;
}

double BarGraphView::presentedValue(int point) const
{
    if (point < 0 || point >= pointCount())
        return 0;
    const double target = targets_[std::size_t(point)];
    // from_ can be shorter than targets_, and points beyond it are drawn at their target.
    if (!animation_ || std::size_t(point) >= from_.size())
        return target;
    const double start = from_[std::size_t(point)];
    // Interpolates with the eased progress: from 0.2 to 0.8 at progress 0.5 gives 0.5.
    return start + (target - start) * animation_->progress;
}

// With padding 50, spacing 40 and offset 100, point 3 is centred at 50 + 120 - 100 = 70.
double BarGraphView::pointX(int point) const { return leftmostPointPadding_ + point * dataPointSpacing_ - offset_; }

QRectF BarGraphView::plotArea() const
{
    const double top = std::ceil(QFontMetricsF(referenceLines_.labelFont).height()) + labelGap * 2;
    const double bottom
        = height() - std::ceil(QFontMetricsF(referenceLines_.pointLabelFont).height()) - pointLabelGap * 2;
    // The bottom is never above the top, so a very short graph gets a zero-height plot rather than
    // a negative one.
    return QRectF(QPointF(0, top), QPointF(width(), std::max(top, bottom)));
}

QRectF BarGraphView::barRect(int point) const
{
    // An empty or inverted range would divide by zero or below, so no bar is drawn.
    if (point < 0 || point >= pointCount() || rangeMax_ <= rangeMin_)
        return {};
    const QRectF plot = plotArea();
    // The value becomes a fraction of the range, clamped so out-of-range values sit at the
    // baseline or the top: 0.5 in 0 to 1 on a 200-high plot gives a 100-high bar.
    const double fraction = std::clamp((presentedValue(point) - rangeMin_) / (rangeMax_ - rangeMin_), 0.0, 1.0);
    const double barHeight = fraction * plot.height();
    if (barHeight <= 0)
        return {};
    const double x = pointX(point);
    return QRectF(QPointF(x - barPlot_.barWidth / 2, plot.bottom() - barHeight),
        QPointF(x + barPlot_.barWidth / 2, plot.bottom()));
}

double BarGraphView::contentWidth() const
{
    if (targets_.empty())
        return 0;
    // At least half a spacing after the last point, so that its label is read whole.
    return leftmostPointPadding_ + (pointCount() - 1) * dataPointSpacing_
        + std::max(rightmostPointPadding_, dataPointSpacing_ / 2);
}

double BarGraphView::maximumContentOffset() const { return std::max(0.0, contentWidth() - width()); }

void BarGraphView::setContentOffset(double offset)
{
    const double maximum = maximumContentOffset();
    const double clamped = std::clamp(finiteOrZero(offset), 0.0, maximum);
    // Within half a pixel of the end counts as pinned; content narrower than the graph has maximum
    // 0 and is always pinned.
    pinnedToEnd_ = clamped >= maximum - 0.5;
    // The pinned flag is refreshed even when the offset does not move.
    if (clamped == offset_)
        return;
    offset_ = clamped;
    update();
}

void BarGraphView::scrollToLastPoint()
{
    // A running glide would otherwise move the graph away from the end on its next frame.
    stopCoasting();
    setContentOffset(maximumContentOffset());
    pinnedToEnd_ = true;
}

std::optional<std::pair<int, int>> BarGraphView::pointsInSight() const
{
    if (targets_.empty())
        return std::nullopt;
    // Widening by half the larger of bar width and spacing also counts points whose bar or label
    // edge reaches into view.
    const double half = std::max(barPlot_.barWidth, dataPointSpacing_) / 2;
    const double left = labelColumnWidth();
    // With column 30, padding 50, offset 100, spacing 40 and half 20: ceil((30 - 20 - 50 + 100) /
    // 40) = 2.
    const int first = int(std::ceil((left - half - leftmostPointPadding_ + offset_) / dataPointSpacing_));
    const int last = int(std::floor((width() + half - leftmostPointPadding_ + offset_) / dataPointSpacing_));
    const int from = std::max(0, first);
    const int to = std::min(pointCount() - 1, last);
    if (from > to)
        return std::nullopt;
    return std::pair(from, to);
}

QString BarGraphView::referenceLabel(double value) const
{
    const QLocale locale;
    if (referenceLines_.numberStyle == ReferenceLines::NumberStyle::percent)
        return locale.toString(std::round(value * 100), 'f', 0) + locale.percent();
    // Plain values keep at most four significant digits.
    return locale.toString(value, 'g', 4);
}

double BarGraphView::labelColumnWidth() const
{
    const QFontMetricsF metrics(referenceLines_.labelFont);
    double widest = 0;
    for (double position : referenceLines_.relativePositions)
        widest = std::max(
            widest, metrics.horizontalAdvance(referenceLabel(rangeMin_ + position * (rangeMax_ - rangeMin_))));
    // No column is reserved when no line has a label of any width.
    return widest > 0 ? std::ceil(widest) + labelColumnPadding * 2 : 0;
}

const QString& BarGraphView::pointLabel(int point)
{
    // The caller must pass a point in range; the result stays cached until reload clears labels_.
    std::optional<QString>& label = labels_[std::size_t(point)];
    if (!label)
        label = dataSource_ ? dataSource_->label(*this, point) : QString();
    return *label;
}

void BarGraphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const PixelGrid grid(painter);
    const QRectF plot = plotArea();
    const double column = labelColumnWidth();
    const double range = rangeMax_ - rangeMin_;

    // Reference lines, filled as rectangles of whole device pixels.
    const double thickness = grid.height(referenceLines_.lineThickness);
    // Line tops are kept even when no line is filled, because the value labels are placed from
    // them.
    std::vector<double> lineTops;
    for (double position : referenceLines_.relativePositions) {
        // Positions outside 0 to 1 are drawn at the baseline or the top.
        const double y = plot.bottom() - std::clamp(position, 0.0, 1.0) * plot.height();
        const double top = grid.y(y - thickness / 2);
        lineTops.push_back(top);
        if (referenceLines_.lineThickness > 0)
            painter.fillRect(QRectF(0, top, width(), thickness), referenceLines_.lineColor);
    }

    if (const auto sight = pointsInSight(); sight && range > 0) {
        painter.save();
        // Bars and point labels are clipped away from the label column, so they scroll under it
        // unseen.
        painter.setClipRect(QRectF(column, 0, width() - column, height()));
        painter.setPen(
            barPlot_.barLineWidth > 0 ? QPen(barPlot_.barLineColor, barPlot_.barLineWidth) : QPen(Qt::NoPen));
        painter.setBrush(barPlot_.barColor);
        for (int point = sight->first; point <= sight->second; ++point) {
            const QRectF bar = barRect(point);
            if (bar.isEmpty())
                continue;
            // Snapping every edge to the pixel grid keeps bar sides sharp; a bar thinner than a
            // pixel can snap to nothing and is skipped.
            const QRectF shown(
                QPointF(grid.x(bar.left()), grid.y(bar.top())), QPointF(grid.x(bar.right()), grid.y(bar.bottom())));
            if (shown.isEmpty())
                continue;
            // Half the shorter side gives fully round ends.
            const double radius = barPlot_.roundsBarCorners ? std::min(shown.width(), shown.height()) / 2 : 0;
            if (radius > 0)
                painter.drawRoundedRect(shown, radius, radius);
            else
                painter.drawRect(shown);
        }

        painter.setFont(referenceLines_.pointLabelFont);
        painter.setPen(referenceLines_.pointLabelColor);
        const QFontMetricsF metrics(referenceLines_.pointLabelFont);
        const double labelTop = plot.bottom() + pointLabelGap;
        for (int point = sight->first; point <= sight->second; ++point) {
            // Labels are shortened to fit within one spacing, minus two pixels of air between
            // neighbours.
            const QString text = metrics.elidedText(pointLabel(point), Qt::ElideRight, dataPointSpacing_ - 2);
            const double textWidth = metrics.horizontalAdvance(text);
            const double left = pointX(point) - textWidth / 2;
            // A label is shown whole or not at all: a cut one reads as another word.
            if (left < column || left + textWidth > width())
                continue;
            painter.drawText(QRectF(left, labelTop, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // The clip is lifted here so the value labels can be drawn inside the column.
        painter.restore();
    }

    // The values of the lines, each sitting on its line at the left edge.
    painter.setFont(referenceLines_.labelFont);
    painter.setPen(referenceLines_.labelColor);
    const double labelHeight = QFontMetricsF(referenceLines_.labelFont).height();
    for (std::size_t i = 0; i < lineTops.size(); ++i) {
        const double position = referenceLines_.relativePositions[qsizetype(i)];
        const QRectF area(labelColumnPadding, lineTops[i] - labelGap - labelHeight, column, labelHeight);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, referenceLabel(rangeMin_ + position * range));
    }

    // The focus ring is drawn only after tab or backtab focus, per focusInEvent.
    if (keyboardFocus_) {
        QColor ring = referenceLines_.labelColor;
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void BarGraphView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // A pinned graph keeps its last point in sight through a resize; otherwise the offset is only
    // clamped to the new width.
    offset_ = std::clamp(pinnedToEnd_ ? maximumContentOffset() : offset_, 0.0, maximumContentOffset());
}

void BarGraphView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // Catches a graph that was reloaded while hidden, so its bars still grow once it appears.
    if (animatesOnStartup_ && !startedUp_ && !targets_.empty()) {
        startedUp_ = true;
        startAnimation(std::vector<double>(targets_.size(), rangeMin_));
    }
}

void BarGraphView::startAnimation(std::vector<double> from)
{
    // A duration of zero or less sets the bars at their targets at once.
    if (barPlot_.animationDuration <= 0) {
        stopAnimation();
        return;
    }
    from_ = std::move(from);
    animation_ = Animation { Scheduler::main().now(), barPlot_.animationDuration, barPlot_.animationCurve, 0 };
    ensureFrameCallback();
    update();
}

void BarGraphView::stopAnimation()
{
    animation_.reset();
    from_.clear();
}

void BarGraphView::stepAnimation(double now)
{
    const double fraction = (now - animation_->start) / animation_->duration;
    // At the end the animation is dropped, so presentedValue returns the exact targets.
    if (fraction >= 1) {
        stopAnimation();
    } else {
        // Times before the start count as 0, so the curve never sees a negative fraction.
        animation_->progress = animation_->curve.progress(std::max(0.0, fraction));
    }
    update();
}

void BarGraphView::stopCoasting() { coasting_ = false; }

void BarGraphView::stepCoasting(double now)
{
    // Seconds since the previous step, so the glide runs at the same speed whatever the frame
    // rate.
    const double elapsed = now - coastTime_;
    coastTime_ = now;
    const double before = offset_;
    // The velocity is the pointer's speed, so content moving right means a smaller offset.
    setContentOffset(offset_ - coastVelocity_ * elapsed);
    // Decays as 0.02 to the power of the elapsed seconds: a 16 ms frame keeps about 94 percent of
    // the speed.
    coastVelocity_ *= std::pow(glideDecayPerSecond, elapsed);
    // The glide also ends when the offset stops moving at either end; the elapsed check keeps a
    // zero-length first step from ending it.
    if (std::abs(coastVelocity_) < minimumGlideSpeed || (elapsed > 0 && offset_ == before))
        stopCoasting();
}

void BarGraphView::ensureFrameCallback()
{
    // Animation and glide share one callback, so it is added only once.
    if (!frameCallback_)
        frameCallback_ = Scheduler::main().addFrameCallback([this](double now) { frame(now); });
}

void BarGraphView::frame(double now)
{
    if (animation_)
        stepAnimation(now);
    if (coasting_)
        stepCoasting(now);
    // The callback is removed as soon as neither animation nor glide is running, so an idle graph
    // gets no frames.
    if (!animation_ && !coasting_ && frameCallback_) {
        Scheduler::main().removeFrameCallback(*frameCallback_);
        frameCallback_.reset();
    }
}

void BarGraphView::wheelEvent(QWheelEvent* event)
{
    const double step = sidewaysWheelScroll(*event);
    // An unused wheel event passes on to the parent, as when there is no horizontal step or the
    // content fits.
    if (step == 0 || maximumContentOffset() <= 0) {
        event->ignore();
        return;
    }
    stopCoasting();
    setContentOffset(offset_ + step);
    event->accept();
}

void BarGraphView::mousePressEvent(QMouseEvent* event)
{
    // Presses are not taken when there is nothing to scroll, and a press without a drag never
    // moves the offset.
    if (event->button() != Qt::LeftButton || maximumContentOffset() <= 0) {
        event->ignore();
        return;
    }
    stopCoasting();
    pressPosition_ = event->position();
    pressOffset_ = offset_;
    dragging_ = false;
    dragSamples_.clear();
    event->accept();
}

void BarGraphView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPosition_) {
        event->ignore();
        return;
    }
    const double dx = event->position().x() - pressPosition_->x();
    // Small movements under the threshold are taken as a click, not a drag.
    if (!dragging_ && std::abs(dx) > dragThreshold)
        dragging_ = true;
    if (dragging_) {
        // Measured from the press offset, so the content stays under the pointer.
        setContentOffset(pressOffset_ - dx);
        dragSamples_.emplace_back(Scheduler::main().now(), event->position().x());
        // Only the last six samples are kept, so the fling speed reflects the end of the drag.
        if (dragSamples_.size() > 6)
            dragSamples_.erase(dragSamples_.begin());
    }
    event->accept();
}

void BarGraphView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressPosition_) {
        event->ignore();
        return;
    }
    pressPosition_.reset();
    if (dragging_ && dragSamples_.size() >= 2) {
        const auto& [firstTime, firstX] = dragSamples_.front();
        const auto& [lastTime, lastX] = dragSamples_.back();
        const double elapsed = lastTime - firstTime;
        // A fling needs the last movement within 0.1 s of release; a pause before letting go
        // leaves the graph still.
        if (elapsed > 0 && Scheduler::main().now() - lastTime < 0.1) {
            // For example, 40 px over 0.05 s is 800 px/s.
            coastVelocity_ = (lastX - firstX) / elapsed;
            coastTime_ = Scheduler::main().now();
            coasting_ = std::abs(coastVelocity_) >= minimumGlideSpeed;
            if (coasting_)
                ensureFrameCallback();
        }
    }
    dragging_ = false;
    event->accept();
}

void BarGraphView::keyPressEvent(QKeyEvent* event)
{
    // A page is the width beside the label column, but never less than one point.
    const double page = std::max(dataPointSpacing_, width() - labelColumnWidth());
    switch (event->key()) {
    case Qt::Key_Left:
        setContentOffset(offset_ - dataPointSpacing_);
        break;
    case Qt::Key_Right:
        setContentOffset(offset_ + dataPointSpacing_);
        break;
    case Qt::Key_PageUp:
        setContentOffset(offset_ - page);
        break;
    case Qt::Key_PageDown:
        setContentOffset(offset_ + page);
        break;
    case Qt::Key_Home:
        setContentOffset(0);
        break;
    case Qt::Key_End:
        scrollToLastPoint();
        break;
    default:
        // Other keys go to the base class and are not accepted here.
        View::keyPressEvent(event);
        return;
    }
    stopCoasting();
    event->accept();
}

void BarGraphView::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // Clicks give focus without the ring; only keyboard focus shows it.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void BarGraphView::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    keyboardFocus_ = false;
    update();
}
