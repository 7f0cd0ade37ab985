/*
 * Scrolls a content view inside this view by keeping the offset in a ScrollOffset whose show
 * callback sends every shown step to showOffset, which places the content view at minus the
 * offset, flashes the indicators and emits didScroll. The input handlers turn presses, drags,
 * wheel turns and keys into jump (shown at once), springTo or fling, with targets clamped to
 * between (0, 0) and maximumContentOffset. With paging on, targets are whole multiples of the
 * view's size along the axis pagesSideways picks. Handlers that start a user scroll set
 * userScroll_, and a later settled(true) clears it and emits didEndScrolling.
 */
#include "ui_kit/ScrollView.h"

#include "ui_kit/ScrollOffset.h"
#include "ui_kit/SidewaysWheel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Released faster than this (points per second), a drag turns the page even when it moved less than
// half of one.
constexpr double pageTurningSpeed = 250;
// How far an arrow key scrolls.
constexpr double lineStep = 40;
constexpr double indicatorThickness = 3;
constexpr double indicatorInset = 2.5;

}

ScrollView::ScrollView(QWidget* parent)
    : View(parent)
    , contentView_(new View(this))
    , offset_(new ScrollOffset(this, [this](QPointF offset) { showOffset(offset); }))
    , verticalIndicator_(new View(this))
    , horizontalIndicator_(new View(this))
{
    contentView_->show();
    for (View* indicator : { verticalIndicator_, horizontalIndicator_ }) {
        indicator->setBackgroundColor(QColor(128, 128, 128, 170));
        indicator->layer().setCornerRadius(indicatorThickness / 2);
        // Indicators start transparent and take no clicks, so they show only when flashIndicators
        // raises them and never catch a press meant for the content.
        indicator->setAlpha(0);
        indicator->setUserInteractionEnabled(false);
        indicator->show();
    }
    // Not a stop of its own for Tab: its controls are; a click on its background gives it the keys.
    setFocusPolicy(Qt::ClickFocus);
    // Only a settle with finished = true ends a user scroll: a spring or fling taken over by the
    // next one settles with false and leaves userScroll_ set, so didEndScrolling comes once, after
    // the last of a chain.
    connect(offset_, &ScrollOffset::settled, this, [this](bool finished) {
        if (finished && userScroll_) {
            userScroll_ = false;
            emit didEndScrolling();
        }
    });
    // Every focus change in the application arrives here, but only a widget inside the content
    // view is brought into sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && contentView_->isAncestorOf(now))
            revealFocused(now);
    });
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(const QSizeF& size)
{
    contentSize_ = size;
    contentView_->resize(size.toSize());
    // A resting offset left out of range jumps back in, e.g. content shrinking from 1000 to 600
    // tall in a 400-tall view at y 500 jumps to 200; while an animation runs the offset is not
    // clamped here.
    if (!offset_->isAnimating() && clamped(contentOffset()) != contentOffset())
        offset_->jump(clamped(contentOffset()));
    else
        showOffset(contentOffset());
}

QPointF ScrollView::contentOffset() const { return offset_->presentationValue(); }

QPointF ScrollView::maximumContentOffset() const
{
    // An axis is zero when the content is no larger than the view, e.g. content 300 wide in a
    // 400-wide view gives x 0, and drags then ignore that axis.
    return QPointF(std::max(0.0, contentSize_.width() - width()), std::max(0.0, contentSize_.height() - height()));
}

QPointF ScrollView::clamped(QPointF offset) const
{
    const QPointF most = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), 0.0, most.x()), std::clamp(offset.y(), 0.0, most.y()));
}

void ScrollView::setContentOffset(QPointF offset, bool animated)
{
    // Neither path clamps the offset or sets userScroll_.
    if (animated)
        offset_->springTo(offset, {}, springDuration);
    else
        offset_->setValue(offset);
}

bool ScrollView::pagesSideways() const { return contentSize_.width() > width(); }

int ScrollView::pageCount() const
{
    if (pagesSideways())
        return std::max(1, int(std::ceil(contentSize_.width() / std::max(1, width()) - 0.01)));
    return std::max(1, int(std::ceil(contentSize_.height() / std::max(1, height()) - 0.01)));
}

QPointF ScrollView::pageOffset(int page) const
{
    // The last page may be partial: content 1000 tall in a 400-tall view has three pages, and page
    // 2 at 800 clamps to 600.
    page = std::clamp(page, 0, pageCount() - 1);
    const QPointF current = offset_->value();
    if (pagesSideways())
        return clamped(QPointF(page * width(), current.y()));
    return clamped(QPointF(current.x(), page * height()));
}

int ScrollView::currentPage() const
{
    const QPointF offset = contentOffset();
    if (pagesSideways())
        return int(std::lround(offset.x() / std::max(1, width())));
    return int(std::lround(offset.y() / std::max(1, height())));
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    setFocusPolicy(enabled ? Qt::ClickFocus : Qt::NoFocus);
    if (!enabled)
        drag_.cancel();
}

