/*
 * Lays out a single section of data-source items as frames in content coordinates and shows cells
 * only for frames that meet the visible area, recycling the rest through pools keyed by reuse
 * identifier. computeGeometry turns item sizes into frames and scroll-bar ranges, and
 * layoutVisible places cells for the current offset. A ScrollOffset object owns that offset and
 * calls showOffset on each change, which syncs the scroll bars and lays out again; drags, flings,
 * wheel turns and scroll-bar moves all go through it. Clicks and keys move a current item and a
 * single selected item that the delegate hears about, and the focus ring marks the current item
 * only while the keyboard is in use.
 */
#include "ui_kit/CollectionView.h"

#include "platform/Bundle.h"
#include "ui_kit/FocusRing.h"
#include "ui_kit/ScrollBarStyle.h"
#include "ui_kit/ScrollOffset.h"
#include "ui_kit/SidewaysWheel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

CollectionViewCell::CollectionViewCell(QWidget* parent)
    : View(parent)
    , contentView_(new View(this))
{
    // The content view follows the cell's geometry from resizeEvent, so it covers the whole cell.
    contentView_->show();
}

void CollectionViewCell::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    contentView_->setGeometry(rect());
}

QSizeF CollectionViewDelegate::sizeForItemAt(CollectionView& collectionView, IndexPath)
{
    // Without an override every item gets the view's uniform item size.
    return collectionView.itemSize();
}

