#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

#include <QPointer>
#include <QTest>

namespace {

// A screen that, once it has appeared, leaves a delayed step, an animation completion and two
// observers behind, each writing to the screen's own members and to a log outside it.
class BusyScreen final : public ViewController {
public:
    explicit BusyScreen(QStringList* log)
        : log_(log)
    {
    }

    QStringList own;

protected:
    void viewDidAppear(bool) override
    {
        auto* badge = new View;
        View::addSubview(view(), badge);
        delay(2.5, this, [this] { record("delay"); });
        View::animate(
            1.0, 1.0, {}, [badge] { badge->setAlpha(0); }, [this](bool) { record("animation"); });
        NotificationCenter::defaultCenter().addObserver(
            "pause", this, [this](const Notification&) { record("observer"); });
        NotificationCenter::defaultCenter().addMainQueueObserver(
            "sync", this, [this](const Notification&) { record("main queue observer"); });
    }

private:
    void record(const QString& what)
    {
        own << what;
        log_->append(what);
    }

    QStringList* log_;
};

}

class OwnerBoundScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void dismissedScreenLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("still on screen") << false
                                         << QStringList { "observer", "main queue observer", "animation", "delay" };
        QTest::newRow("dismissed and deleted") << true << QStringList {};
    }
    void dismissedScreenLeavesNothingBehind()
    {
        QFETCH(bool, dismiss);
        QFETCH(QStringList, expected);
        QStringList log;
        Window window;
        auto* root = new ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        QPointer<BusyScreen> screen = new BusyScreen(&log);
        root->present(screen, false);
        QVERIFY(screen->view()->isVisible());
        if (dismiss) {
            screen->dismiss(false);
            // The screen goes first, and its view with the next pass of the event loop.
            for (int pass = 0; pass < 2; ++pass)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!screen);
        }
        NotificationCenter::defaultCenter().post("pause");
        NotificationCenter::defaultCenter().post("sync");
        Scheduler::main().advance(3.0);
        QCOMPARE(log, expected);
    }
};

QTEST_MAIN(OwnerBoundScreenTest)
#include "OwnerBoundScreenTest.moc"
