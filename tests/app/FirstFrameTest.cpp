#include "app/FirstFrame.h"
#include "../persistence/TemporaryDataDirectory.h"
#include "TemporarySettings.h"
#include "app/AppDelegate.h"
#include "app/Application.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Notes, at the first paint of a window, whether the program had already become active.
class FirstPaintWatcher final : public QObject {
public:
    explicit FirstPaintWatcher(const bool& active)
        : active_(active)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaintWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::optional<bool> activeAtFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->isWindow() && !activeAtFirstPaint)
            activeAtFirstPaint = active_;
        return false;
    }

private:
    const bool& active_;
};

}

// What start-up leaves until the window's first frame is on the screen, and that it comes then.
class FirstFrameTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Scheduler::main().useRealClock(); }

    void stepsWaitForTheFirstFrameAndRunInOrder()
    {
        QWidget window;
        QStringList ran;
        FirstFrame::after(&window, &window, [&] { ran << "managers"; });
        FirstFrame::after(&window, &window, [&] { ran << "activation"; });
        QCoreApplication::processEvents();
        QVERIFY(ran.isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(ran, (QStringList { "managers", "activation" }));
        // Once the moment has passed, a step runs at once.
        FirstFrame::after(&window, &window, [&] { ran << "late"; });
        QCOMPARE(ran.last(), QStringLiteral("late"));
    }

    // A window started hidden or minimised is not painted; the work comes anyway, a little later.
    void aWindowNotShownHoldsTheStepsBackOnlyAWhile()
    {
        Scheduler::main().useVirtualClock();
        QWidget window;
        bool ran = false;
        FirstFrame::after(&window, &window, [&] { ran = true; });
        Scheduler::main().advance(FirstFrame::longestWait * 0.9);
        QVERIFY(!ran);
        Scheduler::main().advance(FirstFrame::longestWait * 0.2);
        QVERIFY(ran);
    }

    void aStepWhoseContextHasGoneDoesNothing()
    {
        QWidget window;
        bool ran = false;
        {
            QObject screen;
            FirstFrame::after(&window, &screen, [&] { ran = true; });
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QVERIFY(FirstFrame::hasPassed(&window));
        QVERIFY(!ran);
    }

    // The first activation (and with it the first cloud sync) comes after the first paint, and once.
    void theProgramBecomesActiveAfterItsFirstFrame()
    {
        TemporarySettings settings;
        TemporaryDataDirectory data;
        settings.defaults().set(QStringLiteral("hasSeenTutorial"), true);
        bool active = false;
        int activations = 0;
        const auto token = NotificationCenter::defaultCenter().addObserver(
            ApplicationNotification::didBecomeActive, [&](const Notification&) {
                active = true;
                ++activations;
            });
        FirstPaintWatcher watcher(active);
        {
            LaunchedApplication launched(std::make_unique<AppDelegate>());
            QVERIFY(QTest::qWaitForWindowExposed(&launched.window()));
            QTRY_VERIFY(active);
            QVERIFY(watcher.activeAtFirstPaint.has_value());
            QCOMPARE(*watcher.activeAtFirstPaint, false);
            TemporaryDataDirectory::settle();
            QCOMPARE(activations, 1);
        }
        NotificationCenter::defaultCenter().removeObserver(token);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