CollectionView::CollectionView(ScrollDirection direction, QWidget* parent)
    : QAbstractScrollArea(parent)
    , direction_(direction)
    , offset_(new ScrollOffset(this, [this](QPointF offset) { showOffset(offset); }))
    , focusRing_(new FocusRing(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a vertical list shows a scroll bar; a horizontal strip moves by dragging, sideways
    // wheel turns and the arrow keys.
    setVerticalScrollBarPolicy(direction == ScrollDirection::vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    applySlimScrollBarStyle(verticalScrollBar());
    applySlimScrollBarStyle(horizontalScrollBar());
    // Neither the view nor its viewport paints a background, so whatever lies behind shows between
    // the cells.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

CollectionView::~CollectionView() = default;

QSize CollectionView::sightSize() const
{
    // Until the list is shown its viewport has not been laid out; the room it will have is known.
    return viewport()->isVisible() ? viewport()->size() : maximumViewportSize();
}

void CollectionView::setSpacing(double interItem, double line)
{
    interItemSpacing_ = interItem;
    lineSpacing_ = line;
}

void CollectionView::registerCell(const QString& identifier, CellFactory factory)
{
    factories_.insert(identifier, std::move(factory));
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier, IndexPath)
{
    // Pops the most recently pooled cell for the identifier and lets it reset through
    // prepareForReuse; only an empty pool makes the registered factory build a cell, tagged so it
    // later returns to the same pool.
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        CollectionViewCell* cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(identifier);
    if (factory == factories_.constEnd())
        installationError(QStringLiteral("no collection cell \"%1\"").arg(identifier));
    CollectionViewCell* cell = (*factory)();
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void CollectionView::computeGeometry()
{
    frames_.clear();
    const int count = dataSource_ ? dataSource_->numberOfItemsInSection(*this, 0) : 0;
    const double width = sightSize().width();
    double x = inset_.left();
    double y = inset_.top();
    double lineHeight = 0;
    double right = 0;
    for (int item = 0; item < count; ++item) {
        const QSizeF size = delegate_ ? delegate_->sizeForItemAt(*this, { 0, item }) : itemSize_;
        // A vertical list wraps: an item that would cross the right inset starts a new line below
        // the tallest item so far. With width 340, insets 10, items 100 wide and spacing 10, items
        // start at 10, 120 and 230, and the fourth wraps. The first item never wraps; a horizontal
        // strip keeps every item on one line.
        if (direction_ == ScrollDirection::vertical && item > 0 && x + size.width() > width - inset_.right()) {
            x = inset_.left();
            y += lineHeight + lineSpacing_;
            lineHeight = 0;
        }
        frames_.emplace_back(QPointF(x, y), size);
        x += size.width() + interItemSpacing_;
        lineHeight = std::max(lineHeight, size.height());
        // The far edge of the widest line, without the spacing that follows its last item.
        right = std::max(right, x - interItemSpacing_);
    }
    contentSize_ = QSizeF(right + inset_.right(), y + lineHeight + inset_.bottom());
    // Each range is the content's extent beyond the sight, never below zero; the page step is one
    // sight's length.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentSize_.width())) - sightSize().width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentSize_.height())) - sightSize().height()));
    horizontalScrollBar()->setPageStep(sightSize().width());
    verticalScrollBar()->setPageStep(sightSize().height());
}

void CollectionView::reloadData()
{
    // Every shown cell goes back to its pool, so the data source can hand them out again for the
    // new data.
    for (auto& [item, cell] : visible_) {
        cell->hide();
        reusable_[cell->reuseIdentifier_].push_back(cell);
    }
    visible_.clear();
    computeGeometry();
    // Only indices past the new count are forgotten; one still in range is kept even if it now
    // names a different item.
    if (selectedItem_ >= int(frames_.size()))
        selectedItem_ = -1;
    if (currentItem_ >= int(frames_.size()))
        currentItem_ = -1;
    layoutVisible();
}

void CollectionView::layoutVisible()
{
    if (!dataSource_)
        return;
    const QPointF offset = contentOffset();
    const QRectF sight(offset, QSizeF(sightSize()));
    // Cells that left the sight go back to the pool first, so the items coming in can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // A cell stays only while its item still exists and its frame meets the sight.
        if (it->first < int(frames_.size()) && frames_[std::size_t(it->first)].intersects(sight)) {
            ++it;
        } else {
            it->second->hide();
            reusable_[it->second->reuseIdentifier_].push_back(it->second);
            it = visible_.erase(it);
        }
    }
    for (int item = 0; item < int(frames_.size()); ++item) {
        const QRectF frame = frames_[std::size_t(item)];
        if (!frame.intersects(sight))
            continue;
        // The map's operator[] creates an empty slot for a newly visible item, which is then
        // filled from the data source.
        CollectionViewCell*& cell = visible_[item];
        if (!cell) {
            cell = dataSource_->cellForItemAt(*this, { 0, item });
            View::addSubview(viewport(), cell);
            // A reused cell may still show the selection of the item it held before, so it is
            // brought in line with selectedItem_.
            if (cell->isSelected() != (item == selectedItem_))
                cell->setSelected(item == selectedItem_);
        }
        // Frames are in content coordinates; subtracting the offset turns them into viewport
        // coordinates.
        cell->setGeometry(frame.translated(-offset).toRect());
        cell->show();
    }
    updateFocusRing();
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const
{
    std::vector<CollectionViewCell*> cells;
    for (const auto& [item, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

CollectionViewCell* CollectionView::cellForItemAt(IndexPath indexPath) const
{
    const auto found = visible_.find(indexPath.row);
    return found == visible_.end() ? nullptr : found->second;
}

QRectF CollectionView::frameForItemAt(IndexPath indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < int(frames_.size()) ? frames_[std::size_t(indexPath.row)] : QRectF();
}

// The offset as now shown, which during an animation lies between its start and its end; scrolling
// to an item and wheel turns build on value() instead.
QPointF CollectionView::contentOffset() const { return offset_->presentationValue(); }

QPointF CollectionView::maximumOffset() const
{
    return QPointF(std::max(0.0, contentSize_.width() - sightSize().width()),
        std::max(0.0, contentSize_.height() - sightSize().height()));
}

QPointF CollectionView::clamped(QPointF offset) const
{
    const QPointF most = maximumOffset();
    return QPointF(std::clamp(offset.x(), 0.0, most.x()), std::clamp(offset.y(), 0.0, most.y()));
}

void CollectionView::setContentOffset(QPointF offset, bool animated)
{
    if (!animated) {
        // Inside a screen's animation block the offset moves with that block.
        offset_->setValue(offset);
        return;
    }
    // Any motion already under way is stopped before the 0.3 s ease-in-out animation toward the
    // new offset, during which the view still takes input.
    offset_->stop();
    View::animate(0.3, 0, AnimationOption::curveEaseInOut | AnimationOption::allowUserInteraction,
        [&] { offset_->setValue(offset); });
}

void CollectionView::showOffset(QPointF offset)
{
    // Setting the bars calls scrollContentsBy; the flag keeps their rounded values from being fed
    // back into the offset.
    showingOffset_ = true;
    horizontalScrollBar()->setValue(int(std::lround(offset.x())));
    verticalScrollBar()->setValue(int(std::lround(offset.y())));
    showingOffset_ = false;
    layoutVisible();
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated)
{
    const QRectF frame = frameForItemAt(indexPath);
    if (frame.isNull() || position == ScrollPosition::none)
        return;
    // Each position sets only one axis and keeps the other's target; a frame from 400 to 500
    // centred horizontally in a 300-wide sight aims at 300, then clamped.
    QPointF target = offset_->value();
    const QSizeF bounds(sightSize());
    switch (position) {
    case ScrollPosition::left:
        target.setX(frame.left());
        break;
    case ScrollPosition::centeredHorizontally:
        target.setX(frame.center().x() - bounds.width() / 2);
        break;
    case ScrollPosition::right:
        target.setX(frame.right() - bounds.width());
        break;
    case ScrollPosition::top:
        target.setY(frame.top());
        break;
    case ScrollPosition::centeredVertically:
        target.setY(frame.center().y() - bounds.height() / 2);
        break;
    case ScrollPosition::bottom:
        target.setY(frame.bottom() - bounds.height());
        break;
    case ScrollPosition::none:
        break;
    }
    setContentOffset(clamped(target), animated);
}

void CollectionView::selectItem(IndexPath indexPath, bool animated, ScrollPosition position)
{
    if (indexPath.row < 0 || indexPath.row >= int(frames_.size()))
        return;
    // One item at most is selected: a visible old cell is cleared, and cells out of sight are
    // corrected when laid out.
    if (selectedItem_ != indexPath.row) {
        if (CollectionViewCell* old = cellForItemAt({ 0, selectedItem_ }))
            old->setSelected(false);
        selectedItem_ = indexPath.row;
        if (CollectionViewCell* cell = cellForItemAt(indexPath))
            cell->setSelected(true);
    }
    // Scrolls even when the item was already selected.
    scrollToItem(indexPath, position, animated);
}

void CollectionView::deselectItem(IndexPath indexPath)
{
    // Deselecting any item other than the selected one does nothing.
    if (indexPath.row != selectedItem_)
        return;
    if (CollectionViewCell* cell = cellForItemAt(indexPath))
        cell->setSelected(false);
    selectedItem_ = -1;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    if (selectedItem_ < 0)
        return {};
    return { IndexPath { 0, selectedItem_ } };
}

std::optional<IndexPath> CollectionView::currentItem() const
{
    if (currentItem_ < 0)
        return std::nullopt;
    return IndexPath { 0, currentItem_ };
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    computeGeometry();
    // The offset is pulled back inside the new limits unless it is animating, and the animation
    // then runs to its own end.
    if (clamped(contentOffset()) != contentOffset() && !offset_->isAnimating())
        offset_->jump(clamped(contentOffset()));
    layoutVisible();
}

void CollectionView::scrollContentsBy(int, int)
{
    // The scroll bar moved by itself (wheel, a shrinking range): the offset follows.
    if (!showingOffset_)
        offset_->jump(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

bool CollectionView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The viewport changes size also when a scroll bar comes or goes.
        computeGeometry();
        layoutVisible();
        return QAbstractScrollArea::viewportEvent(event);
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons are swallowed without pressing anything.
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The ring marks the keyboard's place; the pointer needs none.
        keyboardInUse_ = false;
        // Stopping a running fling lets a press catch the moving list.
        offset_->stop();
        drag_.press(mouse->position());
        pressedItem_ = -1;
        // Cell geometry is in viewport coordinates, as is the press position.
        for (const auto& [item, cell] : visible_) {
            if (cell->geometry().contains(mouse->position().toPoint()))
                pressedItem_ = item;
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!drag_.isPressed())
            return true;
        drag_.move(mouse->position());
        if (drag_.isDragging()) {
            // Only the scroll axis moves; the content travels opposite to the pointer's delta and
            // is clamped, so a drag never overscrolls.
            QPointF delta = drag_.takeDelta();
            if (direction_ == ScrollDirection::horizontal)
                delta.setY(0);
            else
                delta.setX(0);
            offset_->jump(clamped(contentOffset() - delta));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!drag_.isPressed())
            return true;
        const bool dragged = drag_.isDragging();
        // Negated because the offset moves against the pointer's direction.
        QPointF velocity = -drag_.release(mouse->position());
        const int item = pressedItem_;
        pressedItem_ = -1;
        if (dragged) {
            if (direction_ == ScrollDirection::horizontal)
                velocity.setY(0);
            else
                velocity.setX(0);
            // The fling is bounded by the range from no offset to the maximum.
            offset_->fling(velocity, QRectF(QPointF(0, 0), QSizeF(maximumOffset().x(), maximumOffset().y())));
            return true;
        }
        const auto found = visible_.find(item);
        // A tap counts only if it ends inside the cell where it began; ending elsewhere, or after
        // a drag, selects nothing.
        if (item >= 0 && found != visible_.end() && found->second->geometry().contains(mouse->position().toPoint())) {
            // The current item follows the tap, so keys continue from there.
            currentItem_ = item;
            selectItem({ 0, item }, false, ScrollPosition::none);
            if (delegate_)
                delegate_->didSelectItemAt(*this, { 0, item });
        }
        return true;
    }
    case QEvent::Wheel:
        if (direction_ == ScrollDirection::horizontal) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const double step = sidewaysWheelScroll(*wheel);
            // A plain vertical turn goes on to the view around the strip.
            if (step == 0) {
                wheel->ignore();
                return true;
            }
            // A sideways turn stays with the strip, also at its end: it never moves the page.
            offset_->jump(clamped(offset_->value() + QPointF(step, 0)));
            wheel->accept();
            return true;
        }
        // A vertical list's wheel goes through the scroll bar, whose move reaches the offset via
        // scrollContentsBy.
        return QAbstractScrollArea::viewportEvent(event);
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void CollectionView::moveCurrentItem(int step)
{
    if (frames_.empty())
        return;
    // With no current item, a forward step starts at the first item and a backward one at the
    // last; otherwise the step is clamped to the ends, so with 10 items, current 8 and step 5
    // gives 9. Home and End rely on this clamping.
    const int next = currentItem_ < 0 ? (step > 0 ? 0 : int(frames_.size()) - 1)
                                      : std::clamp(currentItem_ + step, 0, int(frames_.size()) - 1);
    currentItem_ = next;
    // Keep the current item in sight, moving no further than needed.
    const QRectF frame = frames_[std::size_t(next)];
    const QRectF sight(offset_->value(), QSizeF(sightSize()));
    if (direction_ == ScrollDirection::horizontal) {
        if (frame.left() < sight.left())
            scrollToItem({ 0, next }, ScrollPosition::left, true);
        else if (frame.right() > sight.right())
            scrollToItem({ 0, next }, ScrollPosition::right, true);
    } else {
        if (frame.top() < sight.top())
            scrollToItem({ 0, next }, ScrollPosition::top, true);
        else if (frame.bottom() > sight.bottom())
            scrollToItem({ 0, next }, ScrollPosition::bottom, true);
    }
    updateFocusRing();
}

void CollectionView::keyPressEvent(QKeyEvent* event)
{
    keyboardInUse_ = true;
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    switch (event->key()) {
    case Qt::Key_Right:
        moveCurrentItem(1);
        return;
    case Qt::Key_Left:
        moveCurrentItem(-1);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // A horizontal strip leaves Up and Down to the base class.
        if (horizontal)
            break;
        {
            // One line down or up: the nearest item below or above the current one.
            const int from = std::max(currentItem_, 0);
            const QRectF here = frames_.empty() ? QRectF() : frames_[std::size_t(from)];
            const bool down = event->key() == Qt::Key_Down;
            int best = -1;
            for (int i = 0; i < int(frames_.size()); ++i) {
                const QRectF f = frames_[std::size_t(i)];
                if (down ? f.top() <= here.bottom() : f.bottom() >= here.top())
                    continue;
                if (best < 0
                    || std::abs(f.center().y() - here.center().y())
                            + std::abs(f.center().x() - here.center().x()) / 1000
                        < std::abs(frames_[std::size_t(best)].center().y() - here.center().y())
                            + std::abs(frames_[std::size_t(best)].center().x() - here.center().x()) / 1000)
                    best = i;
            }
            if (best >= 0)
                moveCurrentItem(best - currentItem_);
        }
        return;
    case Qt::Key_Home:
        moveCurrentItem(-int(frames_.size()));
        return;
    case Qt::Key_End:
        moveCurrentItem(int(frames_.size()));
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Selects the current item and tells the delegate; with no current item the key goes to
        // the base class.
        if (currentItem_ >= 0) {
            selectItem({ 0, currentItem_ }, true, ScrollPosition::none);
            if (delegate_)
                delegate_->didSelectItemAt(*this, { 0, currentItem_ });
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CollectionView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        keyboardInUse_ = true;
    const Qt::FocusReason reason = event->reason();
    // On Tab focus with no current item, the selected item becomes current and is brought into
    // sight by a zero step; with nothing selected, the first item is used.
    if (currentItem_ < 0 && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        currentItem_ = selectedItem_;
        moveCurrentItem(currentItem_ < 0 ? 1 : 0);
    }
    updateFocusRing();
}

void CollectionView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateFocusRing();
}

void CollectionView::updateFocusRing()
{
    // The ring shows only while the view has focus, the keyboard is in use and the current item's
    // cell is on screen.
    const auto found = hasFocus() && keyboardInUse_ ? visible_.find(currentItem_) : visible_.end();
    if (found == visible_.end()) {
        focusRing_->hide();
        return;
    }
    const QRect frame = found->second->geometry();
    // One pixel outside the cell, with a radius of half its shorter side, so a square cell gets a
    // round ring.
    focusRing_->showAround(frame.adjusted(-1, -1, 1, 1), std::min(frame.height(), frame.width()) / 2.0);
}
