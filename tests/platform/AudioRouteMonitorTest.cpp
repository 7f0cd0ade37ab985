/*
 * Tests AudioRouteMonitor. Each reported route posts an audioRouteChange notification carrying
 * that route only when it differs from the previous report, and the first report only sets the
 * starting route. Posting goes through the main queue, so observers see it only after posted
 * events are delivered. The monitor is also started and stopped against a sound server that cannot
 * be reached, which must post nothing.
 */
#include "platform/AudioRouteMonitor.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QTest>

class AudioRouteMonitorTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        posted_.clear();
        // Records the route carried by every change notification; cleanup removes this observer
        // again.
        token_ = NotificationCenter::defaultCenter().addObserver(ApplicationNotification::audioRouteChange,
            [this](const Notification& n) { posted_ << n.object.toString(); });
    }
    void cleanup() { NotificationCenter::defaultCenter().removeObserver(token_); }

    // What the server reports, one route after the other, and which of them are posted as changes.
    void onlyAChangedRouteIsPosted_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("the first report sets the start")
            << QStringList { "speakers/analog-output-speaker" } << QStringList {};
        QTest::newRow("the same route again")
            << QStringList { "speakers/analog-output-speaker", "speakers/analog-output-speaker" } << QStringList {};
        QTest::newRow("headphones plugged in and pulled out") << QStringList {
            "speakers/analog-output-speaker", "speakers/analog-output-headphones", "speakers/analog-output-speaker"
        } << QStringList { "speakers/analog-output-headphones", "speakers/analog-output-speaker" };
        // Switching to no route at all, an empty string, counts as a change too.
        QTest::newRow("another default device, then none") << QStringList { "speakers/analog-output-speaker",
            "bluetooth/headset-output", "" } << QStringList { "bluetooth/headset-output", "" };
    }
    void onlyAChangedRouteIsPosted()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, posted);
        AudioRouteMonitor monitor;
        for (const QString& route : reports)
            monitor.routeReported(route);
        QVERIFY(posted_.isEmpty()); // posted on the main queue, never on the reporting thread
        QCoreApplication::sendPostedEvents();
        QCOMPARE(posted_, posted);
    }

    void withoutASoundServerStartingAndStoppingIsQuiet()
    {
        // Points the PulseAudio client at a socket path that does not exist, so no server can be
        // reached.
        qputenv("PULSE_SERVER", "unix:/nonexistent/velk-test/native");
        AudioRouteMonitor monitor;
        monitor.start();
        // Starting twice, stopping and then starting again must neither post nor fail.
        monitor.start();
        monitor.stop();
        monitor.start();
        QCoreApplication::sendPostedEvents();
        QVERIFY(posted_.isEmpty());
    }

private:
    QStringList posted_;
    NotificationCenter::Token token_ = 0;
};

QTEST_GUILESS_MAIN(AudioRouteMonitorTest)
#include "AudioRouteMonitorTest.moc"
