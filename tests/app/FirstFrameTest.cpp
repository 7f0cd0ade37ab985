#include "app/FirstFrame.h"
#include "../persistence/TemporaryDataDirectory.h"
#include "HangGuard.h"
#include "TemporarySettings.h"
#include "app/AppDelegate.h"
#include "app/Application.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QFile>
#include <QProcess>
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

// Reads, at the first paint of a window, which libraries the process has loaded.
class LibrariesAtFirstPaint final : public QObject {
public:
    LibrariesAtFirstPaint() { QCoreApplication::instance()->installEventFilter(this); }
    ~LibrariesAtFirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::optional<QByteArray> maps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->isWindow() && !maps) {
            QFile file(QStringLiteral("/proc/self/maps"));
            maps = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return false;
    }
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
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QStringList { "managers", "activation" }), hangGuardMilliseconds);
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
        QTRY_VERIFY_WITH_TIMEOUT(FirstFrame::hasPassed(&window), hangGuardMilliseconds);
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
            QTRY_VERIFY_WITH_TIMEOUT(active, hangGuardMilliseconds);
            QVERIFY(watcher.activeAtFirstPaint.has_value());
            QCOMPARE(*watcher.activeAtFirstPaint, false);
            TemporaryDataDirectory::settle();
            QCOMPARE(activations, 1);
        }
        NotificationCenter::defaultCenter().removeObserver(token);
    }

    // Up to its first paint a start loads neither the sound server's client library nor the network
    // library, with the dozen libraries each brings: the sound is prepared later, and the running
    // velk is reached over a plain local socket. Looked at in a process of its own, which has loaded
    // nothing else before.
    void theFirstFrameComesWithoutTheSoundAndNetworkLibraries()
    {
        if (qEnvironmentVariableIsSet(freshProcess)) {
            TemporarySettings settings;
            TemporaryDataDirectory data;
            settings.defaults().set(QStringLiteral("hasSeenTutorial"), true);
            // The virtual clock holds back what comes on a timer (the sound, a second on).
            Scheduler::main().useVirtualClock();
            LibrariesAtFirstPaint watcher;
            LaunchedApplication launched(std::make_unique<AppDelegate>());
            QTRY_VERIFY_WITH_TIMEOUT(watcher.maps.has_value(), hangGuardMilliseconds);
            const QByteArray loaded = *watcher.maps;
            QVERIFY2(loaded.contains("libQt6Widgets"), "the process maps name no library");
            QVERIFY2(!loaded.contains("libpulse"), "the sound server's client library was loaded");
            QVERIFY2(!loaded.contains("libQt6Network"), "the network library was loaded");
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(freshProcess), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("theFirstFrameComesWithoutTheSoundAndNetworkLibraries") });
        QVERIFY(child.waitForFinished(hangGuardMilliseconds));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            (child.readAllStandardOutput() + child.readAllStandardError()).constData());
    }

private:
    static constexpr const char* freshProcess = "VELK_FIRST_FRAME_FRESH_PROCESS";
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