void ScrollView::showOffset(QPointF offset)
{
    // Rounded to whole pixels; a step that rounds to the same rectangle returns early, flashing
    // nothing and emitting no didScroll.
    const QRect place = QRectF(-offset, contentSize_).toRect();
    if (place == contentView_->geometry())
        return;
    contentView_->setGeometry(place);
    flashIndicators();
    emit didScroll(offset);
}

void ScrollView::flashIndicators()
{
    const QPointF offset = contentOffset();
    const QPointF most = maximumContentOffset();
    auto flash = [](View* indicator, const QRectF& frame) {
        indicator->setGeometry(frame.toRect());
        indicator->raise();
        // Shown while the content moves, then fading away.
        View::removeAllAnimations(indicator);
        View::performWithoutAnimation([&] { indicator->setAlpha(1); });
        View::animate(0.3, 0.8, AnimationOption::curveEaseOut, [&] { indicator->setAlpha(0); });
    };
    if (showsVertical_ && most.y() > 0) {
        const double track = height() - 2 * indicatorInset;
        // Length is the visible share of the track, at least 30: height 400, content 1600, offset
        // 600 gives length 395 × 400 / 1600 = 98.75 and y = 2.5 + (395 − 98.75) × 0.5 ≈ 150.6.
        const double length = std::max(30.0, track * height() / contentSize_.height());
        const double y = indicatorInset + (track - length) * std::clamp(offset.y() / most.y(), 0.0, 1.0);
        flash(verticalIndicator_, QRectF(width() - indicatorInset - indicatorThickness, y, indicatorThickness, length));
    }
    if (showsHorizontal_ && most.x() > 0) {
        const double track = width() - 2 * indicatorInset;
        const double length = std::max(30.0, track * width() / contentSize_.width());
        const double x = indicatorInset + (track - length) * std::clamp(offset.x() / most.x(), 0.0, 1.0);
        flash(horizontalIndicator_,
            QRectF(x, height() - indicatorInset - indicatorThickness, length, indicatorThickness));
    }
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    if (offset_->isAnimating())
        return;
    if (paging_ && event->oldSize().isValid() && !event->oldSize().isEmpty()) {
        // The same page stays in sight at the new size.
        const QPointF offset = offset_->value();
        // The page is found at the old size and reached at the new one: x 800 at width 400 is page
        // 2, which at width 500 is 1000; an invalid or empty old size skips this, avoiding a
        // division by zero.
        const int page = pagesSideways() ? int(std::lround(offset.x() / event->oldSize().width()))
                                         : int(std::lround(offset.y() / event->oldSize().height()));
        offset_->jump(pageOffset(page));
        return;
    }
    offset_->jump(clamped(offset_->value()));
}

void ScrollView::scrollBy(QPointF delta)
{
    userScroll_ = true;
    // Counting from the target, not the shown offset, two quick Down presses aim 80 points down
    // even while the first spring runs.
    offset_->springTo(clamped(offset_->value() + delta), {}, springDuration);
}

