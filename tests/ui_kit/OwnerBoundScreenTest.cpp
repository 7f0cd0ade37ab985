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
        View::setLayoutFunction(view(), [this] { record("layout"); });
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
        // Passes of deferred deletion before time moves on: the screen goes in the first, its view
        // (which may have been handling the event that ended the screen) in the second.
        QTest::addColumn<int>("deletionPasses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("still on screen") << false << 0
                                         << QStringList { "layout", "observer", "main queue observer", "animation",
                                                "delay" };
        QTest::newRow("dismissed and deleted") << true << 2 << QStringList {};
        QTest::newRow("dismissed, its view not yet deleted") << true << 1 << QStringList {};
    }
    void dismissedScreenLeavesNothingBehind()
    {
        QFETCH(bool, dismiss);
        QFETCH(int, deletionPasses);
        QFETCH(QStringList, expected);
        QStringList log;
        Window window;
        auto* root = new ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        QPointer<BusyScreen> screen = new BusyScreen(&log);
        root->present(screen, false);
        QVERIFY(screen->view()->isVisible());
        const QPointer<QWidget> view = screen->view();
        if (dismiss) {
            screen->dismiss(false);
            for (int pass = 0; pass < deletionPasses; ++pass)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!screen);
        }
        if (view)
            View::layoutIfNeeded(view);
        NotificationCenter::defaultCenter().post("pause");
        NotificationCenter::defaultCenter().post("sync");
        Scheduler::main().advance(3.0);
        QCOMPARE(log, expected);
    }
};

QTEST_MAIN(OwnerBoundScreenTest)
#include "OwnerBoundScreenTest.moc"
