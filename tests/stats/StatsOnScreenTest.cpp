/*
 * Checks that the statistics tab keeps its rows of chips laid out and painted after the window
 * changes size, whether the tab is in front, behind the training tab, or under a running game.
 * Each test writes mastery records for every training mode so that every row has data. It resizes
 * the window in eight steps and advances the virtual clock so that scheduled layout runs. It then
 * inspects the picture onScreen returns: every chip lying wholly inside its strip's viewport, and
 * above the tab bar, must show enough ink to count as text.
 */
#include "../persistence/TemporaryDataDirectory.h"
#include "../training/MenuFixture.h"
#include "HangGuard.h"
#include "StatsHistory.h"
#include "TemporarySettings.h"

#include "OnScreen.h"
#include "Wheel.h"
#include "app/MainStoryboard.h"
#include "controls/BundleFonts.h"
#include "platform/Scheduler.h"
#include "stats/QuestionTypeCollectionView.h"
#include "stats/StatsCollectionViewCell.h"
#include "stats/StatsTableViewCell.h"
#include "stats/StatsViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

#include <QScreen>
#include <QTest>

namespace {

// Whether text is drawn in `area`: enough pixels far darker or lighter than the chip's corner.
bool showsText(const QImage& picture, QRect area)
{
    // Clipped to the picture so that pixel reads stay inside it.
    area &= picture.rect();
    // Callers pass chip rectangles already inset by 4 pixels on each side, so a chip under 16
    // pixels across is rejected here.
    if (area.width() < 8 || area.height() < 8)
        return false;
    // The background is taken 2 pixels in from the top-left corner, where a chip has no text.
    const int ground = qGray(picture.pixel(area.left() + 2, area.top() + 2));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(qGray(picture.pixel(x, y)) - ground) > 60 ? 1 : 0;
    }
    // Six such pixels are enough. An 80×30 chip, inset to 72×22, has 1584 pixels to find them in.
    return ink >= 6;
}

}

