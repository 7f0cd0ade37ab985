#pragma once

#include "ui_kit/DragTracker.h"
#include "ui_kit/View.h"

#include <map>
#include <vector>

class PickerView;
class ScrollOffset;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    // Asked at every reload; the picker shows one wheel column whatever the answer.
    [[nodiscard]] virtual int numberOfComponents(PickerView& /*pickerView*/) { return 1; }
    [[nodiscard]] virtual int numberOfRows(PickerView& pickerView) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // The view that shows the row: `reusing` when it suits (a view the picker no longer shows, of an
    // earlier answer), else a new one. The picker owns it, sizes it to the row and fades it with its
    // distance from the selection.
    [[nodiscard]] virtual QWidget* viewForRow(PickerView& pickerView, int row, QWidget* reusing) = 0;
    // The user brought the wheel to rest on the row (after a drag, a wheel turn, a click on another row
    // or a key); selectRow() in code does not call it.
    virtual void didSelectRow(PickerView& /*pickerView*/, int /*row*/) { }
};

// A wheel of rows, one column: the row in the middle band is the selected one, and rows above and
// below fade with their distance from it. It turns with the mouse wheel (a row per notch), by
// dragging (coasting after a quick release, then settling on a row), by a click on a row, and from
// the keyboard (Up and Down, Page Up and Page Down, Home and End) once it has focus.
//
// The band is marked by two selection lines. They are drawn while the picker's two zero-height
// subviews that stand for them are shown, so hiding the subviews less than a point high hides the
// lines; setShowsSelectionIndicator() does the same.
class PickerView : public View {
    Q_OBJECT

public:
    explicit PickerView(QWidget* parent = nullptr);
    ~PickerView() override;

    void setDataSource(PickerViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }

    [[nodiscard]] double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    [[nodiscard]] int numberOfRows() const { return rows_; }

    // Asks the data source and the delegate again for everything; the selection stays (within range).
    void reloadAllComponents();
    // Turns the wheel to the row (with a spring when animated) without telling the delegate.
    void selectRow(int row, bool animated);
    // The selected row; -1 while the picker has no rows.
    [[nodiscard]] int selectedRow() const { return rows_ > 0 ? selected_ : -1; }
    // The view shown for the row, if the row is in sight.
    [[nodiscard]] QWidget* viewForRow(int row) const;

    [[nodiscard]] bool showsSelectionIndicator() const;
    void setShowsSelectionIndicator(bool shows);

    [[nodiscard]] QSize sizeHint() const override { return QSize(120, 216); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Band;

    [[nodiscard]] double maximumOffset() const;
    [[nodiscard]] int rowAt(double offset) const;
    void layoutRows();
    // The user moves the wheel to the row; the delegate hears of it once the wheel rests there.
    void turnTo(int row, QPointF velocity = {});
    void settled(bool finished);

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 36;
    int rows_ = 0;
    int selected_ = 0;
    ScrollOffset* offset_;
    View* wheel_;
    Band* band_;
    QWidget* topLine_;
    QWidget* bottomLine_;
    std::map<int, QWidget*> shown_;
    std::vector<QWidget*> reusable_;
    DragTracker drag_;
    // Whether the motion under way was started by the user (and so ends with didSelectRow).
    bool userMotion_ = false;
    double wheelRemainder_ = 0;
};
