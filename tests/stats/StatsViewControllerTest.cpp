/*
 * Drives the statistics screen inside a real window and checks its rows, chip strips and graphs as
 * a user sees them. Helpers find a row's cell and a chip by index, click at a widget's centre, and
 * scroll the table while advancing the virtual clock so that motion settles. Several tests use the
 * smallest window, where only part of the table is in sight, so scrolling to the end reuses the
 * first row's cell for the last row. Those tests check that the controller keeps each row's
 * selected chip, strip offset and graph apart from the cell that shows it.
 */
#include "../persistence/TemporaryDataDirectory.h"
#include "StatsHistory.h"
#include "TemporarySettings.h"
#include "Wheel.h"

#include "controls/AccidentalLabel.h"
#include "controls/BarGraphView.h"
#include "platform/Scheduler.h"
#include "stats/QuestionTypeCollectionView.h"
#include "stats/StatsCollectionViewCell.h"
#include "stats/StatsTableViewCell.h"
#include "stats/StatsViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QTest>

#include <memory>

namespace {

// The smallest window: two rows in sight at once, so that scrolling from one end of the table to the
// other hands the first row's cell to the last row.
constexpr int smallHeight = Window::minimumSize.height();

// Yields null when the row has no cell in sight, which tests use to tell that a row has scrolled
// away.
StatsTableViewCell* rowCell(StatsViewController& screen, int row)
{
    return qobject_cast<StatsTableViewCell*>(screen.tableView()->cellForRowAt({ 0, row }));
}

// Item 0 is the Overall Mastery chip, so a label's chip sits at its answer index plus one.
StatsCollectionViewCell* chip(StatsTableViewCell& cell, int item)
{
    return qobject_cast<StatsCollectionViewCell*>(cell.collectionView()->cellForItemAt({ 0, item }));
}

// A chip counts as highlighted when it has a background colour that is not fully transparent.
bool isHighlighted(StatsCollectionViewCell* chip)
{
    const std::optional<QColor> color = View::backgroundColor(chip);
    return color && color->alpha() > 0;
}

// The items whose chips are highlighted, among those in sight.
QList<int> highlightedChips(StatsTableViewCell& cell)
{
    QList<int> items;
    // 13 covers the longest strip, Overall Mastery plus twelve answers; chips out of sight give
    // null and are skipped.
    for (int item = 0; item < 13; ++item) {
        if (StatsCollectionViewCell* shown = chip(cell, item); shown && isHighlighted(shown))
            items.append(item);
    }
    return items;
}

void tap(Window& window, QWidget* target)
{
    // The point is mapped into window coordinates, so the click goes through the window to
    // whatever lies there.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, target->rect().center()));
}

// Scrolls the table as the wheel does and lets it settle.
void scrollTableTo(StatsViewController& screen, double y)
{
    screen.tableView()->setContentOffset(y);
    QCoreApplication::processEvents();
    // A full virtual second lets any scrolling motion finish before the caller looks at the rows.
    Scheduler::main().advance(1);
}

// The offset is clamped to the table's end, as the checks against bottom show; 1e6 overshoots it.
void scrollTableToBottom(StatsViewController& screen) { scrollTableTo(screen, 1e6); }

// The statistics screen alone in the smallest window, once the window is shown.
StatsViewController* showInSmallWindow(Window& window)
{
    auto* screen = new StatsViewController;
    window.setRootViewController(screen);
    window.resize(Window::defaultSize.width(), smallHeight);
    window.makeKeyAndVisible();
    // Null when the window was never exposed; callers QVERIFY the result before use.
    return QTest::qWaitForWindowExposed(&window) ? screen : nullptr;
}

}

class StatsViewControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        data_ = std::make_unique<TemporaryDataDirectory>();
        settings_.reset();
        settings_.defaults().set(QStringLiteral("displayMode"), 0);
        Scheduler::main().useVirtualClock();
    }
    void cleanup() { data_.reset(); }

    void statisticsIsTheSecondTab()
    {
        Storyboard& main = Storyboard::named(QStringLiteral("Main"));
        QVERIFY(main.hasTab(1));
        // Tab 1 of the Main storyboard must build this controller; the unique_ptr deletes it at
        // the end.
        std::unique_ptr<ViewController> screen(main.instantiateTab(1));
        QVERIFY(qobject_cast<StatsViewController*>(screen.get()));
        QCOMPARE(screen->tabBarItem().title, QStringLiteral("Statistics"));
        QCOMPARE(screen->tabBarItem().imageName, QStringLiteral("tab_stats"));
    }

    void firstDisplayShowsEveryModesMasteryWithItsFirstChipHighlighted()
    {
        // Intervals mastery averaging 0.75 a day ago: that row shows two bars, and today's carries
        // the value forward.
        StatsHistory::addMastery(TrainingMode::intervals, { 0.5f, 1 }, StatsHistory::day(1));
        Window window;
        auto* screen = new StatsViewController;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();

        // The default window fits all three rows.
        QCOMPARE(screen->tableView()->visibleCells().size(), std::size_t(3));
        for (int row = 0; row < 3; ++row) {
            StatsTableViewCell* cell = rowCell(*screen, row);
            QVERIFY(cell);
            // Rows follow the order of TrainingMode::all().
            QCOMPARE(cell->trainingMode(), TrainingMode::all()[std::size_t(row)]);
            QCOMPARE(cell->graphDataType(), StatsTableViewCell::overallMastery);
            QCOMPARE(highlightedChips(*cell), QList<int> { 0 });
            QCOMPARE(chip(*cell, 0)->label()->text(), QStringLiteral("Overall Mastery"));
            QCOMPARE(cell->collectionView()->contentOffset().x(), 0.0);
        }
        QCOMPARE(rowCell(*screen, 1)->graph()->value(1), 0.75);
        // The notes row has no mastery record, so it shows its empty state.
        QVERIFY(rowCell(*screen, 0)->noData());
    }

    void chipsShowTheModesAnswerLabelsAndFitTheirText_data()
    {
        // displayMode 0 names notes with sharps and 3 in solfège with flats. Counts include the
        // Overall Mastery chip, so 13 is twelve answers and 10 is nine chords.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<QStringList>("firstChips");
        QTest::addColumn<int>("count");
        QTest::newRow("notes with sharps") << 0 << 0 << QStringList { "Overall Mastery", "C", "C♯", "D" } << 13;
        QTest::newRow("notes in solfège with flats")
            << 0 << 3 << QStringList { "Overall Mastery", "Do", "Re♭", "Re" } << 13;
        QTest::newRow("intervals") << 1 << 0 << QStringList { "Overall Mastery", "m2", "M2", "m3" } << 13;
        QTest::newRow("chords") << 2 << 0 << QStringList { "Overall Mastery", "maj", "min", "aug" } << 10;
    }
    void chipsShowTheModesAnswerLabelsAndFitTheirText()
    {
        QFETCH(int, row);
        QFETCH(int, displayMode);
        QFETCH(QStringList, firstChips);
        QFETCH(int, count);
        settings_.defaults().set(QStringLiteral("displayMode"), displayMode);
        Window window;
        auto* screen = new StatsViewController;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();

        QuestionTypeCollectionView* strip = rowCell(*screen, row)->collectionView();
        // Asked of the controller, which answers as the strip's data source.
        QCOMPARE(screen->numberOfItemsInSection(*strip, 0), count);
        for (int item = 0; item < firstChips.size(); ++item) {
            StatsCollectionViewCell* shown = chip(*rowCell(*screen, row), item);
            QVERIFY(shown);
            QCOMPARE(shown->label()->text(), firstChips[item]);
            // The whole text in sight, with the chip's padding around it.
            QCOMPARE(shown->height(), 32);
            QCOMPARE(shown->width(), shown->label()->sizeHint().width() + 20);
        }
    }

    void tappingAChipSwitchesOnlyItsRow()
    {
        // M2's 1 of 4 today, shown as 0.25 once the intervals row switches to that label.
        StatsHistory::addProgress(StatsHistory::day(0), QStringLiteral("M2"), 1, 4);
        Window window;
        auto* screen = new StatsViewController;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        StatsTableViewCell* intervals = rowCell(*screen, 1);
        // Chip 2 of the intervals strip is M2, after Overall Mastery and m2.
        tap(window, chip(*intervals, 2));
        QCOMPARE(intervals->graphDataType(), QStringLiteral("M2"));
        QCOMPARE(highlightedChips(*intervals), QList<int> { 2 });
        // Rows still on chip 0 have no entry; only the intervals row maps to its chip.
        QCOMPARE(screen->collectionViewSelectedCellIndices(), (std::map<int, int> { { 1, 2 } }));
        // The bars move to their new heights.
        QVERIFY(intervals->graph()->isAnimating());
        Scheduler::main().advance(0.5);
        // Half a second of virtual time brings the first bar to its new height.
        QCOMPARE(intervals->graph()->presentedValue(0), 0.25);

        for (int row : { 0, 2 }) {
            QCOMPARE(rowCell(*screen, row)->graphDataType(), StatsTableViewCell::overallMastery);
            QCOMPARE(highlightedChips(*rowCell(*screen, row)), QList<int> { 0 });
        }
    }

    void selectionAndStripOffsetSurviveTheRowLeavingAndComingBack()
    {
        Window window;
        StatsViewController* screen = showInSmallWindow(window);
        QVERIFY(screen);

        StatsTableViewCell* solvane = rowCell(*screen, 0);
        // Chip 3 of the notes strip is D with sharps.
        tap(window, chip(*solvane, 3));
        solvane->collectionView()->setContentOffset(QPointF(120, 0));

        scrollTableToBottom(*screen);
        // The table can scroll three rows' height less smallHeight - 12.
        QCOMPARE(screen->tableView()->contentOffset(), 3 * StatsViewController::rowHeight - (smallHeight - 12));
        QVERIFY(!rowCell(*screen, 0));
        // The chords row shows in the cell the notes row had, and the strip starts at its own place.
        StatsTableViewCell* chords = rowCell(*screen, 2);
        QCOMPARE(chords, solvane);
        QCOMPARE(chords->collectionView()->contentOffset().x(), 0.0);
        chords->collectionView()->setContentOffset(QPointF(40, 0));

        scrollTableTo(*screen, 0);
        StatsTableViewCell* back = rowCell(*screen, 0);
        QVERIFY(back);
        // The offset and chip come back from the controller's per-row record, since the cell
        // showed the chords row in between.
        QCOMPARE(back->collectionView()->contentOffset().x(), 120.0);
        QCOMPARE(highlightedChips(*back), QList<int> { 3 });
        QCOMPARE(back->graphDataType(), QStringLiteral("D"));
        // The chords row's 40 stays stored under row 2 after its cell moved away.
        QCOMPARE(screen->collectionViewOffsets().at(2), 40.0);
    }

    void theWheelOverAChipStripScrollsThePageDownAndTheStripSideways_data()
    {
        // 120 is one standard wheel notch. A vertical turn without Shift moves the page; a
        // sideways turn, or Shift with a vertical one, moves only the strip.
        QTest::addColumn<QPoint>("turn");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pageMoves");
        QTest::newRow("turns down scroll the page") << QPoint(0, -120) << Qt::KeyboardModifiers() << true;
        QTest::newRow("sideways turns scroll the strip") << QPoint(-120, 0) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Shift and turns down scroll the strip")
            << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }
    void theWheelOverAChipStripScrollsThePageDownAndTheStripSideways()
    {
        QFETCH(QPoint, turn);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pageMoves);
        Window window;
        StatsViewController* screen = showInSmallWindow(window);
        QVERIFY(screen);

        // The pointer stays where it is, over a chip of the first row, while the page moves under it.
        StatsCollectionViewCell* under = chip(*rowCell(*screen, 0), 1);
        // Fixed in window coordinates, so after each notch the test finds whichever strip now lies
        // under it.
        const QPoint pointer = under->mapTo(&window, under->rect().center());
        // The page's last offset, as in the test above.
        const double bottom = 3 * StatsViewController::rowHeight - (smallHeight - 12);
        for (int notch = 1; notch <= 8; ++notch) {
            turnWheel(window, pointer, turn, modifiers);
            QCoreApplication::processEvents();
            const double page = screen->tableView()->contentOffset();
            // Each notch moves 60, stopping at the end: for the page at bottom, for a strip at its
            // content width less its viewport.
            QCOMPARE(page, pageMoves ? std::min(60.0 * notch, bottom) : 0.0);
            for (TableViewCell* row : screen->tableView()->visibleCells()) {
                const QuestionTypeCollectionView* strip = qobject_cast<StatsTableViewCell*>(row)->collectionView();
                // Only the strip under the pointer may move, and only when the page did not.
                const bool underThePointer = strip->rect().contains(strip->mapFrom(&window, pointer));
                const double end = strip->contentSize().width() - strip->viewport()->width();
                QCOMPARE(strip->contentOffset().x(), !pageMoves && underThePointer ? std::min(60.0 * notch, end) : 0.0);
            }
        }
    }

    void aGlidingStripStopsWhenItsRowLeaves()
    {
        Window window;
        StatsViewController* screen = showInSmallWindow(window);
        QVERIFY(screen);

        // A quick drag to the left, let go while moving.
        QWidget* strip = rowCell(*screen, 0)->collectionView()->viewport();
        // Events go straight to the strip's viewport, so the press lands inside the first row's
        // strip.
        const auto send = [&](QEvent::Type type, double x) {
            QMouseEvent event(type, QPointF(x, 16), strip->mapToGlobal(QPointF(x, 16)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(strip, &event);
        };
        // 100 points left in five moves, one every 1/60 s, so the strip still has speed at
        // release.
        send(QEvent::MouseButtonPress, 300);
        for (double x = 280; x >= 200; x -= 20) {
            Scheduler::main().advance(1.0 / 60);
            send(QEvent::MouseMove, x);
        }
        send(QEvent::MouseButtonRelease, 200);
        Scheduler::main().advance(1.0 / 60);
        const double leaving = rowCell(*screen, 0)->collectionView()->contentOffset().x();
        // One frame after release, the strip has moved most of the 100 points dragged.
        QVERIFY(leaving > 80);

        // Scrolled away while the strip still glides.
        screen->tableView()->setContentOffset(1e6);
        for (double seconds : { 0.05, 2.0 }) {
            Scheduler::main().advance(seconds);
            // Neither soon nor long after does the glide show in the chords row.
            QCOMPARE(rowCell(*screen, 2)->collectionView()->contentOffset().x(), 0.0);
        }
        scrollTableTo(*screen, 0);
        Scheduler::main().advance(2);
        // The notes row comes back at the offset it had when it left, so the glide did not run on
        // meanwhile.
        QCOMPARE(rowCell(*screen, 0)->collectionView()->contentOffset().x(), leaving);
    }

    void rowsComeIntoSightDuringAnAnimatedScroll()
    {
        StatsHistory::addMastery(TrainingMode::chords, { 0.5f }, StatsHistory::day(0));
        Window window;
        StatsViewController* screen = showInSmallWindow(window);
        QVERIFY(screen);

        // The chords row is set up while the table's own scrolling animation lays it out.
        screen->tableView()->setContentOffset(1e6, true);
        Scheduler::main().advance(1);
        StatsTableViewCell* chords = rowCell(*screen, 2);
        QVERIFY(chords);
        QCOMPARE(chords->trainingMode(), TrainingMode::chords);
        // The chords row arrives fully visible with its own data.
        QCOMPARE(View::alpha(chords->graph()), 1.0);
        QCOMPARE(chords->graph()->value(0), 0.5);
    }

    // A reused cell must not keep the label of the row it showed before while its strip highlights
    // the new row's chip, or the chords row draws the notes row's "C♯".
    void reusedCellShowsTheChipOfItsNewRow_data()
    {
        // Chip 3 of the chords strip is aug, after Overall Mastery, maj and min.
        QTest::addColumn<int>("chordsChip");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chords row never switched") << 0 << StatsTableViewCell::overallMastery;
        QTest::newRow("chords row switched to a chord") << 3 << QStringLiteral("aug");
    }
    void reusedCellShowsTheChipOfItsNewRow()
    {
        QFETCH(int, chordsChip);
        QFETCH(QString, expected);
        // C♯ data for the notes row. Further down, aug's 1 of 1 for the chords row's chip 3.
        StatsHistory::addProgress(StatsHistory::day(0), QStringLiteral("C♯"), 3, 4);
        // A month of days in both rows, so that both graphs scroll.
        StatsHistory::addMastery(TrainingMode::solvane, { 0.5f }, StatsHistory::day(30));
        StatsHistory::addMastery(TrainingMode::chords, { 0.5f }, StatsHistory::day(30));
        StatsHistory::addProgress(StatsHistory::day(0), QStringLiteral("aug"), 1, 1);
        Window window;
        StatsViewController* screen = showInSmallWindow(window);
        QVERIFY(screen);

        // The chords row is switched first, then the table goes back to the notes row.
        if (chordsChip != 0) {
            scrollTableToBottom(*screen);
            tap(window, chip(*rowCell(*screen, 2), chordsChip));
            scrollTableTo(*screen, 0);
        }
        StatsTableViewCell* cell = rowCell(*screen, 0);
        tap(window, chip(*cell, 2));
        QCOMPARE(cell->graphDataType(), QStringLiteral("C♯"));
        // The notes graph is left at its start, away from the offset a newly shown row's graph
        // must take.
        cell->graph()->setContentOffset(0);
        QVERIFY(cell->graph()->maximumContentOffset() > 0);

        scrollTableToBottom(*screen);
        // The same cell now shows the chords row.
        QCOMPARE(rowCell(*screen, 2), cell);
        QCOMPARE(cell->trainingMode(), TrainingMode::chords);
        QCOMPARE(cell->graphDataType(), expected);
        QCOMPARE(highlightedChips(*cell), QList<int> { chordsChip });
        // Today's bar: the carried-forward mastery 0.5, or aug's 1 of 1.
        QCOMPARE(cell->graph()->value(cell->graph()->pointCount() - 1), chordsChip == 0 ? 0.5 : 1.0);
        // The reused graph opens at its last offset, not where the notes row left it.
        QCOMPARE(cell->graph()->contentOffset(), cell->graph()->maximumContentOffset());
    }

private:
    TemporarySettings settings_;
    // Made in init and released in cleanup, so each test starts with no records.
    std::unique_ptr<TemporaryDataDirectory> data_;
};

QTEST_MAIN(StatsViewControllerTest)
#include "StatsViewControllerTest.moc"
