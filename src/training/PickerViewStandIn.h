/*
 * A vertical picker: a data source gives the row count and a delegate builds one widget per row.
 * The rows are stacked so the selected row sits centred and its neighbours fade.
 * reloadAllComponents rebuilds every row. selectRow and resizes only reposition rows, and the
 * mouse wheel steps one row and reports the new row to the delegate. Rows ignore mouse events, so
 * wheel events reach the picker itself.
 */
#pragma once

// Temporary stand-in for the kit's wheel picker that is being built elsewhere; this file goes once
// it lands.

#include "ui_kit/View.h"

#include <QWheelEvent>

#include <vector>

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    [[nodiscard]] virtual int numberOfRows(PickerView& picker) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    [[nodiscard]] virtual QWidget* viewForRow(PickerView& picker, int row, QWidget* reusing) = 0;
    virtual void didSelectRow(PickerView&, int) { }
};

class PickerView : public View {
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    using View::View;

    void setDataSource(PickerViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }
    [[nodiscard]] int selectedRow() const { return selected_; }
    void selectRow(int row, bool /*animated*/)
    {
        // Stored as given, without clamping; placeRows centres whatever index this is.
        selected_ = row;
        placeRows();
    }
    void reloadAllComponents()
    {
        for (QWidget* row : rows_)
            row->deleteLater();
        rows_.clear();
        // With no data source there are zero rows. Old row widgets go through deleteLater, and the
        // delegate is always passed nullptr to reuse, so every reload builds fresh widgets.
        const int count = dataSource_ ? dataSource_->numberOfRows(*this) : 0;
        for (int row = 0; row < count; ++row) {
            QWidget* view = delegate_->viewForRow(*this, row, nullptr);
            View::addSubview(this, view);
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            rows_.push_back(view);
        }
        placeRows();
    }
    [[nodiscard]] QWidget* viewForRow(int row) const
    {
        return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : nullptr;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        View::resizeEvent(event);
        placeRows();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // A negative vertical delta moves one row down; any other delta, zero included, moves one
        // row up. Clamping to [0, count − 1] leaves an empty picker at 0, and the delegate hears
        // only of real changes.
        const int step = event->angleDelta().y() < 0 ? 1 : -1;
        const int row = std::clamp(selected_ + step, 0, std::max(0, int(rows_.size()) - 1));
        if (row != selected_) {
            selectRow(row, true);
            if (delegate_)
                delegate_->didSelectRow(*this, row);
        }
    }

private:
    void placeRows()
    {
        for (int row = 0; row < int(rows_.size()); ++row) {
            QWidget* view = rows_[std::size_t(row)];
            const int offset = row - selected_;
            // Example: with height 180 and selected row 3, row 3 lies at y 72, row 4 at 108 and
            // row 1 at 0. Alpha is 1 for the selected row, 0.55 one row away and 0.25 beyond.
            view->setGeometry(0, height() / 2 - rowHeight / 2 + offset * rowHeight, width(), rowHeight);
            View::setAlpha(view, offset == 0 ? 1.0 : std::abs(offset) == 1 ? 0.55 : 0.25);
        }
    }

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<QWidget*> rows_;
    int selected_ = 0;
};
