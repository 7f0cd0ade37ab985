#pragma once

#include "ui_kit/DragTracker.h"
#include "ui_kit/View.h"

#include <QAbstractScrollArea>
#include <QMap>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class FocusRing;
class ScrollOffset;
class TableView;

struct IndexPath {
    int section = 0;
    int row = 0; // also the item of a collection view
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// One row of a table view, reused for other rows as the table scrolls. Subviews go into the
// content view; the selected-background view shows while the row is highlighted (pressed) or
// selected.
class TableViewCell : public View {
    Q_OBJECT

public:
    // How long the selected background takes to fade in or out when the change is animated.
    static constexpr double selectionFadeDuration = 0.25;

    explicit TableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] View* contentView() const { return contentView_; }
    [[nodiscard]] QWidget* selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(QWidget* view);

    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    [[nodiscard]] bool isSelected() const { return selected_; }
    // The table calls it for every change of the row's selection and when it hands the cell out.
    virtual void setSelected(bool selected, bool animated);
    // Called before the cell is handed out again for another row.
    virtual void prepareForReuse() { }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TableView;
    void showSelectedBackground(bool animated);

    QString reuseIdentifier_;
    View* contentView_;
    QPointer<QWidget> selectedBackgroundView_;
    bool highlighted_ = false;
    bool selected_ = false;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    [[nodiscard]] virtual int numberOfSections(TableView& /*tableView*/) { return 1; }
    [[nodiscard]] virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    [[nodiscard]] virtual TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    [[nodiscard]] virtual double heightForRowAt(TableView& tableView, IndexPath indexPath);
    [[nodiscard]] virtual double heightForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return 0; }
    // A new view for the header of the section, owned by the table; none for no header view.
    [[nodiscard]] virtual QWidget* viewForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return nullptr; }
    // The user selected the row (a click, or Space or Return on the keyboard's current row). The
    // table's selection already holds it. The default passes it on to didSelectRowAt().
    virtual void didSelectRow(TableView& tableView, IndexPath indexPath) { didSelectRowAt(tableView, indexPath); }
    virtual void didSelectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) { }
    // The user deselected the row (in a multiple selection by clicking it again, in a single one by
    // selecting another row). The table's selection no longer holds it.
    virtual void didDeselectRow(TableView& tableView, IndexPath indexPath) { didDeselectRowAt(tableView, indexPath); }
    virtual void didDeselectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) { }
    virtual void willDisplay(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) { }
    virtual void didEndDisplaying(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) { }
};

// A vertically scrolling list of sections of rows. Only the rows in sight have cells; a cell that
// scrolls out is kept for reuse and handed out again by dequeueReusableCell().
//
// Rows are selected by a click, or from the keyboard: the arrow keys move the current row (drawn
// with a focus ring), Space or Return selects it. A single selection replaces the selected row; a
// multiple selection toggles the clicked row. The content scrolls with the wheel, the scroll bar, the
// keys and by dragging, and coasts on after a quick drag.
class TableView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    using CellFactory = std::function<TableViewCell*()>;
    // How long row-height changes of beginUpdates()/endUpdates() take.
    static constexpr double updateDuration = 0.3;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    [[nodiscard]] double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    [[nodiscard]] double sectionHeaderTopPadding() const { return sectionHeaderTopPadding_; }
    void setSectionHeaderTopPadding(double padding) { sectionHeaderTopPadding_ = padding; }
    // Room above the first and below the last row, inside the scrolled content.
    [[nodiscard]] QMarginsF contentInset() const { return contentInset_; }
    void setContentInset(const QMarginsF& inset);

    // The cells of an identifier (the layout's prototypes).
    void registerCell(const QString& identifier, CellFactory factory);
    // A cell for the row: a reused one when there is one, else a new one; an identifier nobody
    // registered is a broken installation.
    [[nodiscard]] TableViewCell* dequeueReusableCell(const QString& identifier, IndexPath indexPath);

    // Asks the data source again for everything; the selection is cleared.
    void reloadData();
    [[nodiscard]] std::vector<TableViewCell*> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows() const;
    [[nodiscard]] TableViewCell* cellForRowAt(IndexPath indexPath) const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    [[nodiscard]] QRectF rectForRowAt(IndexPath indexPath) const;

    // Row height changes: between the two calls the screen changes what heightForRowAt answers;
    // endUpdates() asks again and moves the rows to their new heights in an animation. Calls nest.
    void beginUpdates();
    void endUpdates();

    // Selection. selectRow() and deselectRow() change it without telling the delegate.
    [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    [[nodiscard]] bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);
    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    // The selected rows, in the order in which they were selected.
    [[nodiscard]] const std::vector<IndexPath>& indexPathsForSelectedRows() const { return selected_; }
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const;

    // The row the keyboard acts on; none until the table has had keyboard focus.
    [[nodiscard]] std::optional<IndexPath> currentRow() const { return current_; }

    // The vertical scroll position of the content, as shown now.
    [[nodiscard]] double contentOffset() const;
    void setContentOffset(double y, bool animated = false);
    [[nodiscard]] double contentHeight() const { return contentHeight_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Row {
        IndexPath indexPath;
        double top;
        double height;
    };
    [[nodiscard]] QSize sightSize() const;
    void computeGeometry();
    void layoutVisible();
    void recycle(TableViewCell* cell, IndexPath indexPath);
    [[nodiscard]] double maximumOffset() const;
    void showOffset(QPointF offset);
    [[nodiscard]] bool isSelected(IndexPath indexPath) const;
    // What a click on the row, or Space or Return on it, does.
    void userSelect(IndexPath indexPath);
    void moveCurrentRow(int step);
    void scrollRowToVisible(IndexPath indexPath);
    void updateFocusRing();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double sectionHeaderTopPadding_ = 0;
    QMarginsF contentInset_;
    QMap<QString, CellFactory> factories_;
    std::map<QString, std::vector<TableViewCell*>> reusable_;
    std::vector<Row> rows_;
    std::vector<std::pair<double, double>> headers_; // top and height per section
    std::vector<QPointer<QWidget>> headerViews_;
    std::map<IndexPath, TableViewCell*> visible_;
    double contentHeight_ = 0;
    ScrollOffset* offset_;
    bool showingOffset_ = false;
    DragTracker drag_;
    QPointer<TableViewCell> pressed_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::vector<IndexPath> selected_;
    int updateDepth_ = 0;
    std::optional<IndexPath> current_;
    FocusRing* focusRing_;
    // Whether the keyboard was used since the last click (the focus ring shows only then).
    bool keyboardInUse_ = false;
};
