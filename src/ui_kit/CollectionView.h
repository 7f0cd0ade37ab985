#pragma once

#include "ui_kit/TableView.h"

#include <QAbstractScrollArea>

class CollectionView;

// One item of a collection view, reused for other items as the collection scrolls.
class CollectionViewCell : public View {
    Q_OBJECT

public:
    explicit CollectionViewCell(QWidget* parent = nullptr);

    [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] View* contentView() const { return contentView_; }
    virtual void prepareForReuse() { }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CollectionView;
    QString reuseIdentifier_;
    View* contentView_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    [[nodiscard]] virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    [[nodiscard]] virtual CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    // The flow layout's size of the item; the collection's itemSize when not answered.
    [[nodiscard]] virtual QSizeF sizeForItemAt(CollectionView& collectionView, IndexPath indexPath);
    virtual void didSelectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) { }
};

// Items of one section in a flow: a single scrolling row (horizontal) or wrapped rows scrolling down
// (vertical), with spacing between items and lines and insets around them.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using CellFactory = std::function<CollectionViewCell*()>;
    enum class ScrollDirection { vertical, horizontal };

    explicit CollectionView(ScrollDirection direction = ScrollDirection::vertical, QWidget* parent = nullptr);

    void setDataSource(CollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
    [[nodiscard]] CollectionViewDataSource* dataSource() const { return dataSource_; }
    [[nodiscard]] CollectionViewDelegate* delegate() const { return delegate_; }
    [[nodiscard]] int tag() const { return View::tag(this); }
    void setTag(int tag) { View::setTag(this, tag); }

    [[nodiscard]] QSizeF itemSize() const { return itemSize_; }
    void setItemSize(QSizeF size) { itemSize_ = size; }
    void setSpacing(double interItem, double line);
    void setSectionInset(const QMarginsF& inset) { inset_ = inset; }

    void registerCell(const QString& identifier, CellFactory factory);
    [[nodiscard]] CollectionViewCell* dequeueReusableCell(const QString& identifier, IndexPath indexPath);

    void reloadData();
    [[nodiscard]] std::vector<CollectionViewCell*> visibleCells() const;
    [[nodiscard]] CollectionViewCell* cellForItemAt(IndexPath indexPath) const;
    [[nodiscard]] QRectF frameForItemAt(IndexPath indexPath) const;
    // The size of everything the flow lays out.
    [[nodiscard]] QSizeF contentSize() const { return contentSize_; }

    [[nodiscard]] QPointF contentOffset() const;
    // Scrolls to the offset; animated on the frame clock over 0.3 s.
    void setContentOffset(QPointF offset, bool animated = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void computeGeometry();
    void layoutVisible();

    ScrollDirection direction_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    QSizeF itemSize_ { 50, 50 };
    double interItemSpacing_ = 10;
    double lineSpacing_ = 10;
    QMarginsF inset_;
    QMap<QString, CellFactory> factories_;
    std::map<QString, std::vector<CollectionViewCell*>> reusable_;
    std::vector<QRectF> frames_;
    std::map<int, CollectionViewCell*> visible_;
    QSizeF contentSize_;
    QPointer<QWidget> scrollAnimationOwner_;
    int pressedItem_ = -1;
    QPoint pressPosition_;
};