// The statistics tab after the window changes size, with the tab in front, behind another one or
// under a game: every row's strip starts with its first chip, and every chip in sight is drawn
// whole, with its text, inside the row's card and the window.
class StatsOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBundleFonts();
        // Fonts and screens are registered once, before any storyboard is instantiated.
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
    }

    void chipRowsFollowTheWindowSize_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<bool>("behindAnotherTab");
        // The sizes grow, shrink to the minimum and back up, ending at the default size.
        const QList<QSize> sizes { QSize(900, 1000), Window::minimumSize, QSize(700, 700), Window::defaultSize };
        QTest::newRow("in front") << sizes << false;
        QTest::newRow("behind the training tab") << sizes << true;
    }
    void chipRowsFollowTheWindowSize()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(bool, behindAnotherTab);
        TemporaryDataDirectory data;
        TemporarySettings settings;
        settings.defaults().set(QStringLiteral("hasSeenTutorial"), true);
        for (const TrainingMode mode : TrainingMode::all())
            StatsHistory::addMastery(mode, { 0.5f, 0.8f, 1 }, StatsHistory::day(1));
        Scheduler::main().useVirtualClock();
        Window window;
        window.setRootViewController(
            Storyboard::named(QStringLiteral("Main")).instantiateViewController(QStringLiteral("main")));
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        auto* tabs = qobject_cast<TabBarController*>(window.rootViewController());
        // Tab 1 is the statistics tab.
        auto* stats = qobject_cast<StatsViewController*>(tabs->viewControllers().at(1));
        QVERIFY(stats);
        tabs->setSelectedIndex(1);
        // A second on the virtual clock lets the layout scheduled by the tab switch run.
        Scheduler::main().advance(1);

        for (const QSize size : sizes) {
            if (behindAnotherTab) {
                tabs->setSelectedIndex(0);
                Scheduler::main().advance(1);
            }
            // A window manager resizes in steps as the user drags.
            const QSize from = window.size();
            for (int step = 1; step <= 8; ++step) {
                // At step 8 the offset is the whole difference, so the last resize lands exactly
                // on the target.
                window.resize(from + (size - from) * step / 8);
                Scheduler::main().advance(0.02);
                QCoreApplication::processEvents();
            }
            // The window system may apply the last resize late, so this waits for it before
            // looking.
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, hangGuardMilliseconds);
            // The statistics are brought to the front after the resize, so in the second row they
            // were laid out while hidden.
            tabs->setSelectedIndex(1);
            Scheduler::main().advance(1);
            checkChips(window, *stats);
        }
    }

    // The statistics seen, then left for a game during which the window changes size; back on the
    // statistics, the page scrolled with the wheel and each strip with Shift and the wheel: every chip
    // of every row is drawn.
    void everyChipIsDrawnAfterTheWindowChangedSizeUnderAGame()
    {
        MenuFixture menus;
        menus.recordSound();
        for (const TrainingMode mode : TrainingMode::all())
            StatsHistory::addMastery(mode, { 0.5f, 0.8f, 1 }, StatsHistory::day(1));
        Window& window = *menus.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        const QSize size = window.size();
        auto* stats = qobject_cast<StatsViewController*>(menus.tabs()->viewControllers().at(1));
        QVERIFY(stats);
        menus.tabs()->setSelectedIndex(1);
        MenuFixture::advance(1);
        menus.tabs()->setSelectedIndex(0);
        MenuFixture::advance(1);

        SelectDayViewController* list = menus.openDays(TrainingMode::intervals);
        QVERIFY(list);
        GameViewController* game = menus.startGame(list, 1);
        QVERIFY(game);
        // Three resizes during the game, ending at the size the window started with.
        for (const QSize next : { QSize(900, 1000), QSize(360, 640), size })
            menus.resizeInSteps(next);
        menus.leaveThroughMainMenu(game);
        MenuFixture::tap(list->backButton());
        MenuFixture::advance(1);
        menus.tabs()->setSelectedIndex(1);
        MenuFixture::advance(1);

        TableView* page = stats->tableView();
        // The page's visible area runs from the top of its viewport down to the top of the tab
        // bar.
        const QRect pageSight(page->viewport()->mapTo(&window, QPoint(0, 0)),
            QSize(page->viewport()->width(),
                window.height() - TabBar::height - page->viewport()->mapTo(&window, QPoint(0, 0)).y()));
        QSet<int> rowsSeen;
        // The page is wheeled down two notches per turn, for up to 20 turns, until all three rows
        // have been checked.
        for (int turn = 0; turn < 20 && rowsSeen.size() < 3; ++turn) {
            for (TableViewCell* cell : page->visibleCells()) {
                const int row = page->indexPathForCell(cell)->row;
                QuestionTypeCollectionView* strip = qobject_cast<StatsTableViewCell*>(cell)->collectionView();
                const QRect sight(strip->viewport()->mapTo(&window, QPoint(0, 0)), strip->viewport()->size());
                // Skips rows already checked, and strips not wholly inside the visible page, where
                // chips could be cut off.
                if (rowsSeen.contains(row) || !pageSight.contains(sight))
                    continue;
                rowsSeen.insert(row);
                checkEveryChip(window, *strip, row);
                // A failed QVERIFY returns only from checkEveryChip, so the test stops here
                // itself.
                if (QTest::currentTestFailed())
                    return;
            }
            turnWheel(window, pageSight.center(), QPoint(0, -2 * 120));
            MenuFixture::advance(0.1);
        }
        QCOMPARE(rowsSeen.size(), 3);
    }

