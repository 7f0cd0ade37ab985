/*
 * Shows one column of rows on a turning wheel. A ScrollOffset holds the vertical position; an
 * offset of row × rowHeight puts that row in the centred band, and each change of the presented
 * value lays the rows out again. Drags, clicks, wheel notches and keys all go through turnTo,
 * which springs the offset to a row. When a motion settles, the selection is read back from the
 * offset and, for user motions only, reported to the delegate.
 */
#include "ui_kit/PickerView.h"

#include "ui_kit/FocusRing.h"
#include "ui_kit/ScrollOffset.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The selected row's band: it draws the selection lines while their subviews are shown, and the
// focus ring while the picker has keyboard focus.
class PickerView::Band final : public QWidget {
public:
    explicit Band(PickerView* picker)
        : QWidget(picker)
        , picker_(picker)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor line(160, 160, 170, 150);
        // The line widgets have no height; only whether they are hidden decides whether the band
        // draws its lines.
        if (!picker_->topLine_->isHidden())
            painter.fillRect(QRectF(0, 0, width(), 1), line);
        if (!picker_->bottomLine_->isHidden())
            painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
        if (picker_->hasFocus())
            FocusRing::paint(painter, QRectF(rect()), 8);
    }

private:
    PickerView* picker_;
};

PickerView::PickerView(QWidget* parent)
    : View(parent)
    , offset_(new ScrollOffset(this, [this](QPointF) { layoutRows(); }))
    , wheel_(new View(this))
    , band_(new Band(this))
    , topLine_(new QWidget(this))
    , bottomLine_(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    topLine_->setObjectName(QStringLiteral("velkPickerSelectionLine"));
    bottomLine_->setObjectName(QStringLiteral("velkPickerSelectionLine"));
    for (QWidget* part : { static_cast<QWidget*>(wheel_), static_cast<QWidget*>(band_), topLine_, bottomLine_ })
        part->show();
    connect(offset_, &ScrollOffset::settled, this, &PickerView::settled);
}

PickerView::~PickerView() = default;

void PickerView::setRowHeight(double height)
{
    // At least 1, so the divisions by the row height in rowAt and layoutRows stay finite. The jump
    // keeps the selected row in the band, and the null event redoes the geometry without calling
    // the base handler.
    rowHeight_ = std::max(1.0, height);
    offset_->jump(QPointF(0, selected_ * rowHeight_));
    resizeEvent(nullptr);
}

double PickerView::maximumOffset() const { return std::max(0, rows_ - 1) * rowHeight_; }

int PickerView::rowAt(double offset) const
{
    if (rows_ <= 0)
        return 0;
    // Rounds to the nearest row and clamps: an offset of 130 with rows of 40 is 3.25, so row 3; a
    // negative offset gives row 0.
    return std::clamp(int(std::lround(offset / rowHeight_)), 0, rows_ - 1);
}

void PickerView::reloadAllComponents()
{
    static_cast<void>(dataSource_ ? dataSource_->numberOfComponents(*this) : 1);
    rows_ = dataSource_ && delegate_ ? std::max(0, dataSource_->numberOfRows(*this)) : 0;
    // Every shown view goes back to the pool, since the delegate may now give different rows.
    for (auto& [row, view] : shown_) {
        view->hide();
        reusable_.push_back(view);
    }
    shown_.clear();
    // Keeps the selection within the new count: row 12 becomes row 4 when 5 rows remain.
    selected_ = rowAt(selected_ * rowHeight_);
    offset_->jump(QPointF(0, selected_ * rowHeight_));
    layoutRows();
}

void PickerView::selectRow(int row, bool animated)
{
    if (rows_ <= 0)
        return;
    userMotion_ = false;
    selected_ = std::clamp(row, 0, rows_ - 1);
    if (animated)
        offset_->springTo(QPointF(0, selected_ * rowHeight_));
    else
        offset_->jump(QPointF(0, selected_ * rowHeight_));
}

QWidget* PickerView::viewForRow(int row) const
{
    const auto found = shown_.find(row);
    return found == shown_.end() ? nullptr : found->second;
}

bool PickerView::showsSelectionIndicator() const { return !topLine_->isHidden() || !bottomLine_->isHidden(); }

void PickerView::setShowsSelectionIndicator(bool shows)
{
    topLine_->setVisible(shows);
    bottomLine_->setVisible(shows);
    band_->update();
}

void PickerView::resizeEvent(QResizeEvent* event)
{
    if (event)
        View::resizeEvent(event);
    const double bandTop = (height() - rowHeight_) / 2;
    wheel_->setGeometry(rect());
    band_->setGeometry(QRectF(0, bandTop, width(), rowHeight_).toRect());
    topLine_->setGeometry(QRectF(0, bandTop, width(), 0).toRect());
    bottomLine_->setGeometry(QRectF(0, bandTop + rowHeight_, width(), 0).toRect());
    // The band stays above the rows so its lines and ring are not covered.
    band_->raise();
    layoutRows();
}

