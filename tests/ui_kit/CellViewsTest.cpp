/*
 * Drives the table and collection views with two in-file data sources on the virtual clock. Rows
 * gives one fixed-height row per section and counts the cells and headers the table asks for.
 * Chips gives twelve horizontal items, the first wider, and records delegate selections. The tests
 * check that only rows in sight get cells and that cells are reused, and that taps select. They
 * check exact flow layout and scroll positions, how drags and the wheel split between a page and a
 * nested strip, and keyboard navigation.
 */
#include "Wheel.h"
#include "platform/Scheduler.h"
#include "ui_kit/CollectionView.h"
#include "ui_kit/ScrollView.h"
#include "ui_kit/TableView.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// The section this cell was last configured for, so a test can see which row a reused cell now
// shows; -1 means never configured.
class NumberCell final : public TableViewCell {
public:
    int shown = -1;
};

// One section per row, as the day list has.
class Rows final : public TableViewDataSource, public TableViewDelegate {
public:
    // count sets the number of sections; made is bumped by the factory each test registers,
    // headersMade by viewForHeaderInSection.
    int count = 50;
    int made = 0;
    std::vector<IndexPath> selected;
    int headersMade = 0;

    int numberOfSections(TableView&) override { return count; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    TableViewCell* cellForRowAt(TableView& table, IndexPath path) override
    {
        // The cast holds only because both table tests register "dayCell" with a factory that
        // makes NumberCell.
        auto* cell = static_cast<NumberCell*>(table.dequeueReusableCell(QStringLiteral("dayCell"), path));
        cell->shown = path.section;
        return cell;
    }
    // A 96-point row plus a 4-point header gives the 100 points per section that the offset
    // arithmetic in the tests relies on.
    double heightForRowAt(TableView&, IndexPath) override { return 96; }
    double heightForHeaderInSection(TableView&, int) override { return 4; }
    QWidget* viewForHeaderInSection(TableView&, int) override
    {
        ++headersMade;
        // A new header view is made on each call; the counter shows how often the table asked.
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
    // Item 0 is 120 wide and the rest 50, so with 8-point spacing item n>0 starts at 128 +
    // (n-1)*58.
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
        // 2000 points at 100 per section puts section 20 at the top.
        table.setContentOffset(2000);
        QCOMPARE(table.indexPathsForVisibleRows().front().section, 20);
        table.setContentOffset(4000);
        // Scrolling to 4000 makes at most one new cell, so cells leaving sight are dequeued again
        // rather than built afresh.
        QVERIFY(rows.made <= madeAtFirst + 1);
        auto* cell = static_cast<NumberCell*>(table.cellForRowAt({ 40, 0 }));
        QVERIFY(cell);
        // The cell for section 40 was reconfigured by cellForRowAt, so it shows 40.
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
        // y 150 lies in section 1 (100..200), inside its row, which starts at 104.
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
        // Content is 120 plus eleven 58-point steps (50 wide plus 8 gap) = 758, with no trailing
        // gap after item 11.
        QCOMPARE(strip.contentSize(), QSizeF(120 + 11 * 58, 30));
        // Animated offset: at 0.15 s it is part way, and by 0.35 s it has arrived at 200.
        strip.setContentOffset(QPointF(200, 0), true);
        Scheduler::main().advance(0.15);
        QVERIFY(strip.contentOffset().x() > 0 && strip.contentOffset().x() < 200);
        Scheduler::main().advance(0.2);
        QCOMPARE(strip.contentOffset().x(), 200.0);
        // With 200..500 in sight, item 5 (360..410) has a cell and item 0 (0..120) has none.
        QVERIFY(strip.cellForItemAt({ 0, 5 }));
        QVERIFY(!strip.cellForItemAt({ 0, 0 }));
    }

    // Items: 120, then eleven of 50, 8 apart; the strip is 300 wide, so offsets run from 0 to 458.
    void selectingAnItemCentresItWithinTheContent_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<ScrollPosition>("position");
        QTest::addColumn<double>("offset");
        // Centring item 0 would need a negative offset, so it is clamped to 0.
        QTest::newRow("centred: the first item keeps the start") << 0 << ScrollPosition::centeredHorizontally << 0.0;
        // Item 5 starts at 128 + 4*58 = 360; its centre, 385, minus half the 300 width gives 235.
        QTest::newRow("centred: item 5 in the middle")
            << 5 << ScrollPosition::centeredHorizontally << 128 + 4 * 58 + 25 - 150.0;
        // Item 11's centre, 733, minus 150 would be 583, which is clamped to the largest offset,
        // 458.
        QTest::newRow("centred: the last item stops at the end") << 11 << ScrollPosition::centeredHorizontally << 458.0;
        QTest::newRow("left edge") << 3 << ScrollPosition::left << 128 + 2 * 58.0;
        // Item 6 spans 418..468, and aligning its right edge with the 300-wide view gives 168.
        QTest::newRow("right edge") << 6 << ScrollPosition::right << 128 + 5 * 58 + 50 - 300.0;
        QTest::newRow("none: no scrolling") << 8 << ScrollPosition::none << 0.0;
    }
    void selectingAnItemCentresItWithinTheContent()
    {
        QFETCH(int, item);
        QFETCH(ScrollPosition, position);
        QFETCH(double, offset);
        Chips chips;
        CollectionView strip(CollectionView::ScrollDirection::horizontal);
        showStrip(strip, chips);
        strip.selectItem({ 0, item }, false, position);
        QCOMPARE(strip.contentOffset().x(), offset);
        QCOMPARE(strip.indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, item } }));
        // Selecting in code tells the delegate nothing.
        QVERIFY(chips.selected.empty());
        // The cell check runs only when the item has a cell in sight.
        if (auto* cell = strip.cellForItemAt({ 0, item }))
            QVERIFY(cell->isSelected());

        // Animated, it moves there on the frame clock.
        strip.setContentOffset(QPointF(0, 0));
        strip.selectItem({ 0, item }, true, position);
        Scheduler::main().advance(0.5);
        QCOMPARE(strip.contentOffset().x(), offset);
    }

    void aSidewaysDragScrollsTheStripAndIsNoClick()
    {
        Chips chips;
        CollectionView strip(CollectionView::ScrollDirection::horizontal);
        showStrip(strip, chips);
        QWindow* window = strip.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(250, 15));
        // Ten moves of 10 points, one per frame, carry the pointer 100 points left.
        for (int x = 240; x >= 150; x -= 10) {
            Scheduler::main().advance(1.0 / 60);
            QTest::mouseMove(window, QPoint(x, 18));
        }
        Scheduler::main().advance(0.2);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 18));
        QVERIFY(chips.selected.empty());
        // The strip follows the drag but may fall short of the pointer's 100 points, never past
        // them, and it stays at y 0.
        QVERIFY2(strip.contentOffset().x() > 80 && strip.contentOffset().x() <= 100,
            qPrintable(QString::number(strip.contentOffset().x())));
        QCOMPARE(strip.contentOffset().y(), 0.0);

        // A click still selects.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(chips.selected.size(), std::size_t(1));
    }

    void theWheelOverAStripScrollsThePageDownAndTheStripSideways_data()
    {
        QTest::addColumn<bool>("chipStrip");
        QTest::addColumn<QPoint>("turn");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("stripAtItsEnd");
        QTest::addColumn<double>("pageMoves");
        QTest::addColumn<double>("stripMoves");
        // Each is one notch of 120 in Qt angle-delta units; the row names take negative y as down
        // and negative x as right.
        const QPoint down(0, -120);
        const QPoint right(-120, 0);
        for (const bool chipStrip : { true, false }) {
            const char* strip = chipStrip ? "chip strip" : "sideways scroll view";
            // Every row that moves something expects one notch to move the chosen view by 60
            // points.
            QTest::addRow("%s: a turn down scrolls the page", strip)
                << chipStrip << down << Qt::KeyboardModifiers() << false << 60.0 << 0.0;
            QTest::addRow("%s: a turn down at the strip's end scrolls the page", strip)
                << chipStrip << down << Qt::KeyboardModifiers() << true << 60.0 << 0.0;
            QTest::addRow("%s: a sideways turn scrolls the strip", strip)
                << chipStrip << right << Qt::KeyboardModifiers() << false << 0.0 << 60.0;
            QTest::addRow("%s: Shift and a turn down scroll the strip", strip)
                << chipStrip << down << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 0.0 << 60.0;
            // At the strip's end a further sideways turn moves neither the strip nor the page.
            QTest::addRow("%s: a sideways turn past the strip's end moves nothing", strip)
                << chipStrip << right << Qt::KeyboardModifiers() << true << 0.0 << 0.0;
            QTest::addRow("%s: Shift and a turn past the strip's end move nothing", strip)
                << chipStrip << down << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << 0.0 << 0.0;
        }
    }
    void theWheelOverAStripScrollsThePageDownAndTheStripSideways()
    {
        QFETCH(bool, chipStrip);
        QFETCH(QPoint, turn);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, stripAtItsEnd);
        QFETCH(double, pageMoves);
        QFETCH(double, stripMoves);
        Chips chips;
        ScrollView page;
        page.resize(300, 400);
        page.setContentSize(QSizeF(300, 1200));
        // 1200 points of content in a 400-point page, starting at 200, leave room to scroll both
        // ways.
        page.setContentOffset(QPointF(0, 200));
        CollectionView* chipView = nullptr;
        ScrollView* sideways = nullptr;
        QWidget* strip = nullptr;
        if (chipStrip) {
            chipView = new CollectionView(CollectionView::ScrollDirection::horizontal);
            chipView->setSpacing(8, 8);
            chipView->registerCell(QStringLiteral("statsCollectionCell"), [] { return new CollectionViewCell; });
            chipView->setDataSource(&chips);
            chipView->setDelegate(&chips);
            strip = chipView;
        } else {
            sideways = new ScrollView;
            sideways->setContentSize(QSizeF(900, 40));
            strip = sideways;
        }
        View::addSubview(page.contentView(), strip);
        // The strip sits at y 300 in page content, inside the 200..600 in sight.
        strip->setGeometry(0, 300, 300, 40);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (chipView)
            chipView->reloadData();
        const auto stripOffset
            = [&] { return chipView ? chipView->contentOffset().x() : sideways->contentOffset().x(); };
        // The chip view's end comes from its content width minus its own width; the scroll view
        // reports its end directly.
        if (stripAtItsEnd && chipView)
            chipView->setContentOffset(QPointF(chipView->contentSize().width() - chipView->width(), 0));
        else if (stripAtItsEnd)
            sideways->setContentOffset(sideways->maximumContentOffset());
        const double stripBefore = stripOffset();
        // Checks that moving to the end really shifted the strip, so the rows expecting no move
        // mean something.
        QVERIFY(!stripAtItsEnd || stripBefore > 0);

        // Over a chip, or over the sideways view's content: the widget the pointer is on takes it first.
        turnWheel(page, strip->mapTo(&page, QPoint(20, 20)), turn, modifiers);
        QCOMPARE(page.contentOffset(), QPointF(0, 200 + pageMoves));
        QCOMPARE(stripOffset(), stripBefore + stripMoves);
    }

    void theKeyboardWalksTheItemsAndSelects()
    {
        Chips chips;
        CollectionView strip(CollectionView::ScrollDirection::horizontal);
        showStrip(strip, chips);
        strip.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&strip));
        QVERIFY(strip.hasFocus());
        // The first arrow makes the first item current.
        QTest::keyClick(&strip, Qt::Key_Right);
        QTest::keyClick(&strip, Qt::Key_Right);
        QTest::keyClick(&strip, Qt::Key_Right);
        // With the first arrow picking item 0, three Rights make item 2 current and Space selects
        // it. End jumps to item 11, and Return selects that.
        QTest::keyClick(&strip, Qt::Key_Space);
        QTest::keyClick(&strip, Qt::Key_End);
        QTest::keyClick(&strip, Qt::Key_Return);
        QCOMPARE(chips.selected, (std::vector<int> { 2, 11 }));
        Scheduler::main().advance(0.5);
        // The current item was scrolled into sight.
        QCOMPARE(strip.contentOffset().x(), 458.0);
    }

private:
    // Gives every strip test the same 300 by 40 view with 8-point spacing, reloaded only after the
    // window is exposed.
    static void showStrip(CollectionView& strip, Chips& chips)
    {
        strip.resize(300, 40);
        strip.setSpacing(8, 8);
        strip.registerCell(QStringLiteral("statsCollectionCell"), [] { return new CollectionViewCell; });
        strip.setDataSource(&chips);
        strip.setDelegate(&chips);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.reloadData();
    }
};

QTEST_MAIN(CellViewsTest)
#include "CellViewsTest.moc"