private:
    // Scrolls the strip from its first chip to its last with Shift and the wheel: each chip drawn
    // with its text where it is seen whole.
    static void checkEveryChip(Window& window, QuestionTypeCollectionView& strip, int row)
    {
        const QRect sight(strip.viewport()->mapTo(&window, QPoint(0, 0)), strip.viewport()->size());
        const int count = strip.dataSource()->numberOfItemsInSection(strip, 0);
        QSet<int> drawn;
        // Up to 40 turns, each taking a fresh picture and then scrolling the strip sideways one
        // notch with Shift and the wheel, until every item has been seen whole.
        for (int turn = 0; turn < 40 && int(drawn.size()) < count; ++turn) {
            settle();
            const QImage picture = onScreen(window);
            for (int item = 0; item < count; ++item) {
                const CollectionViewCell* chip = strip.cellForItemAt({ 0, item });
                const QRect area = chip ? QRect(chip->mapTo(&window, QPoint(0, 0)), chip->size()) : QRect();
                // Chips not created, or only partly in sight, are left for a later turn.
                if (!chip || !sight.contains(area))
                    continue;
                QVERIFY2(showsText(picture, area.adjusted(4, 4, -4, -4)),
                    qPrintable(QStringLiteral("row %1, chip %2 is not drawn").arg(row).arg(item)));
                drawn.insert(item);
            }
            turnWheel(window, sight.center(), QPoint(0, -120), Qt::ShiftModifier);
        }
        QVERIFY2(int(drawn.size()) == count,
            qPrintable(QStringLiteral("row %1: %2 of %3 chips seen").arg(row).arg(drawn.size()).arg(count)));
    }

    static void checkChips(Window& window, StatsViewController& stats)
    {
        const QImage picture = onScreen(window);
        const QString at = QStringLiteral(" at %1x%2").arg(window.width()).arg(window.height());
        int rows = 0;
        // Only the first three rows are looked at.
        for (int row = 0; row < 3; ++row) {
            auto* cell = qobject_cast<StatsTableViewCell*>(stats.tableView()->cellForRowAt({ 0, row }));
            if (!cell || !cell->isVisible())
                continue;
            QuestionTypeCollectionView* strip = cell->collectionView();
            const QRect sight(strip->viewport()->mapTo(&window, QPoint(0, 0)), strip->viewport()->size());
            // Only rows whose strip the tab bar leaves in sight.
            if (sight.bottom() > window.height() - TabBar::height)
                continue;
            ++rows;
            QVERIFY2(window.rect().contains(sight), qPrintable(QStringLiteral("row %1%2").arg(row).arg(at)));
            // After a resize, each strip must still be scrolled to its start, with its first chip
            // at x 0.
            QCOMPARE(strip->contentOffset().x(), 0.0);
            const auto* first = qobject_cast<StatsCollectionViewCell*>(strip->cellForItemAt({ 0, 0 }));
            QVERIFY2(first && first->isVisible() && first->x() == 0,
                qPrintable(QStringLiteral("row %1 lost its first chip%2").arg(row).arg(at)));
            int whole = 0;
            for (int item = 0; item < 13; ++item) {
                auto* chip = qobject_cast<StatsCollectionViewCell*>(strip->cellForItemAt({ 0, item }));
                if (!chip)
                    continue;
                const QRect area(chip->mapTo(&window, QPoint(0, 0)), chip->size());
                if (!sight.contains(area))
                    continue;
                ++whole;
                QVERIFY2(showsText(picture, area.adjusted(4, 4, -4, -4)),
                    qPrintable(QStringLiteral("row %1, chip %2 is not drawn%3").arg(row).arg(item).arg(at)));
            }
            // As many whole chips as the strip has room for.
            QVERIFY2(whole >= std::min(stats.numberOfItemsInSection(*strip, 0), sight.width() / 70),
                qPrintable(QStringLiteral("row %1 shows %2 whole chips%3").arg(row).arg(whole).arg(at)));
        }
        // At least one row must have been checked at each size.
        QVERIFY2(rows >= 1, qPrintable(at));
    }
};

QTEST_MAIN(StatsOnScreenTest)
#include "StatsOnScreenTest.moc"
