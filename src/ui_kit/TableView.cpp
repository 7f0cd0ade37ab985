/*
 * Implements a scrolling, sectioned list. computeGeometry lays out every header and row top from
 * the data source and delegate into headers_ and rows_. layoutVisible then gives cells only to
 * rows in sight: new ones come from the data source, which dequeues them from per-identifier
 * pools, and rows leaving sight are recycled. The scroll position lives in ScrollOffset, whose
 * callback showOffset moves the scroll bar and lays out again. The scroll bar's own moves come
 * back through scrollContentsBy, guarded by showingOffset_. Selection is a list of index paths
 * kept apart from the cells and copied onto each cell as it appears. current_ is the keyboard's
 * row, shown by the focus ring.
 */
#include "ui_kit/TableView.h"

#include "platform/Bundle.h"
#include "ui_kit/FocusRing.h"
#include "ui_kit/ScrollBarStyle.h"
#include "ui_kit/ScrollOffset.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

TableViewCell::TableViewCell(QWidget* parent)
    : View(parent)
    , contentView_(new View(this))
{
    contentView_->show();
}

void TableViewCell::setSelectedBackgroundView(QWidget* view)
{
    if (selectedBackgroundView_)
        selectedBackgroundView_->deleteLater();
    selectedBackgroundView_ = view;
    if (!view)
        return;
    // Inserted at index 0, so the background lies under the content view.
    View::insertSubview(this, view, 0);
    view->setGeometry(rect());
    view->show();
    // The background takes the current state at once, with no fade.
    View::setAlpha(view, highlighted_ || selected_ ? 1 : 0);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    highlighted_ = highlighted;
    showSelectedBackground(animated);
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    selected_ = selected;
    showSelectedBackground(animated);
}

void TableViewCell::showSelectedBackground(bool animated)
{
    QWidget* background = selectedBackgroundView_;
    if (!background)
        return;
    const double alpha = highlighted_ || selected_ ? 1 : 0;
    // Nothing happens when the alpha is already at its target, so no new fade starts.
    if (View::alpha(background) == alpha)
        return;
    if (animated)
        View::animate(selectionFadeDuration, [&] { View::setAlpha(background, alpha); });
    else
        View::performWithoutAnimation([&] { View::setAlpha(background, alpha); });
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    contentView_->setGeometry(rect());
    if (selectedBackgroundView_)
        selectedBackgroundView_->setGeometry(rect());
}

// Without an override, every row has the table's rowHeight.
double TableViewDelegate::heightForRowAt(TableView& tableView, IndexPath) { return tableView.rowHeight(); }

