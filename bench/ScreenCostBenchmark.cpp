// What the program costs while a screen sits in front of the user: processor time per second of
// every thread (and of the main thread and the thread pool apart), wake-ups per second and painted
// frames per second, on the real screens of the real program in a fresh process, reached as a user
// reaches them. An answer phase of a game, a paused game, the first page of the onboarding, and the
// main screen and the statistics at rest; each figure is printed beside its goal. Run it on a
// display (Xvfb will do, e.g. tests/support/run-on-xvfb): what is painted is part of the cost.
#include "app/AppDelegate.h"
#include "app/Application.h"
#include "platform/UserDefaults.h"
#include "training/DayPreviewViewController.h"
#include "training/GameViewController.h"
#include "training/ModeViewController.h"
#include "training/SelectDayViewController.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/View.h"
#include "ui_kit/Window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

// Set in the environment of the measured process, which then runs the program and walks to the
// screen named by its value instead of running the benchmarks.
const char* const childVariable = "VELK_SCREEN_COST_CHILD";

// Processor time and wake-ups of the process, split by thread.
struct Usage {
    double processSeconds = 0;
    double mainSeconds = 0;
    double poolSeconds = 0;
    long long wakeUps = 0;
    long long mainWakeUps = 0;
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long long field(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return 0;
}

Usage usage()
{
    Usage usage;
    timespec process {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    usage.processSeconds = double(process.tv_sec) + double(process.tv_nsec) / 1e9;
    const QString mainTask = QString::number(getpid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The first figure of schedstat is the time the thread ran, in nanoseconds.
        const double seconds
            = readFile(tasks.filePath(task + QStringLiteral("/schedstat"))).split(' ').value(0).toDouble() / 1e9;
        const QByteArray status = readFile(tasks.filePath(task + QStringLiteral("/status")));
        // Each voluntary switch is the thread going to sleep until something wakes it.
        const long long wakeUps = field(status, "voluntary_ctxt_switches");
        usage.wakeUps += wakeUps;
        if (task == mainTask) {
            usage.mainSeconds = seconds;
            usage.mainWakeUps = wakeUps;
        } else if (readFile(tasks.filePath(task + QStringLiteral("/comm"))).startsWith("Thread (pooled)")) {
            usage.poolSeconds += seconds;
        }
    }
    return usage;
}

// Counts painted frames: the turns of the event loop in which any widget painted.
class FrameCounter final : public QObject {
public:
    explicit FrameCounter(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++turn_; });
    }

    [[nodiscard]] long long frames() const { return frames_; }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && target->isWidgetType() && paintedTurn_ != turn_) {
            paintedTurn_ = turn_;
            ++frames_;
        }
        return false;
    }

private:
    long long turn_ = 0;
    long long paintedTurn_ = -1;
    long long frames_ = 0;
};

// In the measured process: walks to the screen, lets it settle, measures for a while, prints the
// figures per second and ends the process.
class Walk final : public QObject {
public:
    Walk(QObject* parent, QByteArray screen)
        : QObject(parent)
        , screen_(std::move(screen))
        , frames_(new FrameCounter(this))
    {
        // Start-up settles first: the chosen sound is prepared a second after launch.
        after(2500, [this] { begin(); });
    }

private:
    static constexpr int transitionMilliseconds = 1000;
    static constexpr int measuredMilliseconds = 5000;
    // An answer phase is measured from its first note for most of the time a learning day gives to
    // answer (15 s): the wave that swells and dies away with the note, then the wait.
    static constexpr int answerPhaseMilliseconds = 12000;

    void after(int milliseconds, std::function<void()> step) { QTimer::singleShot(milliseconds, this, step); }

