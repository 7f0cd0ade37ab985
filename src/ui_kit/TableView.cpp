#include "ui_kit/TableView.h"

#include "platform/Bundle.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>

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
    View::insertSubview(this, view, 0);
    view->setGeometry(rect());
    view->setVisible(highlighted_);
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    if (selectedBackgroundView_)
        selectedBackgroundView_->setVisible(highlighted);
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    contentView_->setGeometry(rect());
    if (selectedBackgroundView_)
        selectedBackgroundView_->setGeometry(rect());
}

double TableViewDelegate::heightForRowAt(TableView& tableView, IndexPath) { return tableView.rowHeight(); }

TableView::TableView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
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
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(identifier);
    if (factory == factories_.constEnd())
        installationError(QStringLiteral("no table cell \"%1\"").arg(identifier));
    TableViewCell* cell = (*factory)();
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void TableView::computeGeometry()
{
    rows_.clear();
    headers_.clear();
    double y = 0;
    const int sections = dataSource_ ? dataSource_->numberOfSections(*this) : 0;
    for (int section = 0; section < sections; ++section) {
        const double header = delegate_ ? delegate_->heightForHeaderInSection(*this, section) : 0;
        headers_.emplace_back(y, header);
        y += header;
        const int count = dataSource_->numberOfRowsInSection(*this, section);
        for (int row = 0; row < count; ++row) {
            const IndexPath path { section, row };
            const double height = delegate_ ? delegate_->heightForRowAt(*this, path) : rowHeight_;
            rows_.push_back({ path, y, height });
            y += height;
        }
    }
    contentHeight_ = y;
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight_)) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
}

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
    computeGeometry();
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
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // Cells that left the sight go back to the pool first, so the rows coming in can reuse them.
    std::vector<const Row*> inSight;
    for (const Row& row : rows_) {
        if (row.top + row.height > top && row.top < bottom)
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
        TableViewCell*& cell = visible_[row->indexPath];
        if (!cell) {
            cell = dataSource_->cellForRowAt(*this, row->indexPath);
            View::addSubview(viewport(), cell);
            if (delegate_)
                delegate_->willDisplay(*this, *cell, row->indexPath);
        }
        cell->setGeometry(QRectF(0, row->top - top, viewport()->width(), row->height).toRect());
        cell->show();
    }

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
                QRectF(0, headers_[section].first - top, viewport()->width(), headers_[section].second).toRect());
    }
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
            return QRectF(0, row.top, viewport()->width(), row.height);
    }
    return {};
}

double TableView::contentOffset() const { return verticalScrollBar()->value(); }

void TableView::setContentOffset(double y) { verticalScrollBar()->setValue(int(std::lround(y))); }

void TableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    computeGeometry();
    layoutVisible();
}

void TableView::scrollContentsBy(int, int) { layoutVisible(); }

bool TableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressPosition_ = mouse->position().toPoint();
        for (const auto& [path, cell] : visible_) {
            if (cell->geometry().contains(pressPosition_)) {
                pressed_ = cell;
                cell->setHighlighted(true, false);
            }
        }
        return true;
    }
    case QEvent::MouseMove:
        if (pressed_
            && (static_cast<QMouseEvent*>(event)->position().toPoint() - pressPosition_).manhattanLength() > 8) {
            pressed_->setHighlighted(false, false);
            pressed_ = nullptr;
        }
        return true;
    case QEvent::MouseButtonRelease: {
        TableViewCell* cell = pressed_;
        pressed_ = nullptr;
        if (!cell)
            return true;
        cell->setHighlighted(false, true);
        const auto path = indexPathForCell(cell);
        if (path && cell->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && delegate_)
            delegate_->didSelectRowAt(*this, *path);
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}
