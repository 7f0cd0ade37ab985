#include "sound/RealtimeThread.h"

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// RealtimeKit as the system bus offers it, on a bus of the test's own: it writes down which
// thread asked for which priority and grants it.
class FakeRealtimeKit final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)

public:
    std::atomic<qulonglong> thread = 0;
    std::atomic<uint> priority = 0;
    int mostPriority = 20;
    qlonglong mostRunMicroseconds = 100000;

    [[nodiscard]] int maxRealtimePriority() const { return mostPriority; }
    [[nodiscard]] qlonglong rtTimeUSecMax() const { return mostRunMicroseconds; }

public slots:
    void MakeThreadRealtime(qulonglong asking, uint asked)
    {
        thread = asking;
        priority = asked;
    }
};

}

// Asking RealtimeKit for the sound thread's real-time scheduling, as a desktop user's program
// must where it may not take it itself.
class RealtimeThreadTest final : public QObject {
    Q_OBJECT

    QProcess bus;
    QString address;

private slots:
    void initTestCase()
    {
        bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!bus.waitForStarted(5000))
            QSKIP("no dbus-daemon to run a bus of the test's own");
        while (!bus.canReadLine() && bus.waitForReadyRead(5000)) { }
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // Read once, at the first use of the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }

    void cleanupTestCase()
    {
        bus.kill();
        bus.waitForFinished(5000);
    }

    void theSoundThreadAsksRealtimeKit()
    {
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("realtimekit"));
        QVERIFY(service.isConnected());
        FakeRealtimeKit kit;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &kit,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));

        std::atomic<pid_t> asking = 0;
        std::atomic<bool> granted = false;
        std::atomic<bool> done = false;
        std::thread soundThread([&] {
            asking = gettid();
            granted = RealtimeThread::requestThroughRealtimeKit(asking);
            done = true;
        });
        // The kit answers on this thread's event loop.
        QTRY_VERIFY(done);
        soundThread.join();

        QVERIFY(granted);
        QCOMPARE(kit.thread.load(), qulonglong(asking.load()));
        QCOMPARE(kit.priority.load(), uint(RealtimeThread::priority));
        // RealtimeKit grants nothing to a process whose real-time threads may run unbounded.
        rlimit limit {};
        QCOMPARE(getrlimit(RLIMIT_RTTIME, &limit), 0);
        QCOMPARE(qlonglong(limit.rlim_max), kit.mostRunMicroseconds);

        service.unregisterService(QStringLiteral("org.freedesktop.RealtimeKit1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("realtimekit"));
    }

    void withoutRealtimeKitNothingIsGranted()
    {
        std::atomic<bool> granted = true;
        std::atomic<bool> done = false;
        std::thread soundThread([&] {
            granted = RealtimeThread::requestThroughRealtimeKit(gettid());
            done = true;
        });
        QTRY_VERIFY(done);
        soundThread.join();
        QVERIFY(!granted);
    }
};

QTEST_GUILESS_MAIN(RealtimeThreadTest)
#include "RealtimeThreadTest.moc"