TableView::TableView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , offset_(new ScrollOffset(this, [this](QPointF offset) { showOffset(offset); }))
    , focusRing_(new FocusRing(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    applySlimScrollBarStyle(verticalScrollBar());
    applySlimScrollBarStyle(horizontalScrollBar());
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

TableView::~TableView() = default;

QSize TableView::sightSize() const
{
    // Until the list is shown its viewport has not been laid out; the room it will have is known.
    return viewport()->isVisible() ? viewport()->size() : maximumViewportSize();
}

void TableView::setContentInset(const QMarginsF& inset)
{
    contentInset_ = inset;
    reloadData();
}

void TableView::registerCell(const QString& identifier, CellFactory factory)
{
    factories_.insert(identifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier, IndexPath)
{
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        TableViewCell* cell = pool.back();
        pool.pop_back();
        // A pooled cell is reset before it is given out again.
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(identifier);
    if (factory == factories_.constEnd())
        installationError(QStringLiteral("no table cell \"%1\"").arg(identifier));
    TableViewCell* cell = (*factory)();
    // The identifier lets recycle put the cell back into the same pool.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void TableView::computeGeometry()
{
    rows_.clear();
    headers_.clear();
    // Tops run down from the top inset. With inset 10, a 20-point header and two 44-point rows,
    // the header is at 10, the rows at 30 and 74, and y ends at 118 before the bottom inset.
    double y = contentInset_.top();
    const int sections = dataSource_ ? dataSource_->numberOfSections(*this) : 0;
    for (int section = 0; section < sections; ++section) {
        const double header = delegate_ ? delegate_->heightForHeaderInSection(*this, section) : 0;
        headers_.emplace_back(y, header);
        y += header;
        const int count = dataSource_->numberOfRowsInSection(*this, section);
        for (int row = 0; row < count; ++row) {
            const IndexPath path { section, row };
            // Negative heights count as 0: such rows are closed but still keep their place.
            const double height = std::max(0.0, delegate_ ? delegate_->heightForRowAt(*this, path) : rowHeight_);
            rows_.push_back({ path, y, height });
            y += height;
        }
    }
    contentHeight_ = y + contentInset_.bottom();
    // The range is rounded up, so the bar can reach the last fraction of a point.
    verticalScrollBar()->setRange(0, int(std::ceil(maximumOffset())));
    verticalScrollBar()->setPageStep(sightSize().height());
    verticalScrollBar()->setSingleStep(20);
}

double TableView::maximumOffset() const { return std::max(0.0, contentHeight_ - sightSize().height()); }

void TableView::reloadData()
{
    for (auto& [path, cell] : std::map<IndexPath, TableViewCell*>(visible_))
        recycle(cell, path);
    visible_.clear();
    for (auto& header : headerViews_) {
        if (header)
            header->deleteLater();
    }
    headerViews_.clear();
    // Selection does not survive a reload.
    selected_.clear();
    computeGeometry();
    // rectForRowAt gives an invalid rectangle for a row that no longer exists, which drops the
    // keyboard row.
    if (current_ && !rectForRowAt(*current_).isValid())
        current_.reset();
    layoutVisible();
}

void TableView::recycle(TableViewCell* cell, IndexPath indexPath)
{
    cell->hide();
    cell->setHighlighted(false, false);
    reusable_[cell->reuseIdentifier_].push_back(cell);
    if (delegate_)
        delegate_->didEndDisplaying(*this, *cell, indexPath);
}

void TableView::layoutVisible()
{
    if (!dataSource_)
        return;
    const double top = contentOffset();
    const double bottom = top + sightSize().height();
    // Cells that left the sight go back to the pool first, so the rows coming in can reuse them.
    std::vector<const Row*> inSight;
    for (const Row& row : rows_) {
        // A row closed to no height keeps its cell while it lies in sight, so that it can open again
        // (and close) in an animation.
        const bool shown
            = row.height > 0 ? row.top + row.height > top && row.top < bottom : row.top >= top && row.top <= bottom;
        if (shown)
            inSight.push_back(&row);
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        const bool kept
            = std::any_of(inSight.begin(), inSight.end(), [&](const Row* row) { return row->indexPath == it->first; });
        if (kept) {
            ++it;
        } else {
            recycle(it->second, it->first);
            it = visible_.erase(it);
        }
    }
    for (const Row* row : inSight) {
        // operator[] adds an empty slot for a new row, which the data source then fills.
        TableViewCell*& cell = visible_[row->indexPath];
        if (!cell) {
            cell = dataSource_->cellForRowAt(*this, row->indexPath);
            View::addSubview(viewport(), cell);
            // A reused cell may still carry another row's selection, so it takes this row's state.
            if (cell->isSelected() != isSelected(row->indexPath))
                cell->setSelected(isSelected(row->indexPath), false);
            if (delegate_)
                delegate_->willDisplay(*this, *cell, row->indexPath);
        }
        // Cells span the sight's width, placed relative to the current offset.
        cell->setGeometry(QRectF(0, row->top - top, sightSize().width(), row->height).toRect());
        cell->show();
    }

    // Header views are asked of the delegate only when their count differs from the sections, for
    // example after reloadData has cleared them.
    if (headerViews_.size() != headers_.size()) {
        headerViews_.assign(headers_.size(), nullptr);
        for (std::size_t section = 0; section < headers_.size(); ++section) {
            if (QWidget* header = delegate_ ? delegate_->viewForHeaderInSection(*this, int(section)) : nullptr) {
                View::addSubview(viewport(), header);
                headerViews_[section] = header;
            }
        }
    }
    for (std::size_t section = 0; section < headers_.size(); ++section) {
        if (QWidget* header = headerViews_[section])
            header->setGeometry(
                QRectF(0, headers_[section].first - top, sightSize().width(), headers_[section].second).toRect());
    }
    updateFocusRing();
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    std::vector<TableViewCell*> cells;
    for (const auto& [path, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_)
        paths.push_back(path);
    return paths;
}

TableViewCell* TableView::cellForRowAt(IndexPath indexPath) const
{
    const auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

// Linear search through the shown cells; cells off screen have no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (const auto& [path, shown] : visible_) {
        if (shown == cell)
            return path;
    }
    return std::nullopt;
}

QRectF TableView::rectForRowAt(IndexPath indexPath) const
{
    for (const Row& row : rows_) {
        if (row.indexPath == indexPath)
            return QRectF(0, row.top, sightSize().width(), row.height);
    }
    return {};
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates()
{
    // Only the outermost endUpdates lays out and animates. An end without a begin also goes on.
    if (updateDepth_ > 0 && --updateDepth_ > 0)
        return;
    // Where every row and header stands now, so that each moves from there to its new place.
    std::map<IndexPath, QRectF> before;
    const double top = contentOffset();
    for (const Row& row : rows_)
        before[row.indexPath] = QRectF(0, row.top - top, sightSize().width(), row.height);
    std::vector<QRectF> headersBefore;
    for (const auto& header : headerViews_)
        headersBefore.push_back(header ? QRectF(header->geometry()) : QRectF());

    computeGeometry();
    layoutVisible();

    std::vector<std::pair<QWidget*, QRectF>> moves;
    for (const auto& [path, cell] : visible_) {
        const auto old = before.find(path);
        if (old != before.end())
            moves.emplace_back(cell, old->second);
    }
    for (std::size_t section = 0; section < headerViews_.size() && section < headersBefore.size(); ++section) {
        if (QWidget* header = headerViews_[section]; header && headersBefore[section].isValid())
            moves.emplace_back(header, headersBefore[section]);
    }
    std::vector<QRectF> targets;
    for (const auto& [view, from] : moves)
        targets.push_back(QRectF(view->geometry()));
    // Views first go back to their old frames without animation, then animate to the new ones.
    View::performWithoutAnimation([&] {
        for (const auto& [view, from] : moves)
            View::setFrame(view, from);
    });
    View::animate(updateDuration, [&] {
        for (std::size_t i = 0; i < moves.size(); ++i)
            View::setFrame(moves[i].first, targets[i]);
    });
}

void TableView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    if (!allows) {
        // The loop walks a copy because deselectRow erases from selected_.
        for (const IndexPath& path : std::vector<IndexPath>(selected_))
            deselectRow(path, false);
    }
}

void TableView::setAllowsMultipleSelection(bool allows)
{
    allowsMultipleSelection_ = allows;
    if (!allows) {
        // Deselecting from the front keeps the most recently added row.
        while (selected_.size() > 1)
            deselectRow(selected_.front(), false);
    }
}

bool TableView::isSelected(IndexPath indexPath) const
{
    return std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end();
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    // The first in the list is the oldest selection still held.
    return selected_.front();
}

void TableView::selectRow(IndexPath indexPath, bool animated)
{
    // Paths that are not in the current layout are ignored.
    if (!allowsSelection_ || !rectForRowAt(indexPath).isValid())
        return;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& other : std::vector<IndexPath>(selected_)) {
            if (other != indexPath)
                deselectRow(other, animated);
        }
    }
    if (isSelected(indexPath))
        return;
    selected_.push_back(indexPath);
    if (TableViewCell* cell = cellForRowAt(indexPath))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated)
{
    const auto found = std::find(selected_.begin(), selected_.end(), indexPath);
    if (found == selected_.end())
        return;
    selected_.erase(found);
    if (TableViewCell* cell = cellForRowAt(indexPath))
        cell->setSelected(false, animated);
}

void TableView::userSelect(IndexPath indexPath)
{
    if (!allowsSelection_)
        return;
    current_ = indexPath;
    updateFocusRing();
    // In multiple selection a click on a selected row toggles it off.
    if (allowsMultipleSelection_ && isSelected(indexPath)) {
        deselectRow(indexPath, true);
        if (delegate_)
            delegate_->didDeselectRow(*this, indexPath);
        return;
    }
    // The rows are collected first, because deselectRow changes selected_ while it runs.
    std::vector<IndexPath> replaced;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& other : selected_) {
            if (other != indexPath)
                replaced.push_back(other);
        }
    }
    for (const IndexPath& other : replaced) {
        deselectRow(other, true);
        if (delegate_)
            delegate_->didDeselectRow(*this, other);
    }
    // The old rows fade out, but the new one is marked at once.
    selectRow(indexPath, false);
    if (delegate_)
        delegate_->didSelectRow(*this, indexPath);
}