void ScrollView::revealFocused(QWidget* focused)
{
    // The control's rectangle in content coordinates, compared with the sight at the target
    // offset; revealing does not set userScroll_.
    const QRectF area(QPointF(focused->mapTo(contentView_, QPoint(0, 0))), QSizeF(focused->size()));
    const QRectF sight(offset_->value(), QSizeF(size()));
    if (sight.contains(area))
        return;
    if (paging_) {
        offset_->springTo(pageOffset(pagesSideways() ? int(area.center().x() / std::max(1, width()))
                                                     : int(area.center().y() / std::max(1, height()))),
            {}, springDuration);
        return;
    }
    QPointF target = sight.topLeft();
    const double margin = 8;
    // Moves only as far as needed plus the margin: sight 0 to 400 and a control at 420 to 450 give
    // target y 450 + 8 − 400 = 58.
    if (area.top() < sight.top())
        target.setY(area.top() - margin);
    else if (area.bottom() > sight.bottom())
        target.setY(area.bottom() + margin - height());
    if (area.left() < sight.left())
        target.setX(area.left() - margin);
    else if (area.right() > sight.right())
        target.setX(area.right() + margin - width());
    offset_->springTo(clamped(target), {}, springDuration);
}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    if (!scrollEnabled_ || event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    // A press holds coasting content where it is.
    offset_->stop();
    drag_.press(event->position());
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_.isPressed()) {
        View::mouseMoveEvent(event);
        return;
    }
    drag_.move(event->position());
    if (!drag_.isDragging())
        return;
    QPointF delta = drag_.takeDelta();
    const QPointF most = maximumContentOffset();
    // An axis without range ignores the drag on it; the content moves against the pointer and
    // stops at the ends.
    if (most.x() <= 0)
        delta.setX(0);
    if (most.y() <= 0)
        delta.setY(0);
    userScroll_ = true;
    offset_->jump(clamped(contentOffset() - delta));
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_.isPressed()) {
        View::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = drag_.isDragging();
    const QPointF start = drag_.pressPosition();
    // Negated because the offset runs against the pointer: a leftward flick gives a positive x. A
    // press that never became a drag has only stopped the content.
    QPointF velocity = -drag_.release(event->position());
    if (!dragged)
        return;
    const QPointF most = maximumContentOffset();
    if (most.x() <= 0)
        velocity.setX(0);
    if (most.y() <= 0)
        velocity.setY(0);
    userScroll_ = true;
    if (!paging_) {
        offset_->fling(velocity, QRectF(QPointF(0, 0), QSizeF(most.x(), most.y())));
        return;
    }
    // A page turns by one at most: towards a quick release, else to the nearer page.
    const bool sideways = pagesSideways();
    const double length = std::max(1, sideways ? width() : height());
    const double along = sideways ? contentOffset().x() : contentOffset().y();
    const double speed = sideways ? velocity.x() : velocity.y();
    const double moved = sideways ? start.x() - event->position().x() : start.y() - event->position().y();
    // along − moved undoes the drag, giving the page at the press, so a page turns by one at most:
    // width 400, pressed at x 400, dragged 100 left gives along 500, from 1 and nearest 1; faster
    // than 250 it goes to page 2, else back to 1.
    const int from = int(std::lround((along - moved) / length));
    int page = int(std::lround(along / length));
    if (speed > pageTurningSpeed)
        page = from + 1;
    else if (speed < -pageTurningSpeed)
        page = from - 1;
    offset_->springTo(pageOffset(page), velocity, springDuration);
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!scrollEnabled_ || maximumContentOffset().isNull()) {
        event->ignore();
        return;
    }
    const bool sidewaysOnly = maximumContentOffset().y() <= 0;
    QPointF step;
    if (sidewaysOnly)
        step = QPointF(sidewaysWheelScroll(*event), 0);
    else if (const QPoint pixels = event->pixelDelta(); !pixels.isNull())
        step = -QPointF(pixels);
    else
        step = -QPointF(event->angleDelta()) / 120.0 * wheelNotch;
    if (step.isNull()) {
        event->ignore();
        return;
    }
    if (paging_) {
        // A page per notch; finer turns add up to notches.
        wheelRemainder_ += (pagesSideways() ? step.x() : step.y()) / wheelNotch;
        // int truncates towards zero, so the remainder keeps its sign; two 30-pixel touchpad steps
        // add 0.5 + 0.5 and turn one page.
        const int notches = int(wheelRemainder_);
        wheelRemainder_ -= notches;
        if (notches != 0) {
            userScroll_ = true;
            const QPointF heading = offset_->value();
            const double length = std::max(1, pagesSideways() ? width() : height());
            // Counted from the target, a notch during a spring adds to the page being headed for.
            const int page = int(std::lround((pagesSideways() ? heading.x() : heading.y()) / length));
            offset_->springTo(pageOffset(page + notches), {}, springDuration);
        }
        event->accept();
        return;
    }
    const QPointF target = clamped(offset_->value() + step);
    // At its end it lets the wheel scroll what it lies in; a sideways turn over content that moves only
    // sideways stays with it even there, so that it never moves the page around it.
    if (target == offset_->value() && !sidewaysOnly) {
        event->ignore();
        return;
    }
    userScroll_ = true;
    offset_->jump(target);
    event->accept();
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    if (!scrollEnabled_) {
        View::keyPressEvent(event);
        return;
    }
    const bool sideways = maximumContentOffset().y() <= 0;
    // With paging, page steps count from the shown page; without it, they run sideways when there
    // is no vertical range.
    auto page = [&](int step) {
        if (paging_) {
            userScroll_ = true;
            offset_->springTo(pageOffset(currentPage() + step), {}, springDuration);
        } else {
            scrollBy(sideways ? QPointF(step * width(), 0) : QPointF(0, step * height()));
        }
    };
    switch (event->key()) {
    case Qt::Key_Down:
        // An arrow along the paging axis turns one page; any other arrow moves 40 points.
        paging_ && !pagesSideways() ? page(1) : scrollBy(QPointF(0, lineStep));
        return;
    case Qt::Key_Up:
        paging_ && !pagesSideways() ? page(-1) : scrollBy(QPointF(0, -lineStep));
        return;
    case Qt::Key_Right:
        paging_&& pagesSideways() ? page(1) : scrollBy(QPointF(lineStep, 0));
        return;
    case Qt::Key_Left:
        paging_&& pagesSideways() ? page(-1) : scrollBy(QPointF(-lineStep, 0));
        return;
    case Qt::Key_PageDown:
        page(1);
        return;
    case Qt::Key_PageUp:
        page(-1);
        return;
    case Qt::Key_Home:
        scrollBy(-offset_->value());
        return;
    case Qt::Key_End:
        scrollBy(maximumContentOffset() - offset_->value());
        return;
    default:
        View::keyPressEvent(event);
    }
}
