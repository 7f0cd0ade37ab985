#pragma once

#include "ui_kit/View.h"

#include <QAbstractScrollArea>
#include <QMap>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0; // also the item of a collection view
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// One row of a table view, reused for other rows as the table scrolls. Subviews go into the
// content view; the selected-background view shows while the row is highlighted.
class TableViewCell : public View {
    Q_OBJECT

public:
    explicit TableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] View* contentView() const { return contentView_; }
    [[nodiscard]] QWidget* selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(QWidget* view);

    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    // Called before the cell is handed out again for another row.
    virtual void prepareForReuse() { }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TableView;
    QString reuseIdentifier_;
    View* contentView_;
    QPointer<QWidget> selectedBackgroundView_;
    bool highlighted_ = false;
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
    virtual void didSelectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) { }
    virtual void willDisplay(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) { }
    virtual void didEndDisplaying(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) { }
};

// A vertically scrolling list of sections of rows. Only the rows in sight have cells; a cell that
// scrolls out is kept for reuse and handed out again by dequeueReusableCell().
class TableView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    using CellFactory = std::function<TableViewCell*()>;

    explicit TableView(QWidget* parent = nullptr);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    [[nodiscard]] double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    [[nodiscard]] double sectionHeaderTopPadding() const { return sectionHeaderTopPadding_; }
    void setSectionHeaderTopPadding(double padding) { sectionHeaderTopPadding_ = padding; }

    // The cells of an identifier (the layout's prototypes).
    void registerCell(const QString& identifier, CellFactory factory);
    // A cell for the row: a reused one when there is one, else a new one; an identifier nobody
    // registered is a broken installation.
    [[nodiscard]] TableViewCell* dequeueReusableCell(const QString& identifier, IndexPath indexPath);

    void reloadData();
    [[nodiscard]] std::vector<TableViewCell*> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows() const;
    [[nodiscard]] TableViewCell* cellForRowAt(IndexPath indexPath) const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    [[nodiscard]] QRectF rectForRowAt(IndexPath indexPath) const;

    [[nodiscard]] double contentOffset() const;
    void setContentOffset(double y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Row {
        IndexPath indexPath;
        double top;
        double height;
    };
    void computeGeometry();
    void layoutVisible();
    void recycle(TableViewCell* cell, IndexPath indexPath);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double sectionHeaderTopPadding_ = 0;
    QMap<QString, CellFactory> factories_;
    std::map<QString, std::vector<TableViewCell*>> reusable_;
    std::vector<Row> rows_;
    std::vector<std::pair<double, double>> headers_; // top and height per section
    std::vector<QPointer<QWidget>> headerViews_;
    std::map<IndexPath, TableViewCell*> visible_;
    double contentHeight_ = 0;
    QPointer<TableViewCell> pressed_;
    QPoint pressPosition_;
};