// The presentation value is where the content is drawn now, including mid-animation.
double TableView::contentOffset() const { return offset_->presentationValue().y(); }

void TableView::setContentOffset(double y, bool animated)
{
    // The target is clamped, so scrolling past either end stops at 0 or maximumOffset().
    const QPointF target(0, std::clamp(y, 0.0, maximumOffset()));
    if (animated)
        offset_->springTo(target);
    else
        offset_->jump(target);
}

void TableView::showOffset(QPointF offset)
{
    // Setting the bar calls scrollContentsBy. Without the flag, that would jump the offset to the
    // rounded bar value and cut off a running spring.
    showingOffset_ = true;
    verticalScrollBar()->setValue(int(std::lround(offset.y())));
    showingOffset_ = false;
    layoutVisible();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    computeGeometry();
    if (contentOffset() > maximumOffset())
        offset_->jump(QPointF(0, maximumOffset()));
    layoutVisible();
}

void TableView::scrollContentsBy(int, int)
{
    // The scroll bar moved by itself (wheel, its own drag, a shrinking range): the offset follows.
    if (!showingOffset_)
        offset_->jump(QPointF(0, verticalScrollBar()->value()));
}

bool TableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The viewport changes size also when the scroll bar comes or goes.
        computeGeometry();
        layoutVisible();
        return QAbstractScrollArea::viewportEvent(event);
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The ring marks the keyboard's place; the pointer needs none.
        keyboardInUse_ = false;
        // A press stops the content where it is, as a finger on a coasting list does.
        offset_->stop();
        drag_.press(mouse->position());
        if (!allowsSelection_)
            return true;
        for (const auto& [path, cell] : visible_) {
            if (cell->isVisible() && cell->geometry().contains(mouse->position().toPoint())) {
                pressed_ = cell;
                cell->setHighlighted(true, false);
            }
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!drag_.isPressed())
            return true;
        // Once move returns true the pressed cell loses its highlight, so a scroll never ends in a
        // selection.
        if (drag_.move(mouse->position()) && pressed_) {
            pressed_->setHighlighted(false, false);
            pressed_ = nullptr;
        }
        if (drag_.isDragging()) {
            // The content follows the pointer: a 10-point move down lowers the offset by 10.
            const double y = contentOffset() - drag_.takeDelta().y();
            offset_->jump(QPointF(0, std::clamp(y, 0.0, maximumOffset())));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!drag_.isPressed())
            return true;
        const bool dragged = drag_.isDragging();
        const QPointF velocity = drag_.release(mouse->position());
        TableViewCell* cell = pressed_;
        pressed_ = nullptr;
        if (dragged) {
            // The velocity is negated because the offset moves against the pointer; the fling is
            // bounded to 0…maximumOffset().
            offset_->fling(QPointF(0, -velocity.y()), QRectF(0, 0, 0, maximumOffset()));
            return true;
        }
        if (!cell)
            return true;
        cell->setHighlighted(false, true);
        const auto path = indexPathForCell(cell);
        // A tap selects only if it is released inside the same cell it pressed.
        if (path && cell->geometry().contains(mouse->position().toPoint()))
            userSelect(*path);
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void TableView::moveCurrentRow(int step)
{
    if (rows_.empty())
        return;
    int index = -1;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (current_ && rows_[std::size_t(i)].indexPath == *current_)
            index = i;
    }
    // Rows closed to no height are skipped: there is nothing to see of them.
    int next = index < 0 ? (step > 0 ? 0 : int(rows_.size()) - 1) : index + step;
    // If only closed rows remain in that direction, the current row stays as it was.
    while (next >= 0 && next < int(rows_.size()) && rows_[std::size_t(next)].height <= 0)
        next += step > 0 ? 1 : -1;
    if (next < 0 || next >= int(rows_.size()))
        return;
    current_ = rows_[std::size_t(next)].indexPath;
    scrollRowToVisible(*current_);
    updateFocusRing();
}

