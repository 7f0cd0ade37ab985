// Start-up as a user starts the program: a fresh process each time, from launching it to its
// window on the screen and to its first painted frame; `velk --print-root-screen`; and the memory
// the program holds at rest and during a game. Every figure is printed beside its goal (the goal
// counters). Run it on a display (Xvfb will do): the window and its painting are what is measured.
#include "app/AppDelegate.h"
#include "app/Application.h"
#include "platform/UserDefaults.h"
#include "support/RunBenchmarks.h"
#include "training/DayPreviewViewController.h"
#include "training/GameViewController.h"
#include "training/ModeViewController.h"
#include "training/SelectDayViewController.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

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
#include <functional>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double windowGoalMilliseconds = 100;
constexpr double firstFrameGoalMilliseconds = 45;
constexpr double restGoalMebibytes = 60;
constexpr double gameGoalMebibytes = 100;
// Set in the environment of the measured process, which then runs the program instead of the
// benchmarks: "frame" reports the first frame, "memory" walks to a game and reports memory.
const char* const childVariable = "VELK_STARTUP_BENCHMARK_CHILD";

long long nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A figure of this process from the kernel's account of it: "VmRSS" (resident now) or "VmHWM"
// (the most it has held resident), in KiB.
long long statusKibibytes(const QByteArray& field = QByteArrayLiteral("VmRSS"))
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}
long long residentKibibytes() { return statusKibibytes(); }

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

// In the measured process: waits until start-up has settled (the sampler pool prepares the
// chosen sound a second after start-up), notes the memory at rest, then goes as a user does to a
// game (the first mode's day list, day 1, Start), lets it play its first questions and notes the
// memory again, and the most the process held. Prints the three and ends the process.
class MemoryWalk final : public QObject {
public:
    explicit MemoryWalk(QObject* parent)
        : QObject(parent)
    {
        after(3000, [this] { rest(); });
    }

private:
    static constexpr int transitionMilliseconds = 1000;

    void after(int milliseconds, std::function<void()> step) { QTimer::singleShot(milliseconds, this, step); }

    static ViewController* top() { return Window::keyWindow() ? Window::keyWindow()->topViewController() : nullptr; }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "StartupBenchmark: %s\n", what);
        std::_Exit(1);
    }

    void rest()
    {
        restKibibytes_ = residentKibibytes();
        auto* tabs = qobject_cast<TabBarController*>(top());
        ModeViewController* modes = nullptr;
        for (ViewController* tab : tabs ? tabs->viewControllers() : std::vector<ViewController*> {}) {
            if (auto* found = qobject_cast<ModeViewController*>(tab))
                modes = found;
        }
        if (!modes)
            fail("the main screen shows no mode screen");
        modes->performSegue(SelectDayViewController::segueIdentifier, TrainingMode(TrainingMode::solvane));
        after(transitionMilliseconds, [this] { openDayOne(); });
    }

    void openDayOne()
    {
        auto* days = qobject_cast<SelectDayViewController*>(top());
        if (!days)
            fail("the day list did not open");
        days->didSelectRowAt(*days->tableView(), IndexPath { 0, 0 });
        after(transitionMilliseconds, [this] { start(); });
    }

    void start()
    {
        auto* preview = qobject_cast<DayPreviewViewController*>(top());
        if (!preview)
            fail("the day preview did not open");
        preview->startTapped();
        // The sound check of the first game after launch, then the first questions.
        after(6000, [this] { playing(); });
    }

    void playing()
    {
        if (!qobject_cast<GameViewController*>(top()))
            fail("the game did not open");
        std::printf("%lld %lld %lld\n", restKibibytes_, residentKibibytes(), statusKibibytes("VmHWM"));
        std::fflush(stdout);
        std::_Exit(0);
    }

    long long restKibibytes_ = 0;
};

void watchChild()
{
    const QByteArray mode = qgetenv(childVariable);
    if (mode == "frame")
        qApp->installEventFilter(new FirstFrameWatcher(qApp));
    else if (mode == "memory")
        new MemoryWalk(qApp);
}
Q_COREAPP_STARTUP_FUNCTION(watchChild)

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
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("frame"));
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
    // The program measured here is this one, which holds velk's code and the benchmark's: the goal is
    // judged on the real velk, timed from outside (FirstFrameBenchmark).
    state.SetLabel(
        "fresh process to first painted frame, seen from inside; goal under 45 ms from outside (window under "
        "100 ms)");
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
    state.SetLabel("velk --print-root-screen, fresh process to exit (no window), goal under 100 ms");
}
BENCHMARK(BM_PrintRootScreen)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// Memory, as the kernel counts it resident: at rest on the main screen once start-up has settled,
// and during a game reached through the menus (its sound font loaded, the answer keyboard shown).
// The time is that of the whole walk and means nothing; the counters are the figures.
void BM_Memory(benchmark::State& state)
{
    UserFolders folders;
    QProcessEnvironment environment = folders.environment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("memory"));
    double rest = 0;
    double game = 0;
    double peak = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the program did not reach a game (is there a display?)");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("the program did not report its memory");
            return;
        }
        rest += double(figures[0].toLongLong()) / 1024;
        game += double(figures[1].toLongLong()) / 1024;
        peak += double(figures[2].toLongLong()) / 1024;
    }
    state.counters["rest_mib"] = benchmark::Counter(rest, benchmark::Counter::kAvgIterations);
    state.counters["game_mib"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
    state.counters["peak_mib"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
    state.counters["rest_goal_mib"] = restGoalMebibytes;
    state.counters["game_goal_mib"] = gameGoalMebibytes;
    state.SetLabel("resident at rest (goal under 60 MiB) and during a game (goal under 100 MiB)");
}
BENCHMARK(BM_Memory)->Iterations(3)->Unit(benchmark::kSecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    if (qEnvironmentVariableIsSet(childVariable))
        return applicationMain(1, argv, [] { return new AppDelegate; });

    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
