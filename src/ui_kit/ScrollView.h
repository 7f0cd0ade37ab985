#pragma once

#include "ui_kit/DragTracker.h"
#include "ui_kit/View.h"

#include <QPointer>

class ScrollOffset;

// A view that shows part of a larger content view and scrolls over it: with the mouse wheel
// (content that moves only sideways with a sideways turn or Shift and the wheel, leaving a plain
// vertical turn to the view around it), by dragging (coasting on after a quick release), from the
// keyboard once it has focus (arrows, Page Up and Page Down, Home and End), and to bring a focused
// control inside it into sight. With paging on it comes to rest only on whole pages (multiples of its
// own size). The offset is animatable: set inside View::animate it follows that animation;
// setContentOffset(…, true) moves it with a spring.
class ScrollView : public View {
    Q_OBJECT

public:
    static constexpr double springDuration = 0.45;

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // Subviews of the scrolled content go here; it is as large as the content size.
    [[nodiscard]] View* contentView() const { return contentView_; }
    [[nodiscard]] QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF& size);

    // The content's position shown now: the content point at the view's top left corner.
    [[nodiscard]] QPointF contentOffset() const;
    // Not animated: at once, or with the animation block it is set in; animated: with a spring.
    void setContentOffset(QPointF offset, bool animated = false);
    // The offsets within reach: from (0, 0) to the content size less the view's size.
    [[nodiscard]] QPointF maximumContentOffset() const;

    [[nodiscard]] bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool enabled) { paging_ = enabled; }
    // The page shown (nearest to the offset) along the paging axis.
    [[nodiscard]] int currentPage() const;

    // Whether the user may scroll it (the wheel, drags and keys); code may scroll it anyway.
    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);

    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }

signals:
    // The shown offset changed (every frame of a scroll).
    void didScroll(QPointF offset);
    // A scroll the user began has come to rest.
    void didEndScrolling();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QPointF clamped(QPointF offset) const;
    // Paging runs along the axis whose content is wider than the view, else downwards.
    [[nodiscard]] bool pagesSideways() const;
    [[nodiscard]] QPointF pageOffset(int page) const;
    [[nodiscard]] int pageCount() const;
    void showOffset(QPointF offset);
    void flashIndicators();
    void scrollBy(QPointF delta);
    void revealFocused(QWidget* focused);

    View* contentView_;
    QSizeF contentSize_;
    ScrollOffset* offset_;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    View* verticalIndicator_;
    View* horizontalIndicator_;
    DragTracker drag_;
    double wheelRemainder_ = 0;
    bool userScroll_ = false;
};
