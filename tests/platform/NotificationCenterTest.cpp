/*
 * Checks NotificationCenter's observer rules. Observers see only posts of their own name, along
 * with the posted object, and plain observers run inside post on the posting thread. Main-queue
 * observers run at once when the post comes from the main thread; from another thread the call is
 * handed to the main event queue, which sendPostedEvents drains here. An observer tied to an owner
 * QObject stops once that owner is destroyed, even in the middle of a post or while a hop is
 * pending. Removal by token works from inside a running observer.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

class NotificationCenterTest final : public QObject {
    Q_OBJECT

private slots:
    // Two names are registered and one is posted, so only the matching observer runs, and it sees
    // the object as a string.
    void observersSeeOnlyTheirNameWithTheObject()
    {
        NotificationCenter center;
        QStringList seen;
        center.addObserver(
            "questionProgressUpdated", [&](const Notification& n) { seen << n.name + ":" + n.object.toString(); });
        center.addObserver("other", [&](const Notification& n) { seen << n.name; });
        center.post("questionProgressUpdated", QString("C♯"));
        QCOMPARE(seen, QStringList { "questionProgressUpdated:C♯" });
    }

    // The recorded thread is the worker itself, since a plain observer runs inside post.
    void observersRunOnThePostingThread()
    {
        NotificationCenter center;
        QThread* ranOn = nullptr;
        center.addObserver("x", [&](const Notification&) { ranOn = QThread::currentThread(); });
        std::unique_ptr<QThread> worker(QThread::create([&] { center.post("x"); }));
        worker->start();
        worker->wait();
        QCOMPARE(ranOn, worker.get());
    }

    void removedObserverIsNotCalledAndMayRemoveItselfWhilePosted()
    {
        NotificationCenter center;
        int calls = 0;
        NotificationCenter::Token token = 0;
        // token is captured by reference and read only on the first post, after addObserver has
        // returned and filled it in.
        token = center.addObserver("x", [&](const Notification&) {
            ++calls;
            center.removeObserver(token);
        });
        center.post("x");
        center.post("x");
        QCOMPARE(calls, 1);
    }

    // Only the owner's destruction, with no removeObserver call, stops the second call.
    void observerOfADeletedOwnerIsNotCalled()
    {
        NotificationCenter center;
        auto owner = std::make_unique<QObject>();
        int calls = 0;
        center.addObserver("x", owner.get(), [&](const Notification&) { ++calls; });
        center.post("x");
        QCOMPARE(calls, 1);
        owner.reset();
        center.post("x");
        QCOMPARE(calls, 1);
    }

    // The first observer destroys the owner while the same post is still walking its observers, so
    // the second one must be skipped. This depends on the order of registration.
    void ownerDeletedByAnEarlierObserverOfTheSamePostIsSkipped()
    {
        NotificationCenter center;
        auto owner = std::make_unique<QObject>();
        int calls = 0;
        center.addObserver("x", [&](const Notification&) { owner.reset(); });
        center.addObserver("x", owner.get(), [&](const Notification&) { ++calls; });
        center.post("x");
        QCOMPARE(calls, 0);
    }

    // Both kinds of owned observer are still registered when the center is destroyed.
    void ownerOutlivingTheCentreIsHarmless()
    {
        auto owner = std::make_unique<QObject>();
        {
            NotificationCenter center;
            center.addObserver("x", owner.get(), [](const Notification&) {});
            center.addMainQueueObserver("x", owner.get(), [](const Notification&) {});
        }
        owner.reset(); // its destroyed signal must not reach the centre that has gone
    }

    // The second post is queued while the owner lives, but the owner is reset before
    // sendPostedEvents delivers it. The third is posted after the reset, so only "first" is ever
    // recorded.
    void crossThreadPostReachesAMainQueueObserverOnlyWhileItsOwnerLives()
    {
        NotificationCenter center;
        auto owner = std::make_unique<QObject>();
        QList<QThread*> ranOn;
        QStringList objects;
        center.addMainQueueObserver("cloud", owner.get(), [&](const Notification& n) {
            ranOn << QThread::currentThread();
            objects << n.object.toString();
        });
        const auto postFromWorker = [&](const QString& object) {
            std::unique_ptr<QThread> worker(QThread::create([&] { center.post("cloud", object); }));
            worker->start();
            worker->wait();
        };

        postFromWorker("first");
        QVERIFY(ranOn.isEmpty()); // handed to the main queue, not run on the worker
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ranOn, QList<QThread*> { QThread::currentThread() });
        QCOMPARE(objects, QStringList { "first" });

        // Posted while the owner lives, but the owner is gone before the main queue gets to it.
        postFromWorker("second");
        owner.reset();
        QCoreApplication::sendPostedEvents();
        postFromWorker("third");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(objects, QStringList { "first" });
    }

    // The hop is already queued when the observer is removed by token, and it must not call the
    // observer when it lands.
    void mainQueueObserverRemovedBeforeTheHopLandsIsNotCalled()
    {
        NotificationCenter center;
        QObject owner;
        int calls = 0;
        const auto token = center.addMainQueueObserver("x", &owner, [&](const Notification&) { ++calls; });
        std::unique_ptr<QThread> worker(QThread::create([&] { center.post("x"); }));
        worker->start();
        worker->wait();
        center.removeObserver(token);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(calls, 0);
    }

    // On the main thread no hop is made: the call happens inside post, with no sendPostedEvents
    // needed.
    void mainQueueObserverPostedOnTheMainThreadRunsAtOnce()
    {
        NotificationCenter center;
        QObject owner;
        int calls = 0;
        center.addMainQueueObserver("x", &owner, [&](const Notification&) { ++calls; });
        center.post("x");
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "NotificationCenterTest.moc"