    static ViewController* top() { return Window::keyWindow() ? Window::keyWindow()->topViewController() : nullptr; }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "ScreenCostBenchmark: %s\n", what);
        std::_Exit(1);
    }

    static TabBarController* tabs()
    {
        return Window::keyWindow() ? qobject_cast<TabBarController*>(Window::keyWindow()->rootViewController())
                                   : nullptr;
    }

    void begin()
    {
        if (screen_ == "onboarding" || screen_ == "main") {
            measure(measuredMilliseconds);
        } else if (screen_ == "statistics") {
            if (!tabs())
                fail("the main screen shows no tabs");
            tabs()->setSelectedIndex(1);
            after(2000, [this] { measure(measuredMilliseconds); });
        } else {
            openDayList();
        }
    }

    void openDayList()
    {
        ModeViewController* modes = nullptr;
        for (ViewController* tab : tabs() ? tabs()->viewControllers() : std::vector<ViewController*> {}) {
            if (auto* found = qobject_cast<ModeViewController*>(tab))
                modes = found;
        }
        if (!modes)
            fail("the main screen shows no mode screen");
        modes->performSegue(SelectDayViewController::segueIdentifier, TrainingMode(TrainingMode::solvane));
        after(transitionMilliseconds, [this] {
            auto* days = qobject_cast<SelectDayViewController*>(top());
            if (!days)
                fail("the day list did not open");
            days->didSelectRowAt(*days->tableView(), IndexPath { 0, 0 });
            after(transitionMilliseconds, [this] {
                auto* preview = qobject_cast<DayPreviewViewController*>(top());
                if (!preview)
                    fail("the day preview did not open");
                preview->startTapped();
                after(1500, [this] { waitForAnswerPhase(0); });
            });
        });
    }

    // Taps Continue on the sound check and after a reference note, as a user does, until the game
    // takes answers.
    void waitForAnswerPhase(int polls)
    {
        auto* game = qobject_cast<GameViewController*>(top());
        if (!game || polls > 400)
            fail("the game did not reach its answer phase");
        if (View::isUserInteractionEnabled(game->answerInputView())) {
            if (screen_ == "answer") {
                measure(answerPhaseMilliseconds);
            } else {
                // Paused once the note has died away; the pause screen comes up, the game freezes
                // half a second later and the pane's blur fades in.
                after(4000, [this, game = QPointer<GameViewController>(game)] {
                    if (!game)
                        fail("the game closed before it was paused");
                    game->ui().pauseButton->click();
                    after(2000, [this] { measure(measuredMilliseconds); });
                });
            }
            return;
        }
        if (View::alpha(game->ui().continueButton) == 1.0 && View::isUserInteractionEnabled(game->ui().continueButton))
            game->ui().continueButton->click();
        after(50, [this, polls] { waitForAnswerPhase(polls + 1); });
    }

    void measure(int milliseconds)
    {
        const Usage before = usage();
        const long long framesBefore = frames_->frames();
        after(milliseconds, [this, before, framesBefore, milliseconds] {
            const Usage now = usage();
            const double seconds = milliseconds / 1000.0;
            std::printf("%.3f %.3f %.3f %.1f %.1f %.1f\n",
                (now.processSeconds - before.processSeconds) * 1000 / seconds,
                (now.mainSeconds - before.mainSeconds) * 1000 / seconds,
                (now.poolSeconds - before.poolSeconds) * 1000 / seconds, double(now.wakeUps - before.wakeUps) / seconds,
                double(now.mainWakeUps - before.mainWakeUps) / seconds,
                double(frames_->frames() - framesBefore) / seconds);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

    QByteArray screen_;
    FrameCounter* frames_;
};

void walkInChild()
{
    const QByteArray screen = qgetenv(childVariable);
    if (!screen.isEmpty())
        new Walk(qApp, screen);
}
Q_COREAPP_STARTUP_FUNCTION(walkInChild)

// Per second of the measured span, averaged over the runs.
struct Figures {
    double processMs = 0;
    double mainMs = 0;
    double poolMs = 0;
    double wakeUps = 0;
    double mainWakeUps = 0;
    double frames = 0;
};

// Runs the program in a fresh process with settings and data of its own, walks it to `screen` and
// reports what it used there. A user past the onboarding, except on the onboarding itself.
void measureScreen(benchmark::State& state, const char* screen, double goalMs, const char* label)
{
    QTemporaryDir root;
    if (qstrcmp(screen, "onboarding") != 0) {
        UserDefaults settings(root.filePath(QStringLiteral("config/settings.json")));
        settings.set(QStringLiteral("hasSeenTutorial"), true);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELK_CONFIG_DIR"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VELK_DATA_DIR"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("VELK_CLOUD_DIR"), root.filePath(QStringLiteral("cloud")));
    environment.insert(QString::fromLatin1(childVariable), QString::fromLatin1(screen));
    Figures sum;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the program did not reach the screen (is there a display?)");
            return;
        }
        // The program may have printed lines of its own before.
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (figures.size() != 6) {
            state.SkipWithError("the program did not report its figures");
            return;
        }
        const Figures run { figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble(),
            figures[4].toDouble(), figures[5].toDouble() };
        // The time column is the processor time per second of the screen, all threads.
        state.SetIterationTime(run.processMs / 1000);
        sum.processMs += run.processMs;
        sum.mainMs += run.mainMs;
        sum.poolMs += run.poolMs;
        sum.wakeUps += run.wakeUps;
        sum.mainWakeUps += run.mainWakeUps;
        sum.frames += run.frames;
    }
    const auto average = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
    state.counters["cpu_ms_per_s"] = average(sum.processMs);
    state.counters["main_ms_per_s"] = average(sum.mainMs);
    state.counters["pool_ms_per_s"] = average(sum.poolMs);
    state.counters["wakeups_per_s"] = average(sum.wakeUps);
    state.counters["main_wakeups_per_s"] = average(sum.mainWakeUps);
    state.counters["frames_per_s"] = average(sum.frames);
    state.counters["goal_ms_per_s"] = goalMs;
    state.SetLabel(label);
}

void BM_AnswerPhase(benchmark::State& state)
{
    measureScreen(state, "answer", 40,
        "a learning day's first answer phase, 12 s from its note: goal at most 40 ms of processor time per second");
}
BENCHMARK(BM_AnswerPhase)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PausedGame(benchmark::State& state)
{
    measureScreen(state, "paused", 5, "a paused game behind its blur: goal at most 5 ms/s");
}
BENCHMARK(BM_PausedGame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OnboardingFirstPage(benchmark::State& state)
{
    measureScreen(state, "onboarding", 20, "the onboarding's first page, its wave moving: goal at most 20 ms/s");
}
BENCHMARK(BM_OnboardingFirstPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MainScreenAtRest(benchmark::State& state)
{
    measureScreen(state, "main", 1, "the main screen at rest: goal nothing (under 1 ms/s)");
}
BENCHMARK(BM_MainScreenAtRest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StatisticsAtRest(benchmark::State& state)
{
    measureScreen(state, "statistics", 1, "the statistics tab at rest: goal nothing (under 1 ms/s)");
}
BENCHMARK(BM_StatisticsAtRest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
