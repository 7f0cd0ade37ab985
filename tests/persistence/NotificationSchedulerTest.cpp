/*
 * Tests the daily practice reminder. NotificationScheduler reads the stored reminder time from the
 * user defaults, places one repeating request in the local notification centre, and writes either
 * success or the centre's error to the console. setNotificationsOn stores the flag and then adds
 * the reminder or removes it. Before each test the settings are reset, a counting presenter is
 * installed, notifications are allowed, pending requests are cleared and console lines are
 * captured. The tests wait for the global dispatch tasks before checking what was scheduled.
 */
#include "persistence/NotificationScheduler.h"
#include "platform/Console.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "persistence/NotificationsOn.h"
#include "TemporarySettings.h"
#include "model/VelkUserDefaults.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A presenter that shows nothing and counts withdrawAll calls, so a test can see how often
// switching off withdrew everything.
class RecordingPresenter final : public NotificationPresenter {
public:
    void present(const QString&, const QString&) override { }
    void withdrawAll() override { ++withdrawals; }
    int withdrawals = 0;
};

}

class NotificationSchedulerTest final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir data_;
    TemporarySettings settings_;
    std::shared_ptr<RecordingPresenter> presenter_;
    QStringList lines_;

    static LocalNotificationCenter& center() { return LocalNotificationCenter::current(); }

    // The date is fixed because only the time of day is checked: hour and minute reach the
    // request, and the seconds do not.
    void setReminderTime(int hour, int minute, int second = 0)
    {
        VelkUserDefaults().setNotificationDate(QDateTime(QDate(2023, 11, 5), QTime(hour, minute, second)));
    }

    // Waits until the scheduling work started by a call has run, so the centre and the console
    // lines are final before the test checks them.
    static void finish() { DispatchQueue::waitForGlobalTasks(); }

private slots:
    void initTestCase()
    {
        // Before the first use of the centre, which keeps its requests in the data folder.
        qputenv("VELK_DATA_DIR", data_.path().toUtf8());
    }

    void init()
    {
        // Notifications are allowed again here because one test refuses them, and pending requests
        // are removed so every count starts at zero.
        settings_.reset();
        presenter_ = std::make_shared<RecordingPresenter>();
        center().setPresenter(presenter_);
        center().setNotificationsAllowed(true);
        center().removeAllPendingNotificationRequests();
        lines_.clear();
        // cleanup waits for the tasks before unhooking this sink, so lines written late still land
        // in lines_.
        Console::setSink([this](const QString& line) { lines_.append(line); });
    }

    void cleanup()
    {
        finish();
        Console::setSink({});
    }

    void withoutAReminderTimeNothingHappens()
    {
        // With no stored time there is no request and no console line, not even an error.
        NotificationScheduler::scheduleReminder();
        finish();
        QVERIFY(center().pendingNotificationRequests().isEmpty());
        QVERIFY(lines_.isEmpty());
    }

    // Each row sets seconds to show that they are dropped; 23:59:59, for example, gives a reminder
    // at 23:59.
    void reminderTakesTheHourAndMinuteOfTheStoredTime_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::newRow("07:30:45") << 7 << 30 << 45;
        QTest::newRow("midnight") << 0 << 0 << 0;
        QTest::newRow("23:59:59") << 23 << 59 << 59;
    }

    void reminderTakesTheHourAndMinuteOfTheStoredTime()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        setReminderTime(hour, minute, second);
        NotificationScheduler::scheduleReminder();
        finish();
        const auto pending = center().pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].identifier, QStringLiteral("PracticeReminder"));
        QCOMPARE(pending[0].title, QStringLiteral("Time to practice! 🎵"));
        QCOMPARE(pending[0].hour, hour);
        QCOMPARE(pending[0].minute, minute);
        QVERIFY(pending[0].repeats);
        QCOMPARE(lines_, QStringList { QStringLiteral("Notifications scheduled successfully!") });
    }

    // The second call leaves a single request, with the newer time under the same identifier, and
    // each call writes its own success line.
    void schedulingTwiceLeavesOneWithTheSecondTime()
    {
        setReminderTime(7, 30);
        NotificationScheduler::scheduleReminder();
        setReminderTime(18, 5);
        NotificationScheduler::scheduleReminder();
        finish();
        const auto pending = center().pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].hour, 18);
        QCOMPARE(pending[0].minute, 5);
        QCOMPARE(lines_.size(), 2);
    }

    // When the centre refuses, the scheduler prints the centre's message after its prefix and no
    // request remains.
    void refusedRequestPrintsTheErrorAndLeavesNoReminder()
    {
        setReminderTime(7, 30);
        center().setNotificationsAllowed(false);
        NotificationScheduler::scheduleReminder();
        finish();
        QVERIFY(center().pendingNotificationRequests().isEmpty());
        QCOMPARE(lines_,
            QStringList { QStringLiteral(
                "Error scheduling notifications: Notifications are not allowed for this application.") });
    }

    // Switching on needs finish before the check, while switching off is checked at once: the
    // removal, the stored false and one withdrawal are all in place when it returns.
    void switchingOffAndOnRemovesThenAddsAgain()
    {
        setReminderTime(7, 30);
        setNotificationsOn(true);
        finish();
        QCOMPARE(settings_.defaults().object(QStringLiteral("notificationsOn")), QVariant(true));
        QCOMPARE(center().pendingNotificationRequests().size(), 1);

        setNotificationsOn(false);
        QCOMPARE(settings_.defaults().object(QStringLiteral("notificationsOn")), QVariant(false));
        QVERIFY(center().pendingNotificationRequests().isEmpty());
        QCOMPARE(presenter_->withdrawals, 1);

        // Turning back on reads the stored time again, so the new 9:15 replaces the earlier 7:30.
        setReminderTime(9, 15);
        setNotificationsOn(true);
        finish();
        const auto pending = center().pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].hour, 9);
        QCOMPARE(pending[0].minute, 15);
    }

    // Each switch-off withdraws again even when nothing is pending, and neither one schedules
    // anything or writes to the console.
    void switchingOffTwiceRemovesBothTimesAndSchedulesNothing()
    {
        setReminderTime(7, 30);
        NotificationScheduler::scheduleReminder();
        finish();
        lines_.clear();
        setNotificationsOn(false);
        setNotificationsOn(false);
        finish();
        QCOMPARE(presenter_->withdrawals, 2);
        QVERIFY(center().pendingNotificationRequests().isEmpty());
        QVERIFY(lines_.isEmpty());
    }

    // Switching on with no stored time only stores the flag: no request is made and nothing is
    // printed.
    void switchingOnWithoutATimeStoresTheFlagOnly()
    {
        setNotificationsOn(true);
        finish();
        QCOMPARE(settings_.defaults().object(QStringLiteral("notificationsOn")), QVariant(true));
        QVERIFY(center().pendingNotificationRequests().isEmpty());
        QVERIFY(lines_.isEmpty());
    }
};

QTEST_GUILESS_MAIN(NotificationSchedulerTest)
#include "NotificationSchedulerTest.moc"
