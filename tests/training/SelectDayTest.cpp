// The learning-day list through the real screens: which days are open, how many stars a row shows,
// the lock alert, and what animates when the list shows again or a result arrives from the cloud.

#include "MenuFixture.h"

#include "controls/Star.h"
#include "controls/TinyStar.h"
#include "platform/NotificationCenter.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Animator.h"
#include "ui_kit/ImageHelpers.h"

#include <QLabel>

#include <thread>

namespace {

// A result for storeResult: the raw training mode, the day number, and the correct answers out of
// the questions asked, so 6 of 10 is 60 %.
struct Score {
    int mode;
    int day;
    int correct;
    int asked;
};

// A tiny star counts as shown only at full opacity with no transform, so one still fading or
// scaling in does not count.
bool shows(const TinyStar* star) { return View::alpha(star) == 1.0 && View::transform(star).isIdentity(); }

// Counts the shown stars of a row, 0 to 3.
int starsShown(const DayTableViewCell* cell)
{
    return int(shows(cell->star1())) + int(shows(cell->star2())) + int(shows(cell->star3()));
}

// True when the accessory view holds the named image, e.g. "lock" or "forward_arrow".
bool showsImage(const DayTableViewCell* cell, const QString& name)
{
    return cell->accessoryImageView()->image() == imageNamed(name);
}

// A locked row is drawn with its content at half opacity.
bool drawnLocked(const DayTableViewCell* cell) { return View::alpha(cell->contentView()) == 0.5; }

}

// Lets QList<Score> be a QTest data column.
Q_DECLARE_METATYPE(QList<Score>)

class SelectDayTest final : public QObject {
    Q_OBJECT

private slots:
    // The list checked is intervals, mode 1. Day 2 opens once day 1 of that mode reaches 60 %:
    // 3/10 followed by 6/10 opens it at exactly 0.6, 59/100 does not, and a chords result counts
    // for nothing.
    void lockRuleInTheList_data()
    {
        QTest::addColumn<QList<Score>>("stored");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("locked");
        QTest::newRow("day 1 is open with no results") << QList<Score> {} << 1 << false;
        QTest::newRow("day 2 is locked with no results") << QList<Score> {} << 2 << true;
        QTest::newRow("day 2 stays locked below 0.6") << QList<Score> { { 1, 1, 59, 100 } } << 2 << true;
        QTest::newRow("day 2 opens at exactly 0.6") << QList<Score> { { 1, 1, 3, 10 }, { 1, 1, 6, 10 } } << 2 << false;
        QTest::newRow("a result of another mode does not open day 2") << QList<Score> { { 2, 1, 10, 10 } } << 2 << true;
    }
    void lockRuleInTheList()
    {
        QFETCH(QList<Score>, stored);
        QFETCH(int, day);
        QFETCH(bool, locked);
        MenuFixture menus;
        for (const Score& score : stored)
            MenuFixture::storeResult(*TrainingMode::fromRawValue(score.mode), score.day, score.correct, score.asked);
        SelectDayViewController* list = menus.openDays(TrainingMode::intervals);
        QVERIFY(list);
        DayTableViewCell* cell = MenuFixture::row(list, day);
        QVERIFY(cell);
        QCOMPARE(drawnLocked(cell), locked);
        // The accessory shows a lock on a locked row and an arrow on an open one, and is not
        // hidden; no row in these cases shows stars.
        QVERIFY(showsImage(cell, locked ? QStringLiteral("lock") : QStringLiteral("forward_arrow")));
        QVERIFY(!cell->accessoryImageView()->isHidden());
        QCOMPARE(starsShown(cell), 0);

        // Tapping a locked row raises the alert; an open one pushes the preview of that day.
        MenuFixture::tapRow(list, day);
        if (locked)
            QVERIFY(qobject_cast<AlertController*>(menus.top()));
        else
            QCOMPARE(qobject_cast<DayPreviewViewController*>(menus.top())->day()->number, day);
    }

