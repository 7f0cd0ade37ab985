// The statistics tab on two years of daily use: opening it, bringing a row into sight, switching a
// chip, and drawing one frame of a graph being scrolled. Each figure is printed with its goal.
#include "controls/BarGraphView.h"
#include "model/LearningDataProvider.h"
#include "model/Note.h"
#include "persistence/DataManager.h"
#include "platform/UserDefaults.h"
#include "stats/QuestionTypeCollectionView.h"
#include "stats/StatsTableViewCell.h"
#include "stats/StatsViewController.h"
#include "support/RunBenchmarks.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int historyDays = 730;
// Share of the days on which a label was practised.
constexpr double practisedShare = 0.85;

// Every label a stored answer can carry: the notes in all four naming styles, intervals, chords.
QStringList everyLabel()
{
    QStringList labels;
    for (DisplayMode style :
        { DisplayMode::sharps, DisplayMode::flats, DisplayMode::solfegeSharps, DisplayMode::solfegeFlats }) {
        for (Note note : Note::all()) {
            if (!labels.contains(note.name(style)))
                labels.append(note.name(style));
        }
    }
    labels += TrainingMode(TrainingMode::intervals).answerNames();
    labels += TrainingMode(TrainingMode::chords).answerNames();
    return labels;
}

// Writes the progress and mastery that two years of games would have left, straight into the tables.
void generateHistory()
{
    const std::shared_ptr<Database> handle = DataManager::database();
    QRandomGenerator random(20240601);
    const QDate firstDay = QDate::currentDate().addDays(-historyDays + 1);
    const QStringList labels = everyLabel();
    qint64 progressRecords = 0;
    handle->write([&] {
        for (int d = 0; d < historyDays; ++d) {
            const QDateTime day = firstDay.addDays(d).startOfDay();
            for (const QString& label : labels) {
                if (random.generateDouble() > practisedShare)
                    continue;
                const int asked = 4 + random.bounded(20);
                auto insert = handle->query("INSERT INTO QuestionProgress (date, question, numQuestionsAsked,"
                                            " numQuestionsCorrect) VALUES (?, ?, ?, ?)");
                insert->bind(1, day.toMSecsSinceEpoch());
                insert->bind(2, label);
                insert->bind(3, qint64(random.bounded(asked + 1)));
                insert->bind(4, qint64(asked));
                insert->run();
                ++progressRecords;
            }
            for (TrainingMode mode : TrainingMode::all()) {
                const auto count = LearningDataProvider::days(mode).size();
                QList<float> percentages(count, 0.0f);
                for (qsizetype i = 0; i < std::min<qsizetype>(count, 1 + d / 10); ++i)
                    percentages[i] = float(0.5 + 0.5 * random.generateDouble());
                auto insert
                    = handle->query("INSERT INTO OverallMastery (trainingMode, dayPercentages, date) VALUES (?, ?, ?)");
                insert->bind(1, mode.rawValue());
                insert->bind(2, percentages);
                insert->bind(3, day.toMSecsSinceEpoch());
                insert->run();
            }
        }
    });
    handle->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("history: %d days, %lld progress records over %lld labels, %d masteries per mode\n", historyDays,
        progressRecords, qint64(labels.size()), historyDays);
    std::fflush(stdout);
}

void setGoal(benchmark::State& state, const char* goal) { state.SetLabel(goal); }

// A window of the default size on the screen, showing `root`.
void showWindow(Window& window, ViewController* root, QSize size = Window::defaultSize)
{
    window.setRootViewController(root);
    window.resize(size);
    window.makeKeyAndVisible();
    // Drawing starts once the window is exposed.
    QCoreApplication::processEvents();
}

// The statistics tab chosen in the tab bar: its view is made, its three rows load their graphs and
// strips, and the window is drawn.
void BM_OpenStatisticsTab(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            Window window;
            auto* tabs = new TabBarController;
            auto* screen = new StatsViewController;
            tabs->setViewControllers({ new ViewController, screen });
            showWindow(window, tabs);
            state.ResumeTiming();
            tabs->setSelectedIndex(1);
            window.repaint();
            benchmark::DoNotOptimize(screen->tableView()->visibleCells().size());
            state.PauseTiming();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    setGoal(state, "goal: under 100 ms");
}
BENCHMARK(BM_OpenStatisticsTab)->Unit(benchmark::kMillisecond);

// The smallest window, scrolled from one end to the other: each step hands the first row's cell to
// the last row or back, which loads its graph and strip and is drawn.
void BM_ShowRow(benchmark::State& state)
{
    Window window;
    auto* screen = new StatsViewController;
    showWindow(window, screen, Window::minimumSize);
    // The notes row shows one note, so that the scrolling brings in a label graph as well as mastery.
    auto* notes = qobject_cast<StatsTableViewCell*>(screen->tableView()->cellForRowAt({ 0, 0 }));
    screen->didSelectItemAt(*notes->collectionView(), { 0, 2 });
    bool bottom = false;
    for (auto _ : state) {
        bottom = !bottom;
        screen->tableView()->setContentOffset(bottom ? 1e6 : 0);
        window.repaint();
    }
    setGoal(state, "goal: under 100 ms per row");
}
BENCHMARK(BM_ShowRow)->Unit(benchmark::kMillisecond);

// A chip of the row tapped: the strip moves its highlight, the graph loads the chosen data and is
// drawn. Alternates between an answer label and the mode's mastery.
void BM_SwitchChip(benchmark::State& state)
{
    const int row = int(state.range(0));
    Window window;
    auto* screen = new StatsViewController;
    showWindow(window, screen);
    auto* cell = qobject_cast<StatsTableViewCell*>(screen->tableView()->cellForRowAt({ 0, row }));
    QuestionTypeCollectionView* strip = cell->collectionView();
    // The tab reads every label's progress once, in the background after it has been drawn.
    screen->didSelectItemAt(*strip, { 0, 1 });
    int item = 0;
    for (auto _ : state) {
        item = item == 0 ? 1 + int(state.iterations() % 9) : 0;
        screen->didSelectItemAt(*strip, { 0, item });
        window.repaint();
    }
    setGoal(state, "goal: under 100 ms");
}
BENCHMARK(BM_SwitchChip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One frame of a two-year graph being dragged along: the offset moves and the graph is drawn.
void BM_ScrollGraphFrame(benchmark::State& state)
{
    Window window;
    auto* screen = new StatsViewController;
    showWindow(window, screen);
    auto* cell = qobject_cast<StatsTableViewCell*>(screen->tableView()->cellForRowAt({ 0, 0 }));
    BarGraphView* graph = cell->graph();
    double step = -8;
    for (auto _ : state) {
        if (graph->contentOffset() + step < 0 || graph->contentOffset() + step > graph->maximumContentOffset())
            step = -step;
        graph->setContentOffset(graph->contentOffset() + step);
        graph->repaint();
    }
    state.counters["points"] = graph->pointCount();
    setGoal(state, "goal: under 16.7 ms (a frame at 60 Hz)");
}
BENCHMARK(BM_ScrollGraphFrame)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    qputenv("VELK_DATA_DIR", scratch.path().toUtf8());
    UserDefaults::standard().open(scratch.filePath(QStringLiteral("settings.json")));
    generateHistory();

    return runBenchmarks(argc, argv);
}