void PickerView::layoutRows()
{
    if (!delegate_ || rows_ <= 0)
        return;
    const double offset = offset_->presentationValue().y();
    const double bandTop = (height() - rowHeight_) / 2;
    // These are the rows that touch the view: an offset of 120, a band top of 80, rows of 40 and a
    // height of 200 give rows 1 to 6, with row 3 in the band.
    const int first = std::max(0, int(std::floor((offset - bandTop) / rowHeight_)));
    const int last = std::min(rows_ - 1, int(std::ceil((offset + height() - bandTop) / rowHeight_)));
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->first < first || it->first > last) {
            it->second->hide();
            reusable_.push_back(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    const double half = std::max(1.0, height() / 2.0);
    for (int row = first; row <= last; ++row) {
        QWidget*& view = shown_[row];
        if (!view) {
            QWidget* reusing = nullptr;
            if (!reusable_.empty()) {
                reusing = reusable_.back();
                reusable_.pop_back();
            }
            view = delegate_->viewForRow(*this, row, reusing);
            // A pooled view the delegate did not use is deleted once control returns to the event
            // loop.
            if (reusing && reusing != view)
                reusing->deleteLater();
            if (!view)
                view = new QWidget;
            View::addSubview(wheel_, view);
            // The picker takes the clicks and drags; its rows only show.
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        const double top = bandTop + row * rowHeight_ - offset;
        view->setGeometry(QRectF(0, top, width(), rowHeight_).toRect());
        // Rows fade towards the picker's edges, as on a turning wheel, and are gone by the time the
        // edge cuts through their middle: a half-cut number reads as a fault, not as a wheel.
        const double distance = std::min(1.0, std::abs(top - bandTop) / half);
        // Set without animation, even inside an animation block. With a half-height of 100, a row
        // 80 points from the band shows at alpha 0.2.
        View::performWithoutAnimation([&] { View::setAlpha(view, 1 - distance); });
        view->show();
    }
}

void PickerView::turnTo(int row, QPointF velocity)
{
    if (rows_ <= 0)
        return;
    row = std::clamp(row, 0, rows_ - 1);
    userMotion_ = true;
    // The third argument grows with the distance: 0.3 at the row, 0.5 five rows away, and 1.0 from
    // 17.5 rows on.
    const double rowsAway = std::abs(row * rowHeight_ - offset_->presentationValue().y()) / rowHeight_;
    offset_->springTo(QPointF(0, row * rowHeight_), velocity, std::clamp(0.3 + 0.04 * rowsAway, 0.3, 1.0));
}

void PickerView::settled(bool finished)
{
    // A motion taken over by another one settles nothing.
    if (!finished)
        return;
    // The selection follows where the offset came to rest, whoever moved it.
    selected_ = rowAt(offset_->value().y());
    if (!userMotion_)
        return;
    userMotion_ = false;
    if (delegate_)
        delegate_->didSelectRow(*this, selected_);
}

void PickerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press holds the turning wheel where it is.
    offset_->stop();
    drag_.press(event->position());
}

void PickerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_.isPressed())
        return;
    drag_.move(event->position());
    if (!drag_.isDragging())
        return;
    // The content follows the pointer: a pointer moved 15 points down lowers the offset by 15,
    // kept within the rows.
    const double y = offset_->presentationValue().y() - drag_.takeDelta().y();
    offset_->jump(QPointF(0, std::clamp(y, 0.0, maximumOffset())));
}

void PickerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_.isPressed())
        return;
    const bool dragged = drag_.isDragging();
    const QPointF velocity(0, -drag_.release(event->position()).y());
    const double offset = offset_->presentationValue().y();
    if (dragged) {
        // The wheel turns to the row nearest to where the throw would come to rest.
        turnTo(rowAt(ScrollOffset::restingPoint(QPointF(0, offset), velocity).y()), velocity);
        return;
    }
    // A click on a row brings it to the middle.
    const double bandTop = (height() - rowHeight_) / 2;
    // Finds the row under the click: an offset of 120, a band top of 80 and a click at y 170 give
    // floor(210 / 40), which is row 5.
    const int row = int(std::floor((offset + event->position().y() - bandTop) / rowHeight_));
    if (row < 0 || row >= rows_)
        return;
    // A click on the selected row does nothing when that row already sits in the band, within half
    // a point.
    if (row == selected_ && std::abs(offset - selected_ * rowHeight_) < 0.5)
        return;
    turnTo(row);
}

void PickerView::wheelEvent(QWheelEvent* event)
{
    if (rows_ <= 0) {
        event->ignore();
        return;
    }
    // One row per notch; fine-grained wheels add up to notches.
    wheelRemainder_ += event->angleDelta().y();
    // 120 units make a notch, so three 40-unit steps give one. Truncation toward zero keeps the
    // remainder's sign, and turning up moves to an earlier row.
    const int notches = int(wheelRemainder_ / 120);
    wheelRemainder_ -= notches * 120;
    if (notches != 0)
        turnTo(rowAt(offset_->value().y()) - notches);
    event->accept();
}

void PickerView::keyPressEvent(QKeyEvent* event)
{
    const int heading = rowAt(offset_->value().y());
    // One page is a row fewer than fit in the view, and at least 1: 200 points of 40-point rows
    // gives 4 rows.
    const int page = std::max(1, int(height() / rowHeight_) - 1);
    switch (event->key()) {
    case Qt::Key_Up:
        turnTo(heading - 1);
        return;
    case Qt::Key_Down:
        turnTo(heading + 1);
        return;
    case Qt::Key_PageUp:
        turnTo(heading - page);
        return;
    case Qt::Key_PageDown:
        turnTo(heading + page);
        return;
    case Qt::Key_Home:
        turnTo(0);
        return;
    case Qt::Key_End:
        turnTo(rows_ - 1);
        return;
    default:
        View::keyPressEvent(event);
    }
}

void PickerView::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // Repaints the band so the focus ring appears or goes.
    band_->update();
}

void PickerView::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    band_->update();
}
