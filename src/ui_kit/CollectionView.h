#pragma once

#include "ui_kit/TableView.h"

#include <QAbstractScrollArea>

class CollectionView;
class FocusRing;
class ScrollOffset;

// Where scrolling to an item puts it in the collection's bounds (always within the content).
enum class ScrollPosition { none, left, centeredHorizontally, right, top, centeredVertically, bottom };

// One item of a collection view, reused for other items as the collection scrolls.
class CollectionViewCell : public View {
    Q_OBJECT

public:
    explicit CollectionViewCell(QWidget* parent = nullptr);

    [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] View* contentView() const { return contentView_; }
    virtual void prepareForReuse() { }

    [[nodiscard]] bool isSelected() const { return selected_; }
    // The collection calls it for every change of the item's selection and when it hands the cell out.
    virtual void setSelected(bool selected) { selected_ = selected; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CollectionView;
    QString reuseIdentifier_;
    View* contentView_;
    bool selected_ = false;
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
    // The user selected the item (a click, or Space or Return on the keyboard's current item).
    virtual void didSelectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) { }
};

// Items of one section in a flow: a single scrolling row (horizontal) or wrapped rows scrolling down
// (vertical), with spacing between items and lines and insets around them. The content scrolls with
// the wheel (a horizontal flow with a sideways turn or Shift and the wheel, leaving a plain vertical
// turn to the view around it), by dragging and from the keyboard: the arrow keys move the current item
// (drawn with a focus ring), Space or Return selects it.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using CellFactory = std::function<CollectionViewCell*()>;
    using ScrollPosition = ::ScrollPosition;
    enum class ScrollDirection { vertical, horizontal };

    explicit CollectionView(ScrollDirection direction = ScrollDirection::vertical, QWidget* parent = nullptr);
    ~CollectionView() override;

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

    // The content's scroll position as shown now.
    [[nodiscard]] QPointF contentOffset() const;
    // Scrolls to the offset (not clamped); animated on the frame clock over 0.3 s. Inside an animation
    // block a change without `animated` follows that block's animation.
    void setContentOffset(QPointF offset, bool animated = false);
    // Scrolls so that the item stands at `position`, as far as the content allows.
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    // Selection: one item at a time. selectItem() changes it without telling the delegate and scrolls
    // the item to `position` (none: no scrolling).
    void selectItem(IndexPath indexPath, bool animated, ScrollPosition position);
    void deselectItem(IndexPath indexPath);
    [[nodiscard]] std::vector<IndexPath> indexPathsForSelectedItems() const;
    // The item the keyboard acts on; none until the collection has had keyboard focus.
    [[nodiscard]] std::optional<IndexPath> currentItem() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QSize sightSize() const;
    void computeGeometry();
    void layoutVisible();
    [[nodiscard]] QPointF maximumOffset() const;
    [[nodiscard]] QPointF clamped(QPointF offset) const;
    void showOffset(QPointF offset);
    void moveCurrentItem(int step);
    void updateFocusRing();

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
    ScrollOffset* offset_;
    bool showingOffset_ = false;
    DragTracker drag_;
    int pressedItem_ = -1;
    int selectedItem_ = -1;
    int currentItem_ = -1;
    FocusRing* focusRing_;
    // Whether the keyboard was used since the last click (the focus ring shows only then).
    bool keyboardInUse_ = false;
};