    // Any result earns one star, 60 % earns two and 90 % earns three, taken from the best result
    // stored. For example, 9/10 then 2/10 still gives three. A result of intervals earns nothing
    // in the notes list.
    void starsFromTheBestScore_data()
    {
        QTest::addColumn<QList<Score>>("stored");
        QTest::addColumn<int>("stars");
        QTest::newRow("0 % earns one star") << QList<Score> { { 0, 1, 0, 10 } } << 1;
        QTest::newRow("59 %") << QList<Score> { { 0, 1, 59, 100 } } << 1;
        QTest::newRow("exactly 60 %") << QList<Score> { { 0, 1, 6, 10 } } << 2;
        QTest::newRow("89 %") << QList<Score> { { 0, 1, 89, 100 } } << 2;
        QTest::newRow("exactly 90 %") << QList<Score> { { 0, 1, 9, 10 } } << 3;
        QTest::newRow("the best of several") << QList<Score> { { 0, 1, 9, 10 }, { 0, 1, 2, 10 } } << 3;
        QTest::newRow("another mode's result") << QList<Score> { { 1, 1, 10, 10 } } << 0;
    }
    void starsFromTheBestScore()
    {
        QFETCH(QList<Score>, stored);
        QFETCH(int, stars);
        MenuFixture menus;
        for (const Score& score : stored)
            MenuFixture::storeResult(*TrainingMode::fromRawValue(score.mode), score.day, score.correct, score.asked);
        DayTableViewCell* cell = MenuFixture::row(menus.openDays(TrainingMode::solvane), 1);
        QCOMPARE(starsShown(cell), stars);
        // Stars take the arrow's place.
        QCOMPARE(cell->accessoryImageView()->isHidden(), stars > 0);
        // Nothing animates on the first appearance.
        MenuFixture::advance(5);
        QCOMPARE(starsShown(cell), stars);
    }

    void lockedDayWithResultsOfItsOwnShowsNoStars()
    {
        MenuFixture menus;
        // Day 3 stays locked because day 2 has no result. A locked row shows no stars even with a
        // result of its own, and its label names the day in words.
        MenuFixture::storeResult(TrainingMode::chords, 3, 10);
        DayTableViewCell* cell = MenuFixture::row(menus.openDays(TrainingMode::chords), 3);
        QVERIFY(drawnLocked(cell));
        QVERIFY(showsImage(cell, QStringLiteral("lock")));
        QCOMPARE(starsShown(cell), 0);
        QCOMPARE(cell->label()->text(), QStringLiteral("Day Three"));
    }

