/*
 * Exercises a ScrollView's content offset on the scheduler's virtual clock. It covers springing
 * and animation-block moves, paging swipes, wheel and keyboard scrolling, focus bringing a control
 * into sight, and a press that halts moving content. makePages makes the content seven 300-pixel
 * pages wide inside the 300 by 400 view. drag and wheel synthesise timed input, so a swipe's speed
 * is set by the seconds between its ten steps.
 */
#include "ui_kit/ScrollView.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class ScrollViewTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Scheduler::main().useVirtualClock();
        scroll_ = std::make_unique<ScrollView>();
        scroll_->resize(300, 400);
        scroll_->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll_.get()));
    }
    void cleanup() { scroll_.reset(); }

    // Seven pages side by side, as the onboarding lays them out.
    void anAnimatedOffsetSpringsToIt()
    {
        makePages();
        QSignalSpy scrolled(scroll_.get(), &ScrollView::didScroll);
        scroll_->setContentOffset(QPointF(600, 0), true);
        // A third of the spring duration in, the offset is expected to be partway, between 100 and
        // 600.
        Scheduler::main().advance(ScrollView::springDuration / 3);
        QVERIFY(scroll_->contentOffset().x() > 100 && scroll_->contentOffset().x() < 600);
        Scheduler::main().advance(ScrollView::springDuration);
        QCOMPARE(scroll_->contentOffset(), QPointF(600, 0));
        // The content view is shifted left by the offset, and 600 / 300 puts it on page 2.
        QCOMPARE(scroll_->contentView()->geometry().topLeft(), QPoint(-600, 0));
        QCOMPARE(scroll_->currentPage(), 2);
        // didScroll fires on intermediate steps of the spring, not only at the end.
        QVERIFY(scrolled.count() > 3);
    }

    void anOffsetSetInAnAnimationBlockFollowsIt()
    {
        makePages();
        bool completed = false;
        // Expected timing: the offset stays at 0 after 0.25 s, has started moving by 0.55 s, and
        // reaches 300 by 1.05 s, with the completion run only then.
        View::animate(
            0.55, 0.3, 0.75, 0.8, AnimationOption::curveEaseIn | AnimationOption::allowUserInteraction,
            [&] { scroll_->setContentOffset(QPointF(300, 0)); }, [&](bool) { completed = true; });
        Scheduler::main().advance(0.25);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 0));
        Scheduler::main().advance(0.3);
        QVERIFY(scroll_->contentOffset().x() > 0);
        QVERIFY(!completed);
        Scheduler::main().advance(0.5);
        QCOMPARE(scroll_->contentOffset(), QPointF(300, 0));
        QVERIFY(completed);
        // Outside an animation block it is there at once.
        scroll_->setContentOffset(QPointF(900, 0));
        QCOMPARE(scroll_->contentOffset(), QPointF(900, 0));
    }

    void aSwipeTurnsAtMostOnePage_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<double>("secondsPerStep");
        QTest::addColumn<int>("page");
        // Each swipe starts on page 2, at 600. A short slow swipe springs back, a short quick one
        // turns a page, and going past half a page (200 of 300) turns it even slowly. Even 280
        // pixels at 1/120 s a step turns only one page.
        QTest::newRow("short and slow: back to the page") << 100 << 0.05 << 2;
        QTest::newRow("short and quick: the next page") << 100 << 1.0 / 60 << 3;
        QTest::newRow("past half, slowly: the next page") << 200 << 0.05 << 3;
        QTest::newRow("backwards and quick: the page before") << -100 << 1.0 / 60 << 1;
        QTest::newRow("very far and quick: still one page") << 280 << 1.0 / 120 << 3;
    }
    void aSwipeTurnsAtMostOnePage()
    {
        QFETCH(int, distance);
        QFETCH(double, secondsPerStep);
        QFETCH(int, page);
        makePages();
        scroll_->setPagingEnabled(true);
        scroll_->setContentOffset(QPointF(600, 0));
        QSignalSpy ended(scroll_.get(), &ScrollView::didEndScrolling);
        // Starts near the edge the finger moves away from: x 290 for a leftward drag, which has a
        // positive distance, and x 10 for a backward one.
        drag(QPoint(distance > 0 ? 290 : 10, 200), QPoint(-distance, 0), secondsPerStep);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->currentPage(), page);
        QCOMPARE(scroll_->contentOffset(), QPointF(page * 300, 0));
        // didEndScrolling fires once per swipe, after the content settles.
        QCOMPARE(ended.count(), 1);
    }

    void withScrollingOffTheUserCannotMoveIt()
    {
        makePages();
        scroll_->setScrollEnabled(false);
        drag(QPoint(290, 200), QPoint(-200, 0), 1.0 / 60);
        // A sideways notch, tried as well as the drag.
        wheel(0, -120);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 0));
        // Code still can.
        scroll_->setContentOffset(QPointF(300, 0), true);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(300, 0));
    }

    void theWheelScrollsTallContentAndPagesAPager()
    {
        scroll_->setContentSize(QSizeF(300, 1000));
        wheel(-120);
        // One notch of -120 scrolls 60 pixels down. Twenty more would reach 1260, but 1000 of
        // content in a 400-high view stops at 600.
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 60));
        for (int i = 0; i < 20; ++i)
            wheel(-120);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 600));

        // On a sideways pager each sideways notch turns a page; a plain turn down is not for it.
        makePages();
        scroll_->setContentOffset(QPointF(0, 0));
        scroll_->setPagingEnabled(true);
        // A vertical notch leaves the sideways pager still; two sideways notches turn two pages,
        // to 600.
        wheel(-120);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 0));
        wheel(0, -120);
        wheel(0, -120);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(600, 0));
    }

    void theKeysScrollAndAFocusedControlIsBroughtIntoSight()
    {
        scroll_->setContentSize(QSizeF(300, 1200));
        auto* first = new QPushButton(QStringLiteral("first"), scroll_->contentView());
        first->setGeometry(20, 20, 100, 30);
        auto* last = new QPushButton(QStringLiteral("last"), scroll_->contentView());
        last->setGeometry(20, 1100, 100, 30);
        first->show();
        last->show();
        scroll_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scroll_.get()));
        scroll_->setFocus();
        // PageDown scrolls one view height, 400; Down scrolls 40 more; Home returns to the top.
        QTest::keyClick(scroll_.get(), Qt::Key_PageDown);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 400));
        QTest::keyClick(scroll_.get(), Qt::Key_Down);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 440));
        QTest::keyClick(scroll_.get(), Qt::Key_Home);
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 0));

        last->setFocus(Qt::TabFocusReason);
        Scheduler::main().advance(1);
        // Focus scrolls until the last button's bottom, 1100 + 30, plus an 8-pixel margin meets
        // the view's bottom: 1138 - 400 = 738.
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 1100 + 30 + 8 - 400));
        first->setFocus(Qt::BacktabFocusReason);
        Scheduler::main().advance(1);
        // Going back, the first button's top, 20, less the same margin lands at the top edge: 12.
        QCOMPARE(scroll_->contentOffset(), QPointF(0, 20 - 8));
    }

    void aPressStopsTheContentWhereItIs()
    {
        makePages();
        // Heading for page 6, at 1800. A press 0.1 s in freezes the offset where it was, and it
        // holds through a further second.
        scroll_->setContentOffset(QPointF(1800, 0), true);
        Scheduler::main().advance(0.1);
        const QPointF moving = scroll_->contentOffset();
        QTest::mousePress(scroll_.get(), Qt::LeftButton, {}, QPoint(150, 200));
        Scheduler::main().advance(1);
        QCOMPARE(scroll_->contentOffset(), moving);
        QTest::mouseRelease(scroll_.get(), Qt::LeftButton, {}, QPoint(150, 200));
    }

private:
    void makePages() { scroll_->setContentSize(QSizeF(7 * 300, 400)); }

    // Ten moves, each secondsPerStep after the last. Step i reaches from + by*i/10 with integer
    // division, and the release lands at from + by.
    void drag(QPoint from, QPoint by, double secondsPerStep)
    {
        const int steps = 10;
        QTest::mousePress(scroll_.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            Scheduler::main().advance(secondsPerStep);
            QTest::mouseMove(scroll_.get(), from + by * i / steps);
        }
        QTest::mouseRelease(scroll_.get(), Qt::LeftButton, {}, from + by);
    }

    // delta goes in the angle delta's vertical part and sideways in its horizontal part; the event
    // is sent at the view's centre, (150, 200).
    void wheel(int delta, int sideways = 0)
    {
        QWheelEvent event(QPointF(150, 200), scroll_->mapToGlobal(QPointF(150, 200)), {}, QPoint(sideways, delta),
            Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll_.get(), &event);
    }

    std::unique_ptr<ScrollView> scroll_;
};

QTEST_MAIN(ScrollViewTest)
#include "ScrollViewTest.moc"
