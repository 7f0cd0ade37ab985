/*
 * Exercises LocalNotificationCenter on the scheduler's virtual clock. Before each test, init
 * builds a fresh temporary folder, a presenter that records what it shows, and a center whose wall
 * clock is start_ plus the main scheduler's virtual seconds, so advancing the scheduler moves both
 * delivery timers and the times the center reads. An add completes through a callback on a global
 * worker queue, so the add helper waits for those tasks before it reads the outcome. A restart is
 * checked by building a second center on the same store path. Delivery is checked only after
 * startDelivering.
 */
#include "platform/LocalNotificationCenter.h"
#include "HangGuard.h"
#include "platform/Console.h"
#include "platform/DesktopNotificationPresenter.h"
#include "platform/DispatchQueue.h"
#include "platform/Scheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <mutex>

namespace {

// Records each shown notification as "identifier:title" together with the virtual time it was
// shown, and counts withdrawals, so tests can compare delivery moments in scheduler seconds.
class RecordingPresenter final : public NotificationPresenter {
public:
    void present(const QString& identifier, const QString& title) override
    {
        shown.append(identifier + QLatin1Char(':') + title);
        // Seconds on the virtual clock, which useVirtualClock in init starts at 0, so 30 * 60.0
        // means 07:30 on start_'s day.
        shownAt.append(Scheduler::main().now());
    }
    void withdrawAll() override { ++withdrawals; }

    QStringList shown;
    QList<double> shownAt;
    int withdrawals = 0;
};

// What one add reported: the error if any, the thread that ran the completion, and how often it
// ran, so tests can check that it fired exactly once and off the test thread.
struct AddOutcome {
    std::optional<NotificationError> error;
    QThread* thread = nullptr;
    int calls = 0;
};

// The title is always "Title " plus the identifier. Hour and minute are passed through unchecked,
// so tests can feed out-of-range values.
NotificationRequest daily(const QString& identifier, int hour, int minute, bool repeats = true)
{
    return NotificationRequest { identifier, QStringLiteral("Title ") + identifier, hour, minute, repeats };
}

}

class LocalNotificationCenterTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocalNotificationCenter> center_;
    // Shared by every center that makeCenter builds, so a restarted center reports into the same
    // record.
    std::shared_ptr<RecordingPresenter> presenter_;
    // Local wall-clock time when the virtual clock stood at 0.
    QDateTime start_;

    // Each center that makeCenter builds reads and writes this path, so a second center sees what
    // the first one saved.
    QString storePath() const { return dir_->filePath(QStringLiteral("data/notifications.json")); }

    std::unique_ptr<LocalNotificationCenter> makeCenter()
    {
        auto center = std::make_unique<LocalNotificationCenter>(storePath());
        center->setPresenter(presenter_);
        // Turns virtual seconds into wall-clock time from start_, rounded to whole milliseconds.
        // After advancing 1800 s it reads 07:30, which is how hour and minute line up with
        // scheduler time.
        center->setClock(
            [this] { return start_.addMSecs(static_cast<qint64>(std::llround(Scheduler::main().now() * 1000))); });
        return center;
    }

    // The completion runs on a worker thread, so it writes the outcome under the mutex.
    // waitForGlobalTasks drains the queue before the function returns, so the callback is done
    // before the local mutex and outcome go out of scope.
    AddOutcome add(LocalNotificationCenter& center, const NotificationRequest& request)
    {
        AddOutcome outcome;
        std::mutex mutex;
        center.add(request, [&](std::optional<NotificationError> error) {
            std::lock_guard lock(mutex);
            outcome.error = std::move(error);
            outcome.thread = QThread::currentThread();
            ++outcome.calls;
        });
        DispatchQueue::waitForGlobalTasks();
        return outcome;
    }

