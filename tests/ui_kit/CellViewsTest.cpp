#include "ui_kit/CollectionView.h"
#include "platform/Scheduler.h"
#include "ui_kit/TableView.h"

#include <QLabel>
#include <QTest>

namespace {

class NumberCell final : public TableViewCell {
public:
    int shown = -1;
};

// One section per row, as the day list has.
class Rows final : public TableViewDataSource, public TableViewDelegate {
public:
    int count = 50;
    int made = 0;
    std::vector<IndexPath> selected;
    int headersMade = 0;

    int numberOfSections(TableView&) override { return count; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    TableViewCell* cellForRowAt(TableView& table, IndexPath path) override
    {
        auto* cell = static_cast<NumberCell*>(table.dequeueReusableCell(QStringLiteral("dayCell"), path));
        cell->shown = path.section;
        return cell;
    }
    double heightForRowAt(TableView&, IndexPath) override { return 96; }
    double heightForHeaderInSection(TableView&, int) override { return 4; }
    QWidget* viewForHeaderInSection(TableView&, int) override
    {
        ++headersMade;
        return new View;
    }
    void didSelectRowAt(TableView&, IndexPath path) override { selected.push_back(path); }
};

class Chips final : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::vector<int> selected;
    int numberOfItemsInSection(CollectionView&, int) override { return 12; }
    CollectionViewCell* cellForItemAt(CollectionView& view, IndexPath path) override
    {
        return view.dequeueReusableCell(QStringLiteral("statsCollectionCell"), path);
    }
    QSizeF sizeForItemAt(CollectionView&, IndexPath path) override { return QSizeF(path.row == 0 ? 120 : 50, 30); }
    void didSelectItemAt(CollectionView&, IndexPath path) override { selected.push_back(path.row); }
};

}

class CellViewsTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void onlyRowsInSightHaveCellsAndCellsAreReused()
    {
        Rows rows;
        TableView table;
        table.resize(300, 500);
        table.registerCell(QStringLiteral("dayCell"), [&rows] {
            ++rows.made;
            return new NumberCell;
        });
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        table.reloadData();
        // 100 points per section (4 of header, 96 of row): five rows fill the 500 points.
        QCOMPARE(int(table.visibleCells().size()), 5);
        const int madeAtFirst = rows.made;
        table.setContentOffset(2000);
        QCOMPARE(table.indexPathsForVisibleRows().front().section, 20);
        table.setContentOffset(4000);
        QVERIFY(rows.made <= madeAtFirst + 1);
        auto* cell = static_cast<NumberCell*>(table.cellForRowAt({ 40, 0 }));
        QVERIFY(cell);
        QCOMPARE(cell->shown, 40);
        // Each row lies below its section's 4-point header.
        QCOMPARE(table.rectForRowAt({ 40, 0 }).top(), 40 * 100.0 + 4);
    }

    void tappingARowSelectsIt()
    {
        Rows rows;
        TableView table;
        table.resize(300, 500);
        table.registerCell(QStringLiteral("dayCell"), [] { return new NumberCell; });
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.reloadData();
        QTest::mouseClick(table.windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
        QCOMPARE(rows.selected.size(), std::size_t(1));
        QCOMPARE(rows.selected.front().section, 1);
    }

    void horizontalFlowLaysItemsInOneRowAndScrollsAnimated()
    {
        Chips chips;
        CollectionView strip(CollectionView::ScrollDirection::horizontal);
        strip.resize(300, 40);
        strip.setSpacing(8, 8);
        strip.registerCell(QStringLiteral("statsCollectionCell"), [] { return new CollectionViewCell; });
        strip.setDataSource(&chips);
        strip.setDelegate(&chips);
        strip.show();
        strip.reloadData();
        QCOMPARE(strip.frameForItemAt({ 0, 0 }), QRectF(0, 0, 120, 30));
        QCOMPARE(strip.frameForItemAt({ 0, 1 }), QRectF(128, 0, 50, 30));
        QCOMPARE(strip.contentSize(), QSizeF(120 + 11 * 58, 30));
        strip.setContentOffset(QPointF(200, 0), true);
        Scheduler::main().advance(0.15);
        QVERIFY(strip.contentOffset().x() > 0 && strip.contentOffset().x() < 200);
        Scheduler::main().advance(0.2);
        QCOMPARE(strip.contentOffset().x(), 200.0);
        QVERIFY(strip.cellForItemAt({ 0, 5 }));
        QVERIFY(!strip.cellForItemAt({ 0, 0 }));
    }
};

QTEST_MAIN(CellViewsTest)
#include "CellViewsTest.moc"
