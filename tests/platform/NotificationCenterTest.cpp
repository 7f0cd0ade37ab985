#include "platform/NotificationCenter.h"

#include <QTest>
#include <QThread>

class NotificationCenterTest final : public QObject {
    Q_OBJECT

private slots:
    void observersSeeOnlyTheirNameWithTheObject()
    {
        NotificationCenter center;
        QStringList seen;
        center.addObserver("questionProgressUpdated",
            [&](const Notification& n) { seen << n.name + ":" + n.object.toString(); });
        center.addObserver("other", [&](const Notification& n) { seen << n.name; });
        center.post("questionProgressUpdated", QString("C♯"));
        QCOMPARE(seen, QStringList { "questionProgressUpdated:C♯" });
    }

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
        token = center.addObserver("x", [&](const Notification&) {
            ++calls;
            center.removeObserver(token);
        });
        center.post("x");
        center.post("x");
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "NotificationCenterTest.moc"
