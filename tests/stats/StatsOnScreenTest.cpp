#include "../persistence/TemporaryDataDirectory.h"
#include "HangGuard.h"
#include "StatsHistory.h"
#include "TemporarySettings.h"

#include "OnScreen.h"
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
    area &= picture.rect();
    if (area.width() < 8 || area.height() < 8)
        return false;
    const int ground = qGray(picture.pixel(area.left() + 2, area.top() + 2));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(qGray(picture.pixel(x, y)) - ground) > 60 ? 1 : 0;
    }
    return ink >= 6;
}

}

// The statistics tab after the window changes size, with the tab in front or behind another one:
// every row's strip starts with its first chip, and every chip in sight is drawn whole, with its
// text, inside the row's card and the window.
class StatsOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBundleFonts();
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
    }

    void chipRowsFollowTheWindowSize_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<bool>("behindAnotherTab");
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
        auto* stats = qobject_cast<StatsViewController*>(tabs->viewControllers().at(1));
        QVERIFY(stats);
        tabs->setSelectedIndex(1);
        Scheduler::main().advance(1);

        for (const QSize size : sizes) {
            if (behindAnotherTab) {
                tabs->setSelectedIndex(0);
                Scheduler::main().advance(1);
            }
            // A window manager resizes in steps as the user drags.
            const QSize from = window.size();
            for (int step = 1; step <= 8; ++step) {
                window.resize(from + (size - from) * step / 8);
                Scheduler::main().advance(0.02);
                QCoreApplication::processEvents();
            }
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, hangGuardMilliseconds);
            tabs->setSelectedIndex(1);
            Scheduler::main().advance(1);
            checkChips(window, *stats);
        }
    }

private:
    static void checkChips(Window& window, StatsViewController& stats)
    {
        const QImage picture = onScreen(window);
        const QString at = QStringLiteral(" at %1x%2").arg(window.width()).arg(window.height());
        int rows = 0;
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
        QVERIFY2(rows >= 1, qPrintable(at));
    }
};

QTEST_MAIN(StatsOnScreenTest)
#include "StatsOnScreenTest.moc"