void TableView::scrollRowToVisible(IndexPath indexPath)
{
    const QRectF row = rectForRowAt(indexPath);
    // The target value is used rather than the drawn one, so repeated key presses add up during an
    // animation.
    const double top = offset_->value().y();
    if (row.top() < top)
        setContentOffset(row.top(), true);
    else if (row.bottom() > top + sightSize().height())
        setContentOffset(row.bottom() - sightSize().height(), true);
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    keyboardInUse_ = true;
    switch (event->key()) {
    case Qt::Key_Down:
        moveCurrentRow(1);
        return;
    case Qt::Key_Up:
        moveCurrentRow(-1);
        return;
    case Qt::Key_Home:
        current_.reset();
        moveCurrentRow(1);
        return;
    case Qt::Key_End:
        current_.reset();
        moveCurrentRow(-1);
        return;
    case Qt::Key_PageDown:
        // Paging also starts from the target, so several presses scroll several pages.
        setContentOffset(offset_->value().y() + sightSize().height(), true);
        return;
    case Qt::Key_PageUp:
        setContentOffset(offset_->value().y() - sightSize().height(), true);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ && allowsSelection_) {
            userSelect(*current_);
            return;
        }
        // Without a current row, the key goes on to the base class.
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TableView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        keyboardInUse_ = true;
    const Qt::FocusReason reason = event->reason();
    // Tab focus with no current row takes the last selected row, or else the first open row.
    if (!current_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        if (!selected_.empty()) {
            current_ = selected_.back();
            scrollRowToVisible(*current_);
        } else {
            moveCurrentRow(1);
        }
    }
    updateFocusRing();
}

void TableView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateFocusRing();
}

void TableView::updateFocusRing()
{
    TableViewCell* cell = hasFocus() && keyboardInUse_ && current_ ? cellForRowAt(*current_) : nullptr;
    // The ring hides when focus, keyboard use or a visible current cell is missing, and for cells
    // of no height.
    if (!cell || cell->height() <= 0) {
        focusRing_->hide();
        return;
    }
    // The ring sits 2 points inside the cell's sides and 1 point inside its top and bottom.
    focusRing_->showAround(cell->geometry().adjusted(2, 1, -2, -1));
}
