/*
 * Drives the main Scheduler on its virtual clock, which moves only when advance is called, to
 * check when timed tasks, owned delays and frame callbacks run. Tasks fire in due-time order, and
 * ties fire in the order they were scheduled. delay schedules on the main scheduler, and an owned
 * delay is dropped if its owner is destroyed first. Frame callbacks fire 60 times per virtual
 * second whatever the step size. The last test switches to the real clock to check that a task
 * scheduled from another thread runs on the main thread.
 */
#include "platform/Scheduler.h"
#include "HangGuard.h"

#include <QTest>
#include <QThread>

#include <vector>

class SchedulerTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and restarts virtual time. Only cleanupTestCase goes back to the real
    // clock, after the last test.
    void init() { Scheduler::main().useVirtualClock(); }
    void cleanupTestCase() { Scheduler::main().useRealClock(); }

    void tasksRunInDueOrderThenSchedulingOrder()
    {
        std::vector<QString> ran;
        auto& scheduler = Scheduler::main();
        scheduler.after(2.0, [&] { ran.push_back("late"); });
        scheduler.after(1.0, [&] { ran.push_back("first at 1"); });
        scheduler.after(1.0, [&] { ran.push_back("second at 1"); });
        // 0.999 s stops just short of 1.0; the further 0.001 s reaches it and runs both tied
        // tasks, the earlier one first. With the later 5 s step, the clock stands at 6.0.
        scheduler.advance(0.999);
        QVERIFY(ran.empty());
        scheduler.advance(0.001);
        QCOMPARE(ran, (std::vector<QString> { "first at 1", "second at 1" }));
        scheduler.advance(5);
        QCOMPARE(ran.back(), QString("late"));
        QCOMPARE(scheduler.now(), 6.0);
    }

    void taskScheduledByATaskRunsWhenItFallsDue()
    {
        auto& scheduler = Scheduler::main();
        double ranAt = -1;
        // The inner task is scheduled at 1.0 from inside a running task, so it falls due at 1.5,
        // still inside the same advance(3.0).
        scheduler.after(1.0, [&] { scheduler.after(0.5, [&] { ranAt = scheduler.now(); }); });
        scheduler.advance(3.0);
        QCOMPARE(ranAt, 1.5);
    }

    void delayUsesTheMainScheduler()
    {
        bool ran = false;
        delay(3.0, [&] { ran = true; });
        Scheduler::main().advance(2.9);
        QVERIFY(!ran);
        Scheduler::main().advance(0.1);
        QVERIFY(ran);
    }

    void ownedDelayRunsOnlyWhileItsOwnerLives_data()
    {
        QTest::addColumn<bool>("deleteOwner");
        QTest::addColumn<bool>("runs");
        QTest::newRow("owner alive") << false << true;
        QTest::newRow("owner deleted before it falls due") << true << false;
    }
    void ownedDelayRunsOnlyWhileItsOwnerLives()
    {
        QFETCH(bool, deleteOwner);
        QFETCH(bool, runs);
        auto owner = std::make_unique<QObject>();
        bool ran = false;
        // Deleting the owner halfway, at 0.5 s, must stop the run at 1.0 s.
        delay(1.0, owner.get(), [&] { ran = true; });
        Scheduler::main().advance(0.5);
        if (deleteOwner)
            owner.reset();
        Scheduler::main().advance(0.5);
        QCOMPARE(ran, runs);
    }

    void ownedDelayCanBeCancelledAndANullOwnerRunsNothing()
    {
        QObject owner;
        int runs = 0;
        // cancel takes the id that delay returns. A null owner runs nothing.
        Scheduler::main().cancel(delay(1.0, &owner, [&] { ++runs; }));
        delay(1.0, nullptr, [&] { ++runs; });
        Scheduler::main().advance(2.0);
        QCOMPARE(runs, 0);
    }

    void cancelledTaskNeverRuns()
    {
        bool ran = false;
        const auto id = Scheduler::main().after(1.0, [&] { ran = true; });
        Scheduler::main().cancel(id);
        Scheduler::main().advance(2.0);
        QVERIFY(!ran);
    }

    void framesFollowSixtyHertzWhateverTheStepSize()
    {
        int bigStep = 0;
        auto& scheduler = Scheduler::main();
        auto id = scheduler.addFrameCallback([&](double) { ++bigStep; });
        scheduler.advance(1.0);
        scheduler.removeFrameCallback(id);

        // Restarts virtual time, so the second callback also gets one second, made of a thousand
        // 0.001 s steps; each way must give 60 frames.
        scheduler.useVirtualClock();
        int smallSteps = 0;
        scheduler.addFrameCallback([&](double) { ++smallSteps; });
        for (int i = 0; i < 1000; ++i)
            scheduler.advance(0.001);
        QCOMPARE(bigStep, 60);
        QCOMPARE(smallSteps, 60);
    }

    void frameAndTaskInterleaveInTimeOrder()
    {
        auto& scheduler = Scheduler::main();
        std::vector<double> frameTimes;
        double taskTime = -1;
        int framesBeforeTask = -1;
        // 0.1 s at 60 Hz gives six frames, and three of them run before the task due at 0.05 s.
        scheduler.addFrameCallback([&](double now) { frameTimes.push_back(now); });
        scheduler.after(0.05, [&] {
            taskTime = scheduler.now();
            framesBeforeTask = static_cast<int>(frameTimes.size());
        });
        scheduler.advance(0.1);
        QCOMPARE(taskTime, 0.05);
        QCOMPARE(framesBeforeTask, 3);
        QCOMPARE(frameTimes.size(), size_t(6));
    }

    void callbackMayRemoveItselfWhileFramesRun()
    {
        auto& scheduler = Scheduler::main();
        int calls = 0;
        Scheduler::Id id = 0;
        // id is captured by reference and read on the first frame, after addFrameCallback has
        // filled it in. Removing the callback there stops every later frame of the same advance.
        id = scheduler.addFrameCallback([&](double) {
            ++calls;
            scheduler.removeFrameCallback(id);
        });
        scheduler.advance(1.0);
        QCOMPARE(calls, 1);
    }

    void realClockRunsTasksFromOtherThreadsOnTheMainThread()
    {
        auto& scheduler = Scheduler::main();
        // With the real clock, the worker's after call schedules a task that runs on the main
        // thread's event loop, which QTRY spins until the task has run.
        scheduler.useRealClock();
        QThread* ranOn = nullptr;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { scheduler.after(0.01, [&] { ranOn = QThread::currentThread(); }); }));
        worker->start();
        worker->wait();
        QTRY_VERIFY_WITH_TIMEOUT(ranOn != nullptr, hangGuardMilliseconds);
        QCOMPARE(ranOn, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(SchedulerTest)
#include "SchedulerTest.moc"
