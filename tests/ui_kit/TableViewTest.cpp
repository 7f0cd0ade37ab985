/*
 * Exercises TableView with Choices as both data source and delegate: one row per section, 60 high
 * unless overridden, and every selection callback logged with the selection count at that moment.
 * init builds a 300×240 table on a virtual clock, registers the "choice" cell with a selected
 * background, and reloads once the window is exposed. clickRow turns a row's content rect into a
 * window point. The tests cover single and multiple selection, selection made in code, cell reuse
 * when scrolling, animated and nested height updates, dragging and coasting, keyboard navigation
 * with its focus ring, cells that animate during an animated scroll, and a bottom inset.
 */
#include "ui_kit/TableView.h"
#include "platform/Scheduler.h"
#include "ui_kit/FocusRing.h"

#include <QPushButton>
#include <QTest>

namespace {

// One row per section, as the onboarding lists have; rows record their selection events.
class Choices final : public TableViewDataSource, public TableViewDelegate {
public:
    // Number of sections. Each section holds exactly one row.
    int count = 6;
    double height = 60;
    // Per-row height overrides. Any row not listed here uses height.
    std::map<IndexPath, double> heights;
    QStringList events;

    int numberOfSections(TableView&) override { return count; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    TableViewCell* cellForRowAt(TableView& table, IndexPath path) override
    {
        return table.dequeueReusableCell(QStringLiteral("choice"), path);
    }
    double heightForRowAt(TableView&, IndexPath path) override
    {
        const auto found = heights.find(path);
        return found == heights.end() ? height : found->second;
    }
    // Logging the selection count at call time shows whether the row is already in the selection
    // when the delegate hears. For example, "deselect 1 (0 selected)" means the row was removed
    // first.
    void didSelectRow(TableView& table, IndexPath path) override
    {
        events << QStringLiteral("select %1 (%2 selected)")
                      .arg(path.section)
                      .arg(table.indexPathsForSelectedRows().size());
    }
    void didDeselectRow(TableView& table, IndexPath path) override
    {
        events << QStringLiteral("deselect %1 (%2 selected)")
                      .arg(path.section)
                      .arg(table.indexPathsForSelectedRows().size());
    }
};

// A screen written against the older name of the selection callback.
class OlderDelegate final : public TableViewDataSource, public TableViewDelegate {
public:
    // Every path reported through the older callback name, in order.
    std::vector<IndexPath> selected;
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    TableViewCell* cellForRowAt(TableView& table, IndexPath path) override
    {
        return table.dequeueReusableCell(QStringLiteral("choice"), path);
    }
    void didSelectRowAt(TableView&, IndexPath path) override { selected.push_back(path); }
};

// Reduces paths to their section numbers in the same order, to match the expected lists, which
// name rows by section.
std::vector<int> sections(const std::vector<IndexPath>& paths)
{
    std::vector<int> result;
    for (const IndexPath& path : paths)
        result.push_back(path.section);
    return result;
}

}

class TableViewTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The clock is switched before the table exists, so fades and scroll animations run only
        // when advance is called.
        Scheduler::main().useVirtualClock();
        choices_ = std::make_unique<Choices>();
        table_ = std::make_unique<TableView>();
        table_->resize(300, 240);
        // Every new cell gets a selected background view, which is what the selection and fade
        // checks read.
        table_->registerCell(QStringLiteral("choice"), [] {
            auto* cell = new TableViewCell;
            cell->setSelectedBackgroundView(new View);
            return cell;
        });
        table_->setDataSource(choices_.get());
        table_->setDelegate(choices_.get());
        table_->show();
        QVERIFY(QTest::qWaitForWindowExposed(table_.get()));
        table_->reloadData();
    }
    void cleanup()
    {
        table_.reset();
        choices_.reset();
    }

    void clicksSelectRowsInOrderAndReportDeselections_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<std::vector<int>>("clicks");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<QStringList>("events");
        // Each row lists the clicks by section, the selection expected afterwards (in selection
        // order) and the delegate log expected.
        QTest::newRow("single: a second row replaces the first")
            << false << std::vector<int> { 1, 3 } << std::vector<int> { 3 }
            << QStringList { "select 1 (1 selected)", "deselect 1 (0 selected)", "select 3 (1 selected)" };
        // In single mode, clicking the selected row again sends select again and no deselect.
        QTest::newRow("single: the selected row again stays selected")
            << false << std::vector<int> { 2, 2 } << std::vector<int> { 2 }
            << QStringList { "select 2 (1 selected)", "select 2 (1 selected)" };
        QTest::newRow("multiple: rows in the order of selection")
            << true << std::vector<int> { 3, 0, 2 } << std::vector<int> { 3, 0, 2 }
            << QStringList { "select 3 (1 selected)", "select 0 (2 selected)", "select 2 (3 selected)" };
        // In multiple mode, clicking a selected row again deselects it and keeps the order of the
        // rest.
        QTest::newRow("multiple: a selected row clicked again is deselected")
            << true << std::vector<int> { 3, 0, 3 } << std::vector<int> { 0 }
            << QStringList { "select 3 (1 selected)", "select 0 (2 selected)", "deselect 3 (1 selected)" };
        QTest::newRow("multiple: the last deselection leaves none")
            << true << std::vector<int> { 1, 1 } << std::vector<int> {}
            << QStringList { "select 1 (1 selected)", "deselect 1 (0 selected)" };
    }
    void clicksSelectRowsInOrderAndReportDeselections()
    {
        QFETCH(bool, multiple);
        QFETCH(std::vector<int>, clicks);
        QFETCH(std::vector<int>, selected);
        QFETCH(QStringList, events);
        table_->setAllowsMultipleSelection(multiple);
        for (int section : clicks)
            clickRow(section);
        QCOMPARE(sections(table_->indexPathsForSelectedRows()), selected);
        QCOMPARE(choices_->events, events);
        // At 240 high with 60 per row, sections 0 to 3 are all on screen, so each has a cell whose
        // state can be checked.
        for (int section = 0; section < 4; ++section) {
            const bool isSelected = std::find(selected.begin(), selected.end(), section) != selected.end();
            QCOMPARE(table_->cellForRowAt({ section, 0 })->isSelected(), isSelected);
        }
    }

    void withoutSelectionAClickSelectsNothing()
    {
        // With selection turned off, a click neither selects nor calls the delegate.
        table_->setAllowsSelection(false);
        clickRow(1);
        QVERIFY(table_->indexPathsForSelectedRows().empty());
        QVERIFY(choices_->events.isEmpty());
    }

    void theOlderCallbackNameStillHearsSelections()
    {
        OlderDelegate older;
        table_->setDataSource(&older);
        table_->setDelegate(&older);
        table_->reloadData();
        // The point lies 20 below 44, which the expected path shows to be row 1 of section 0.
        QTest::mouseClick(table_->windowHandle(), Qt::LeftButton, {}, QPoint(150, 44 + 20));
        QCOMPARE(older.selected, (std::vector<IndexPath> { { 0, 1 } }));
    }

    void selectionChangesInCodeTellNoDelegateAndFadeWhenAnimated()
    {
        // An unanimated select shows the background at full alpha straight away.
        table_->selectRow({ 2, 0 }, false);
        TableViewCell* cell = table_->cellForRowAt({ 2, 0 });
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 1.0);
        // Deselecting in code, animated or not, calls no delegate method.
        table_->deselectRow({ 2, 0 }, true);
        QVERIFY(table_->indexPathsForSelectedRows().empty());
        QVERIFY(choices_->events.isEmpty());
        // The selected background fades out instead of vanishing.
        Scheduler::main().advance(TableViewCell::selectionFadeDuration / 2);
        const double halfway = View::presentationAlpha(cell->selectedBackgroundView());
        QVERIFY2(halfway > 0.05 && halfway < 0.95, qPrintable(QString::number(halfway)));
        Scheduler::main().advance(TableViewCell::selectionFadeDuration);
        QCOMPARE(View::presentationAlpha(cell->selectedBackgroundView()), 0.0);
    }

    void aCellScrolledBackInShowsItsRowsSelection()
    {
        // Forty rows of 60 make the content 2400 high, so scrolling has to reuse cells.
        choices_->count = 40;
        table_->reloadData();
        table_->setAllowsMultipleSelection(true);
        clickRow(0);
        // At 1200 the top visible row is section 20, so row 0 has no cell.
        table_->setContentOffset(1200);
        QVERIFY(!table_->cellForRowAt({ 0, 0 }));
        // The cell that row 0 had now shows another, unselected row.
        for (TableViewCell* cell : table_->visibleCells())
            QVERIFY(!cell->isSelected());
        // Scrolled back, row 0 gets a cell again, and that cell shows the row's stored selection.
        table_->setContentOffset(0);
        QVERIFY(table_->cellForRowAt({ 0, 0 })->isSelected());
    }

    void rowHeightChangesMoveTheRowsInAnAnimation()
    {
        // The height change is read inside the update block. At endUpdates the layout changes at
        // once, but the cells slide over updateDuration.
        table_->beginUpdates();
        choices_->heights[{ 0, 0 }] = 0;
        table_->endUpdates();
        TableViewCell* first = table_->cellForRowAt({ 0, 0 });
        TableViewCell* second = table_->cellForRowAt({ 1, 0 });
        // The row's rect already has its new place, while the cell is still at its old top of 60.
        QCOMPARE(table_->rectForRowAt({ 1, 0 }).top(), 0.0);
        QCOMPARE(second->geometry().top(), 60);
        Scheduler::main().advance(TableView::updateDuration / 2);
        QVERIFY(second->geometry().top() > 0 && second->geometry().top() < 60);
        QVERIFY(first->geometry().height() > 0 && first->geometry().height() < 60);
        Scheduler::main().advance(TableView::updateDuration);
        QCOMPARE(second->geometry().top(), 0);
        QCOMPARE(first->geometry().height(), 0);

        // Opening it again: nested updates apply once, at the outer end.
        table_->beginUpdates();
        // A nested begin and end pair does not apply anything. The layout is unchanged until the
        // outer endUpdates.
        table_->beginUpdates();
        choices_->heights[{ 0, 0 }] = 84;
        table_->endUpdates();
        QCOMPARE(table_->rectForRowAt({ 1, 0 }).top(), 0.0);
        table_->endUpdates();
        QCOMPARE(table_->rectForRowAt({ 1, 0 }).top(), 84.0);
        // The extra 0.05 s ends the slide, so the cell sits at the row's new top of 84.
        Scheduler::main().advance(TableView::updateDuration + 0.05);
        QCOMPARE(table_->cellForRowAt({ 1, 0 })->geometry().top(), 84);
    }

    void aDragScrollsAndAQuickReleaseCoastsOn()
    {
        choices_->count = 40;
        table_->reloadData();
        QWindow* window = table_->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(150, 200));
        // The pointer moves up 100 pixels in ten steps, one frame apart. The offset lands just
        // under 100 because the first movement goes into the slop.
        for (int y = 190; y >= 100; y -= 10) {
            Scheduler::main().advance(1.0 / 60);
            QTest::mouseMove(window, QPoint(150, y));
        }
        // The content follows the pointer once it has moved beyond a click's slop.
        const double dragged = table_->contentOffset();
        QVERIFY2(dragged > 80 && dragged <= 100, qPrintable(QString::number(dragged)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 100));
        // A drag is no click: nothing is selected.
        QVERIFY(choices_->events.isEmpty());
        // After release the content keeps moving: two seconds later it has travelled more than
        // another 100.
        Scheduler::main().advance(2);
        QVERIFY2(table_->contentOffset() > dragged + 100, qPrintable(QString::number(table_->contentOffset())));

        // A press stops the coasting content where it is.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(150, 200));
        for (int y = 190; y >= 100; y -= 10) {
            Scheduler::main().advance(1.0 / 60);
            QTest::mouseMove(window, QPoint(150, y));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 100));
        Scheduler::main().advance(0.1);
        const double coasting = table_->contentOffset();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(150, 100));
        Scheduler::main().advance(1);
        // A full second after the press the offset has not moved.
        QCOMPARE(table_->contentOffset(), coasting);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 100));
    }

    void theKeyboardMovesTheCurrentRowAndSelectsIt()
    {
        // Ten rows make the content 600 high, so the largest offset is 600 - 240 = 360.
        choices_->count = 10;
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("before"), &window);
        before->setGeometry(0, 0, 100, 30);
        // Parented into a window with a button before it, so Tab can carry focus from the button
        // into the table.
        table_->setParent(&window);
        table_->setGeometry(0, 40, 300, 240);
        table_->reloadData();
        table_->setAllowsMultipleSelection(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(table_->hasFocus());
        // Gaining focus makes row 0 current.
        QCOMPARE(table_->currentRow(), IndexPath({ 0, 0 }));
        // In multiple mode Space, Return and Enter each toggle the current row. Down, Space
        // selects 1. Down, Return selects 2. Enter then toggles 2 off, leaving {1}.
        QTest::keyClick(table_.get(), Qt::Key_Down);
        QTest::keyClick(table_.get(), Qt::Key_Space);
        QTest::keyClick(table_.get(), Qt::Key_Down);
        QTest::keyClick(table_.get(), Qt::Key_Return);
        QCOMPARE(sections(table_->indexPathsForSelectedRows()), (std::vector<int> { 1, 2 }));
        QTest::keyClick(table_.get(), Qt::Key_Enter);
        QCOMPARE(sections(table_->indexPathsForSelectedRows()), (std::vector<int> { 1 }));
        // Moving past the bottom of the sight scrolls the current row in.
        QTest::keyClick(table_.get(), Qt::Key_End);
        Scheduler::main().advance(1);
        QCOMPARE(table_->currentRow(), IndexPath({ 9, 0 }));
        // The offset that brings the last row into view is 600 - 240 = 360.
        QCOMPARE(table_->contentOffset(), 10 * 60.0 - 240);
        // The keyboard's row is outlined until the pointer takes over.
        auto* ring = table_->viewport()->findChild<FocusRing*>();
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->geometry().center().y(), table_->cellForRowAt({ 9, 0 })->geometry().center().y());
        // A pointer click, here at y 20, hides the ring.
        QTest::mouseClick(table_->viewport(), Qt::LeftButton, {}, QPoint(150, 20));
        QVERIFY(!ring->isVisible());
        // The window owns the table now and takes it down with it.
        static_cast<void>(table_.release());
    }

    // As the statistics rows do: a cell is set up inside an animation block of its own.
    void cellsMadeDuringAnAnimatedScrollMayStartAnimations()
    {
        // Every cell this source makes starts a zero-length animation of its own, while the table
        // itself is in an animated scroll.
        class Animating final : public TableViewDataSource {
        public:
            int numberOfRowsInSection(TableView&, int) override { return 100; }
            TableViewCell* cellForRowAt(TableView& table, IndexPath path) override
            {
                TableViewCell* cell = table.dequeueReusableCell(QStringLiteral("choice"), path);
                View::animate(0, [&] { View::setAlpha(cell->contentView(), 0.5); });
                return cell;
            }
        } animating;
        table_->setDataSource(&animating);
        table_->reloadData();
        table_->setContentOffset(3000, true);
        Scheduler::main().advance(1);
        // Heights still come from choices_, the delegate, so at 3000 the first visible row is 3000
        // / 60 = 50.
        QCOMPARE(table_->contentOffset(), 3000.0);
        QCOMPARE(table_->indexPathsForVisibleRows().front().row, int(3000 / choices_->height));
        // animating is local to this function, so the table is pointed back at choices_ before
        // animating goes out of scope.
        table_->setDataSource(choices_.get());
    }

    void aBottomInsetLetsTheLastRowScrollClearOfIt()
    {
        choices_->count = 10;
        // With a 120 bottom inset, the offset is clamped at 600 + 120 - 240 = 480 rather than 360.
        table_->setContentInset(QMarginsF(0, 0, 0, 120));
        table_->setContentOffset(10000);
        QCOMPARE(table_->contentOffset(), 10 * 60.0 + 120 - 240);
    }

private:
    void clickRow(int section)
    {
        // rectForRowAt gives content coordinates. Subtracting the offset gives the row's place in
        // the window, because the table fills its window from the top.
        const QRectF row = table_->rectForRowAt({ section, 0 }).translated(0, -table_->contentOffset());
        QTest::mouseClick(table_->windowHandle(), Qt::LeftButton, {}, row.center().toPoint());
        // Half a second lets whatever the click started run out before the next step.
        Scheduler::main().advance(0.5);
    }

    std::unique_ptr<Choices> choices_;
    std::unique_ptr<TableView> table_;
};

QTEST_MAIN(TableViewTest)
#include "TableViewTest.moc"
