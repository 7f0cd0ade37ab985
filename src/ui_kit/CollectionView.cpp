#include "ui_kit/CollectionView.h"

#include "platform/Bundle.h"
#include "ui_kit/LayoutConstraint.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>

CollectionViewCell::CollectionViewCell(QWidget* parent)
    : View(parent)
    , contentView_(new View(this))
{
    contentView_->show();
}

void CollectionViewCell::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    contentView_->setGeometry(rect());
}

QSizeF CollectionViewDelegate::sizeForItemAt(CollectionView& collectionView, IndexPath)
{
    return collectionView.itemSize();
}

CollectionView::CollectionView(ScrollDirection direction, QWidget* parent)
    : QAbstractScrollArea(parent)
    , direction_(direction)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(direction == ScrollDirection::vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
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
    const double width = viewport()->width();
    double x = inset_.left();
    double y = inset_.top();
    double lineHeight = 0;
    double right = 0;
    for (int item = 0; item < count; ++item) {
        const QSizeF size = delegate_ ? delegate_->sizeForItemAt(*this, { 0, item }) : itemSize_;
        if (direction_ == ScrollDirection::vertical && item > 0 && x + size.width() > width - inset_.right()) {
            x = inset_.left();
            y += lineHeight + lineSpacing_;
            lineHeight = 0;
        }
        frames_.emplace_back(QPointF(x, y), size);
        x += size.width() + interItemSpacing_;
        lineHeight = std::max(lineHeight, size.height());
        right = std::max(right, x - interItemSpacing_);
    }
    contentSize_ = QSizeF(right + inset_.right(), y + lineHeight + inset_.bottom());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentSize_.width())) - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentSize_.height())) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CollectionView::reloadData()
{
    for (auto& [item, cell] : visible_) {
        cell->hide();
        reusable_[cell->reuseIdentifier_].push_back(cell);
    }
    visible_.clear();
    computeGeometry();
    layoutVisible();
}

void CollectionView::layoutVisible()
{
    if (!dataSource_)
        return;
    const QPointF offset = contentOffset();
    const QRectF sight(offset, QSizeF(viewport()->size()));
    // Cells that left the sight go back to the pool first, so the items coming in can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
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
        CollectionViewCell*& cell = visible_[item];
        if (!cell) {
            cell = dataSource_->cellForItemAt(*this, { 0, item });
            View::addSubview(viewport(), cell);
        }
        cell->setGeometry(frame.translated(-offset).toRect());
        cell->show();
    }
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

QPointF CollectionView::contentOffset() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CollectionView::setContentOffset(QPointF offset, bool animated)
{
    if (!animated) {
        horizontalScrollBar()->setValue(int(std::lround(offset.x())));
        verticalScrollBar()->setValue(int(std::lround(offset.y())));
        return;
    }
    // The offset moves as a layout constant would, on the frame clock.
    auto* x = new LayoutConstraint(viewport(), contentOffset().x());
    auto* y = new LayoutConstraint(viewport(), contentOffset().y());
    QPointer<CollectionView> self(this);
    View::setLayoutFunction(viewport(), [self, x, y] {
        if (!self)
            return;
        self->horizontalScrollBar()->setValue(int(std::lround(x->presentationConstant())));
        self->verticalScrollBar()->setValue(int(std::lround(y->presentationConstant())));
    });
    View::animate(
        0.3, 0, AnimationOption::curveEaseInOut,
        [&] {
            x->setConstant(offset.x());
            y->setConstant(offset.y());
        },
        [self, x, y](bool) {
            if (self)
                View::setLayoutFunction(self->viewport(), {});
            x->deleteLater();
            y->deleteLater();
        });
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    computeGeometry();
    layoutVisible();
}

void CollectionView::scrollContentsBy(int, int) { layoutVisible(); }

bool CollectionView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressPosition_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        pressedItem_ = -1;
        for (const auto& [item, cell] : visible_) {
            if (cell->geometry().contains(pressPosition_))
                pressedItem_ = item;
        }
        return true;
    case QEvent::MouseButtonRelease: {
        const int item = pressedItem_;
        pressedItem_ = -1;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (item >= 0 && (at - pressPosition_).manhattanLength() <= 8 && delegate_)
            delegate_->didSelectItemAt(*this, { 0, item });
        return true;
    }
    case QEvent::Wheel:
        if (direction_ == ScrollDirection::horizontal) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 2);
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}
