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

#include "support/RunBenchmarks.h"
#include "support/ScreenUsage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

// Set in the environment of the measured process, which then runs the program and walks to the
// screen named by its value instead of running the benchmarks.
const char* const childVariable = "VELK_SCREEN_COST_CHILD";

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

    void measure(int milliseconds) { reportScreenUsageAfter(this, frames_, milliseconds); }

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

// Runs `program` in a fresh process and reports what it used, as it printed it. The figures are
// per second of the measured span, averaged over the runs.
void measureProcess(benchmark::State& state, const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, double goalMs, const char* label)
{
    Figures sum;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(program, arguments);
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
    if (goalMs > 0)
        state.counters["goal_ms_per_s"] = goalMs;
    state.SetLabel(label);
}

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
    measureProcess(state, QCoreApplication::applicationFilePath(), {}, environment, goalMs, label);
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

// The floor under the figures above: a Qt Widgets window of the same size on the same display that
// repaints one pixel at every tick of the same frame clock, and does nothing else. No screen that
// moves at that rate can cost less.
void BM_EmptyWindowFrames(benchmark::State& state)
{
    measureProcess(state, QStringLiteral(VELK_EMPTY_WINDOW_EXECUTABLE), { QStringLiteral("--frames") },
        QProcessEnvironment::systemEnvironment(), 0,
        "floor: an empty Qt window repainting one pixel per frame of velk's frame clock");
}
BENCHMARK(BM_EmptyWindowFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