private slots:
    void init()
    {
        // Switched before the center is built, so the center's clock starts at virtual 0, which is
        // 07:00 on start_'s day.
        Scheduler::main().useVirtualClock();
        dir_ = std::make_unique<QTemporaryDir>();
        presenter_ = std::make_shared<RecordingPresenter>();
        start_ = QDateTime(QDate(2024, 3, 20), QTime(7, 0));
        center_ = makeCenter();
    }

    void cleanup()
    {
        // The center goes while the virtual clock is still in use; the next init builds a new one.
        center_.reset();
        Scheduler::main().useRealClock();
    }

    // The completion must fire once, with no error, on a thread other than the test's, and the
    // stored request must keep every field.
    void addCompletesOnAWorkerThreadAndKeepsTheRequest()
    {
        const AddOutcome outcome = add(*center_, daily(QStringLiteral("a"), 7, 30));
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!outcome.error);
        QVERIFY(outcome.thread != QThread::currentThread());
        const auto pending = center_->pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].identifier, QStringLiteral("a"));
        QCOMPARE(pending[0].title, QStringLiteral("Title a"));
        QCOMPARE(pending[0].hour, 7);
        QCOMPARE(pending[0].minute, 30);
        QVERIFY(pending[0].repeats);
    }

    // Re-adding "a" replaces it instead of adding a duplicate, and the replacement moves to the
    // end: the order becomes b, then a with its new time of 20:15.
    void sameIdentifierReplacesAndOthersStay()
    {
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        add(*center_, daily(QStringLiteral("b"), 9, 0));
        add(*center_, daily(QStringLiteral("a"), 20, 15));
        const auto pending = center_->pendingNotificationRequests();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].identifier, QStringLiteral("b"));
        QCOMPARE(pending[1].identifier, QStringLiteral("a"));
        QCOMPARE(pending[1].hour, 20);
        QCOMPARE(pending[1].minute, 15);
    }

    // A second center on the same path stands for a restart. Removing everything must reach the
    // file too, since a third center finds nothing.
    void pendingRequestsSurviveARestartAndRemovalToo()
    {
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        add(*center_, daily(QStringLiteral("once"), 8, 0, false));
        auto restarted = makeCenter();
        const auto pending = restarted->pendingNotificationRequests();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[1].identifier, QStringLiteral("once"));
        QVERIFY(!pending[1].repeats);

        restarted->removeAllPendingNotificationRequests();
        QVERIFY(restarted->pendingNotificationRequests().isEmpty());
        QVERIFY(makeCenter()->pendingNotificationRequests().isEmpty());
    }

    // Rows where the add must fail: notifications not allowed, an hour of 24 or -1, or a minute of
    // 60.
    void refusedOrInvalidAddReportsAnErrorAndKeepsNothing_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("not allowed") << false << 7 << 30;
        QTest::newRow("hour 24") << true << 24 << 0;
        QTest::newRow("minute 60") << true << 7 << 60;
        QTest::newRow("negative hour") << true << -1 << 0;
    }

    // Besides the error and its non-empty description, nothing may be kept, either in memory or in
    // the store file.
    void refusedOrInvalidAddReportsAnErrorAndKeepsNothing()
    {
        QFETCH(bool, allowed);
        QFETCH(int, hour);
        QFETCH(int, minute);
        center_->setNotificationsAllowed(allowed);
        const AddOutcome outcome = add(*center_, daily(QStringLiteral("a"), hour, minute));
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.error);
        QVERIFY(!outcome.error->localizedDescription.isEmpty());
        QVERIFY(center_->pendingNotificationRequests().isEmpty());
        QVERIFY(makeCenter()->pendingNotificationRequests().isEmpty());
    }

    void damagedStoreFileStartsEmpty()
    {
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Cut-off JSON with an out-of-range hour replaces the saved store. A new center must start
        // empty instead of keeping part of it.
        file.write("{\"pending\": [{\"identifier\": \"a\", \"hour\": 99");
        file.close();
        QVERIFY(makeCenter()->pendingNotificationRequests().isEmpty());
    }

    // At 07:00 a 07:30 request falls due after 1800 s. After 1799 s nothing has shown; one more
    // second shows it at 30 * 60. A day later it shows again at 1800 + 86400 and stays pending,
    // and the second delivered date is 07:30 the next day.
    void dailyRequestIsShownAtItsTimeEveryDay()
    {
        center_->startDelivering();
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        Scheduler::main().advance(29 * 60 + 59);
        QVERIFY(presenter_->shown.isEmpty());
        Scheduler::main().advance(1);
        QCOMPARE(presenter_->shown, QStringList { QStringLiteral("a:Title a") });
        QCOMPARE(presenter_->shownAt.last(), 30 * 60.0);
        Scheduler::main().advance(24 * 3600);
        QCOMPARE(presenter_->shown.size(), 2);
        QCOMPARE(presenter_->shownAt.last(), 30 * 60.0 + 24 * 3600);
        QCOMPARE(center_->pendingNotificationRequests().size(), 1);
        const auto delivered = center_->deliveredNotifications();
        QCOMPARE(delivered.size(), 2);
        QCOMPARE(delivered[1].date, QDateTime(QDate(2024, 3, 21), QTime(7, 30)));
    }

    // 06:45 has already passed at 07:00, so the first showing is 23 h 45 min = 85500 s later.
    // After 23 h nothing has shown; by 24 h it has, once.
    void timeAlreadyPassedTodayWaitsForTomorrow()
    {
        center_->startDelivering();
        add(*center_, daily(QStringLiteral("a"), 6, 45));
        Scheduler::main().advance(23 * 3600);
        QVERIFY(presenter_->shown.isEmpty());
        Scheduler::main().advance(3600);
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shownAt.last(), 23 * 3600.0 + 45 * 60);
    }

    // A one-off at 08:00 shows at 3600 s and then leaves memory and the store, so three days bring
    // just one showing.
    void oneOffRequestIsShownOnceThenLeaves()
    {
        center_->startDelivering();
        add(*center_, daily(QStringLiteral("once"), 8, 0, false));
        Scheduler::main().advance(3 * 24 * 3600);
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(center_->pendingNotificationRequests().isEmpty());
        QVERIFY(makeCenter()->pendingNotificationRequests().isEmpty());
    }

    // Removal right after the add must also cancel the delivery already set up.
    void removedRequestsAreNotShown()
    {
        center_->startDelivering();
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        center_->removeAllPendingNotificationRequests();
        Scheduler::main().advance(2 * 24 * 3600);
        QVERIFY(presenter_->shown.isEmpty());
    }

    // Without startDelivering, due requests stay pending but nothing is presented.
    void nothingIsShownWhileNotDelivering()
    {
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        Scheduler::main().advance(2 * 24 * 3600);
        QVERIFY(presenter_->shown.isEmpty());
    }

    // After an hour the 07:30 request has shown once. Removing delivered notifications calls
    // withdrawAll once and empties the delivered list, but leaves the pending request.
    void removingDeliveredWithdrawsThem()
    {
        center_->startDelivering();
        add(*center_, daily(QStringLiteral("a"), 7, 30));
        Scheduler::main().advance(3600);
        QCOMPARE(center_->deliveredNotifications().size(), 1);
        center_->removeAllDeliveredNotifications();
        QCOMPARE(presenter_->withdrawals, 1);
        QVERIFY(center_->deliveredNotifications().isEmpty());
        QCOMPARE(center_->pendingNotificationRequests().size(), 1);
    }

    // A set testAnswer is taken as the service's answer. An empty one leaves the real lookup,
    // which finds no service here and reports an error. When adding is not allowed, the result is
    // a refusal with no error.
    void authorizationIsGrantedOnlyWhenTheServiceAnswers_data()
    {
        QTest::addColumn<std::optional<bool>>("testAnswer");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("error");
        QTest::newRow("test grants") << std::optional<bool>(true) << true << true << false;
        QTest::newRow("test refuses, as a user would") << std::optional<bool>(false) << true << false << false;
        QTest::newRow("no notification service") << std::optional<bool>() << true << false << true;
        QTest::newRow("adding not allowed") << std::optional<bool>() << false << false << false;
    }
    // The answer arrives on a worker thread, so it is kept under the mutex and read after the
    // queue drains. The test answer is cleared before any check, because a failing QCOMPARE
    // returns early and would leave it set for later tests.
    void authorizationIsGrantedOnlyWhenTheServiceAnswers()
    {
        QFETCH(std::optional<bool>, testAnswer);
        QFETCH(bool, allowed);
        QFETCH(bool, granted);
        QFETCH(bool, error);
        LocalNotificationCenter::setAuthorizationAnswerForTesting(testAnswer);
        center_->setNotificationsAllowed(allowed);
        std::mutex mutex;
        std::optional<std::pair<bool, std::optional<NotificationError>>> answer;
        QThread* thread = nullptr;
        center_->requestAuthorization([&](bool g, std::optional<NotificationError> e) {
            std::lock_guard lock(mutex);
            answer.emplace(g, e);
            thread = QThread::currentThread();
        });
        DispatchQueue::waitForGlobalTasks();
        LocalNotificationCenter::setAuthorizationAnswerForTesting(std::nullopt);
        std::lock_guard lock(mutex);
        QVERIFY(answer);
        QCOMPARE(answer->first, granted);
        QCOMPARE(answer->second.has_value(), error);
        QVERIFY(thread != QThread::currentThread());
    }

    // With no session bus the desktop presenter writes the title to the console sink. The line may
    // come later, so QTRY waits for it. The sink is cleared at the end, since its lambda captures
    // the local list.
    void desktopPresenterPrintsWhenNoServiceAnswers()
    {
        QStringList lines;
        Console::setSink([&](const QString& line) { lines.append(line); });
        auto presenter = std::make_shared<DesktopNotificationPresenter>();
        presenter->present(QStringLiteral("a"), QStringLiteral("Time to practice! 🎵"));
        QTRY_COMPARE_WITH_TIMEOUT(lines, QStringList { QStringLiteral("Time to practice! 🎵") }, hangGuardMilliseconds);
        presenter->withdrawAll();
        Console::setSink({});
    }
};

int main(int argc, char** argv)
{
    // No desktop session here: the presenter must fall back to the console, and no notification
    // service answers a request for permission.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velk-test-bus");
    QCoreApplication app(argc, argv);
    LocalNotificationCenterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LocalNotificationCenterTest.moc"
