// Start-up as a user starts the program: a fresh process each time, from launching it to its
// window on the screen and to its first painted frame; and `velk --print-root-screen`. Every
// figure is printed beside its goal (the goal_ms counters). Run it on a display (Xvfb will do):
// the window and its painting are what is measured.
#include "app/AppDelegate.h"
#include "app/Application.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double windowGoalMilliseconds = 100;
constexpr double firstFrameGoalMilliseconds = 130;
// Set in the environment of the measured process, which then runs the program instead of the
// benchmarks.
const char* const childVariable = "VELK_STARTUP_BENCHMARK_CHILD";

long long nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The resident memory of this process, from the kernel's account of it.
long long residentKibibytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// In the measured process: notes when the window is first exposed and when its first frame has
// been painted, then prints both and ends the process at once.
class FirstFrameWatcher final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !exposed_) {
            if (auto* window = qobject_cast<QWindow*>(target); window && window->isExposed())
                exposed_ = nowNanoseconds();
        }
        if (event->type() == QEvent::Paint && exposed_ && !painting_) {
            if (auto* widget = qobject_cast<QWidget*>(target); widget && widget->isWindow()) {
                painting_ = true;
                // Runs once the paint and its flush to the window system are done.
                QTimer::singleShot(0, [exposed = *exposed_] {
                    const long long painted = nowNanoseconds();
                    // What the process itself used of the processors until then, all threads:
                    // unlike the times, hardly moved by other work on the machine.
                    timespec used {};
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
                    std::printf("%lld %lld %lld %lld\n", exposed, painted, used.tv_sec * 1000000000LL + used.tv_nsec,
                        residentKibibytes());
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    std::optional<long long> exposed_;
    bool painting_ = false;
};

void watchFirstFrame()
{
    if (qEnvironmentVariableIsSet(childVariable))
        qApp->installEventFilter(new FirstFrameWatcher(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

// Settings and data of a user who has been through the onboarding, so that the main screen opens.
struct UserFolders {
    QTemporaryDir root;

    UserFolders()
    {
        UserDefaults settings(root.filePath(QStringLiteral("config/settings.json")));
        settings.set(QStringLiteral("hasSeenTutorial"), true);
    }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELK_DATA_DIR"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("VELK_CLOUD_DIR"), root.filePath(QStringLiteral("cloud")));
        return environment;
    }
};

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    UserFolders folders;
    QProcessEnvironment environment = folders.environment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    double windowMilliseconds = 0;
    double processorMilliseconds = 0;
    double residentMebibytes = 0;
    // The fastest start: what the machine gives when nothing else runs on it at that moment.
    double fastest = 1e9;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        const long long launched = nowNanoseconds();
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!child.waitForFinished(20000) || child.exitCode() != 0) {
            state.SkipWithError("the program did not paint a frame (is there a display?)");
            return;
        }
        // The program may have printed lines of its own before.
        const QList<QByteArray> times = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (times.size() != 4) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        windowMilliseconds += double(times[0].toLongLong() - launched) / 1e6;
        processorMilliseconds += double(times[2].toLongLong()) / 1e6;
        residentMebibytes += double(times[3].toLongLong()) / 1024;
        const double seconds = double(times[1].toLongLong() - launched) / 1e9;
        fastest = std::min(fastest, seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["window_ms"] = benchmark::Counter(windowMilliseconds, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(processorMilliseconds, benchmark::Counter::kAvgIterations);
    state.counters["fastest_ms"] = fastest;
    state.counters["rss_mib"] = benchmark::Counter(residentMebibytes, benchmark::Counter::kAvgIterations);
    state.counters["window_goal_ms"] = windowGoalMilliseconds;
    state.counters["frame_goal_ms"] = firstFrameGoalMilliseconds;
    state.SetLabel("fresh process to first painted frame, goal under 130 ms (window under 100 ms)");
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_PrintRootScreen(benchmark::State& state)
{
    UserFolders folders;
    for (auto _ : state) {
        QProcess velk;
        velk.setProcessEnvironment(folders.environment());
        const Clock::time_point launched = Clock::now();
        velk.start(QStringLiteral(VELK_EXECUTABLE), { QStringLiteral("--print-root-screen") });
        if (!velk.waitForFinished(20000) || velk.exitCode() != 0) {
            state.SkipWithError("velk --print-root-screen failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - launched).count());
    }
    state.counters["goal_ms"] = windowGoalMilliseconds;
    state.SetLabel("velk --print-root-screen, fresh process to exit, goal under 100 ms (as the window)");
}
BENCHMARK(BM_PrintRootScreen)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (qEnvironmentVariableIsSet(childVariable))
        return applicationMain(1, argv, [] { return new AppDelegate; });

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