    void lockAlertNamesTheDaysInWords_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("message");
        // The message names the earlier days in words, from one to the day before, so day 2 reads
        // "one to one".
        QTest::newRow("day 2") << 2 << QStringLiteral("Earn at least 2 stars on days one to one to unlock day two.");
        QTest::newRow("day 12") << 12
                                << QStringLiteral("Earn at least 2 stars on days one to eleven to unlock day twelve.");
    }
    void lockAlertNamesTheDaysInWords()
    {
        QFETCH(int, day);
        QFETCH(QString, message);
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        MenuFixture::tapRow(list, day);
        auto* alert = qobject_cast<AlertController*>(menus.top());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Not so fast!"));
        QCOMPARE(alert->message(), message);
        QCOMPARE(int(alert->actions().size()), 1);
        QCOMPARE(alert->actions().front().title, QStringLiteral("Ok"));
        // The row keeps its look.
        QVERIFY(drawnLocked(MenuFixture::row(list, day)));
        // Ok dismisses the alert, and the list is on top again.
        alert->tapAction(0);
        MenuFixture::advance(1);
        QCOMPARE(menus.top(), list);
    }

    // A first game on day 3 with 75 %: the arrow goes, two stars pop in, and day 4 opens.
    void returnFromAGameAnimatesTheChanges()
    {
        MenuFixture menus;
        // Day 2's result opens day 3, whose preview the tap then pushes.
        MenuFixture::storeResult(TrainingMode::solvane, 2, 10);
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        MenuFixture::tapRow(list, 3);
        QVERIFY(qobject_cast<DayPreviewViewController*>(menus.top()));
        // The 3/4 result, 75 %, is stored while the preview covers the list, as a finished game
        // would store it.
        MenuFixture::storeResult(TrainingMode::solvane, 3, 3, 4);

        DayTableViewCell* day3 = MenuFixture::row(list, 3);
        DayTableViewCell* day4 = MenuFixture::row(list, 4);
        // Not reloaded while covered: the rows still show what they showed before.
        QVERIFY(!day3->accessoryImageView()->isHidden());
        QVERIFY(drawnLocked(day4));

        // The preview leaves; the list has appeared when the slide ends.
        qobject_cast<DayPreviewViewController*>(menus.top())->xTapped();
        // Steps 1 ms at a time, for at most 2 s, until the list is visible, so the times below
        // count from the moment it appears.
        double elapsed = 0;
        while (!list->isVisible() && elapsed < 2) {
            MenuFixture::advance(0.001);
            elapsed += 0.001;
        }
        QVERIFY(list->isVisible());
        // at(t) moves the scheduler to t seconds after the list appeared, however far it has
        // already gone.
        auto at = [start = Scheduler::main().now()](
                      double t) { Scheduler::main().advance(start + t - Scheduler::main().now()); };
        QWidget* arrow = day3->accessoryImageView();

        // The arrow holds until 0.6 s, fades, and is hidden by 0.84 s. Star 1 fades in after that,
        // and star 2 later, by 1.35 s.
        at(0.59);
        QCOMPARE(View::presentationAlpha(arrow), 1.0);
        at(0.7);
        QVERIFY(View::presentationAlpha(arrow) > 0 && View::presentationAlpha(arrow) < 1);
        at(0.84); // the frame after the 0.2 s shrink that began at 0.6 s
        QVERIFY(arrow->isHidden());
        QCOMPARE(View::presentationAlpha(day3->star1()), 0.0);
        at(0.95);
        QVERIFY(View::presentationAlpha(day3->star1()) > 0);
        QCOMPARE(View::presentationAlpha(day3->star2()), 0.0);
        at(1.35);
        QVERIFY(View::presentationAlpha(day3->star2()) > 0);
        // Day 4 stays at half opacity until about 1.9 s, then brightens with its lock still
        // showing. By 2.95 s it is opaque with its arrow, the image swap running as a layer
        // content transition that is over by 3.5 s.
        at(1.89);
        QCOMPARE(View::presentationAlpha(day4->contentView()), 0.5);
        at(2.4);
        QVERIFY(View::presentationAlpha(day4->contentView()) > 0.5 && View::presentationAlpha(day4->contentView()) < 1);
        QVERIFY(showsImage(day4, QStringLiteral("lock")));
        at(2.95);
        QCOMPARE(View::presentationAlpha(day4->contentView()), 1.0);
        QVERIFY(showsImage(day4, QStringLiteral("forward_arrow")));
        QVERIFY(View::layer(day4->accessoryImageView()).hasContentTransition());
        at(3.5);
        QVERIFY(!View::layer(day4->accessoryImageView()).hasContentTransition());
        // 75 % gives two stars; the third stays transparent.
        QCOMPARE(starsShown(day3), 2);
        QCOMPARE(View::alpha(day3->star3()), 0.0);
    }

    void onlyNewStarsAnimate_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("thirdStar");
        QTest::newRow("from 75 % to 95 %: the third star at 0.8 s") << 95 << true;
        QTest::newRow("a worse game changes nothing") << 40 << false;
    }
    void onlyNewStarsAnimate()
    {
        QFETCH(int, percent);
        QFETCH(bool, thirdStar);
        MenuFixture menus;
        MenuFixture::storeResult(TrainingMode::intervals, 2, 10);
        MenuFixture::storeResult(TrainingMode::intervals, 3, 75, 100);
        SelectDayViewController* list = menus.openDays(TrainingMode::intervals);
        DayTableViewCell* day3 = MenuFixture::row(list, 3);
        QCOMPARE(starsShown(day3), 2);
        // Day 3 started with 75 % and two stars. 95 % adds the third star from 0.8 s, while 40 %
        // leaves two because the best result counts.
        MenuFixture::storeResult(TrainingMode::intervals, 3, percent, 100);

        list->refreshVisibleCells();
        // At 0.79 s the third star has not begun, and the two old stars stay at full opacity
        // instead of replaying. By 0.89 s the third star has begun only when the new score reached
        // 90 %.
        MenuFixture::advance(0.79);
        QCOMPARE(View::presentationAlpha(day3->star3()), 0.0);
        for (TinyStar* star : { day3->star1(), day3->star2() })
            QCOMPARE(View::presentationAlpha(star), 1.0);
        MenuFixture::advance(0.1);
        QCOMPARE(View::presentationAlpha(day3->star3()) > 0, thirdStar);
        MenuFixture::advance(1);
        QCOMPARE(starsShown(day3), thirdStar ? 3 : 2);
        QVERIFY(day3->accessoryImageView()->isHidden());
    }

    void cloudResultWhileOnScreenUpdatesItsRow()
    {
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::chords);
        DayTableViewCell* day1 = MenuFixture::row(list, 1);
        QCOMPARE(starsShown(day1), 0);
        // Cloud sync stores the fetched record and announces it from its own thread.
        MenuFixture::storeResult(TrainingMode::chords, 1, 10);
        // The record is stored first, then announced from another thread. The row does not change
        // until the main queue is drained, so the notification's effect waits for the main thread.
        std::thread([] { NotificationCenter::defaultCenter().post(NotificationName::newCloudKitRecordFound); }).join();
        QCOMPARE(starsShown(day1), 0);
        MenuFixture::drainMainQueue();
        // Three seconds cover the animations: three stars replace the arrow, and day 2 opens.
        MenuFixture::advance(3);
        QCOMPARE(starsShown(day1), 3);
        QVERIFY(day1->accessoryImageView()->isHidden());
        DayTableViewCell* day2 = MenuFixture::row(list, 2);
        QVERIFY(!drawnLocked(day2));
        QVERIFY(showsImage(day2, QStringLiteral("forward_arrow")));
    }

    void cloudResultWhileCoveredShowsWithoutAnimation()
    {
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::chords);
        MenuFixture::tapRow(list, 1);
        QVERIFY(qobject_cast<DayPreviewViewController*>(menus.top()));
        // 6/10 gives two stars and opens day 2.
        MenuFixture::storeResult(TrainingMode::chords, 1, 6, 10);
        std::thread([] { NotificationCenter::defaultCenter().post(NotificationName::newCloudKitRecordFound); }).join();
        MenuFixture::drainMainQueue();
        // The rows are drawn anew at once, so there is nothing left to animate when the list shows.
        DayTableViewCell* day1 = MenuFixture::row(list, 1);
        QCOMPARE(starsShown(day1), 2);
        QVERIFY(!drawnLocked(MenuFixture::row(list, 2)));
        qobject_cast<DayPreviewViewController*>(menus.top())->xTapped();
        MenuFixture::advance(1);
        // A second after the preview leaves, the animator has no active tracks.
        QCOMPARE(Animator::shared().activeTrackCount(), std::size_t(0));
    }

    void cloudResultAfterTheListIsGoneDoesNothing()
    {
        MenuFixture menus;
        // The QPointer becomes null once the list is deleted. Sending the DeferredDelete events
        // runs the pending deletion, so the check can see it gone.
        QPointer<SelectDayViewController> list = menus.openDays(TrainingMode::solvane);
        list->backTapped();
        MenuFixture::advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
        // Posting the notification after the list is gone leaves the tabs on top.
        std::thread([] { NotificationCenter::defaultCenter().post(NotificationName::newCloudKitRecordFound); }).join();
        MenuFixture::drainMainQueue();
        MenuFixture::advance(3);
        QCOMPARE(menus.top(), menus.tabs());
    }

    // A star fill still pending when its row is scrolled away and reused for another day does not
    // land on that other day.
    void delayedStarsStayWithTheirDay()
    {
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        DayTableViewCell* day1 = MenuFixture::row(list, 1);
        // Day 1's result is stored and the visible cells refreshed; after 0.1 s its stars are
        // still pending.
        MenuFixture::storeResult(TrainingMode::solvane, 1, 10);
        list->refreshVisibleCells();
        MenuFixture::advance(0.1);

        // Far down the list every row is locked and starless; one of them reuses day 1's cell.
        const int far = int(list->days().size());
        // Scrolling to the last day takes day 1 off screen, with no cell at index path (0, 0). The
        // loop then finds day 1's cell object reused for a later day.
        MenuFixture::row(list, far);
        QVERIFY(!list->tableView()->cellForRowAt({ 0, 0 }));
        bool reused = false;
        for (TableViewCell* visible : list->tableView()->visibleCells())
            reused = reused || visible == day1;
        QVERIFY(reused);
        QVERIFY(day1->day()->number != 1);
        // Once the pending fill's time has passed, the reused cell still shows its own day: no
        // stars, drawn locked, with its accessory visible at full opacity.
        MenuFixture::advance(3);
        QCOMPARE(starsShown(day1), 0);
        QVERIFY(drawnLocked(day1));
        QVERIFY(!day1->accessoryImageView()->isHidden());
        QCOMPARE(View::alpha(day1->accessoryImageView()), 1.0);
    }

    void emptyListShowsNothing()
    {
        MenuFixture menus;
        // A controller made directly, not opened through the menus, has no days. The stale title
        // is not shown, and there are no sections or cells. It is deleted here because no menu
        // holds it.
        auto* list = new SelectDayViewController;
        list->setTitle(QStringLiteral("stale"));
        list->loadViewIfNeeded();
        QCOMPARE(list->titleLabel()->text(), QString());
        QCOMPARE(list->numberOfSections(*list->tableView()), 0);
        QVERIFY(list->tableView()->visibleCells().empty());
        delete list;
    }
};

QTEST_MAIN(SelectDayTest)
#include "SelectDayTest.moc"
