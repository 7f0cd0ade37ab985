// The progress update and the best-score lookups on two years of daily use, against the
// straightforward algorithm (read every record of a class, filter in memory, recompute every
// mastery from every result once per learning day), which is kept here as the reference: the
// program refuses to time anything unless both leave exactly the same records behind.
#include "model/LearningDataProvider.h"
#include "persistence/DataManager.h"
#include "support/RunBenchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Two years of days: the first generated day is 730 days before today and the last is yesterday,
// so a game stored today always falls on a day the history has not touched.
constexpr int historyDays = 730;
// Each mode gets three curriculum games and one practice game a day, four in all.
constexpr int curriculumGamesPerModeAndDay = 3;
constexpr int practiceGamesPerModeAndDay = 1;

// The labels become the question names in each game's tallies, and so the question column of
// QuestionProgress.
QStringList labelsOf(TrainingMode mode)
{
    switch (mode.value()) {
    case TrainingMode::solvane:
        return { "C", "C♯", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B" };
    case TrainingMode::intervals:
        return { "m2", "M2", "m3", "M3", "P4", "TT", "P5", "m6", "M6", "m7", "M7", "P8" };
    case TrainingMode::chords:
        return { "maj", "min", "dim", "aug", "sus2", "sus4", "7", "maj7", "m7" };
    }
    return {};
}

// Writes the history straight into the tables, with the progress and mastery that the updates of
// all its games would have left.
void generateHistory(const QString& folder)
{
    // The variable is set before the handle is taken, as copyOfHistory does for its copies.
    qputenv("VELK_DATA_DIR", folder.toUtf8());
    const std::shared_ptr<Database> handle = DataManager::database();
    // A fixed seed makes every run generate the same history, so timings and the comparison
    // repeat.
    QRandomGenerator random(20240601);
    const QDate firstDay = QDate::currentDate().addDays(-historyDays);
    // Progress is summed per (start of day in ms, question) into (asked, correct). std::map keeps
    // the keys sorted, so the rows inserted below get ids in order of day, then question.
    std::map<std::pair<qint64, QString>, std::pair<qint64, qint64>> progress;
    handle->write([&] {
        for (TrainingMode mode : TrainingMode::all()) {
            const QStringList labels = labelsOf(mode);
            const auto dayCount = LearningDataProvider::days(mode).size();
            // The best curriculum score per learning day, never reset across days, so each day's
            // OverallMastery row holds the running maximum up to that day.
            QList<float> best(dayCount, 0.0f);
            for (int d = 0; d < historyDays; ++d) {
                const QDate date = firstDay.addDays(d);
                // The current lesson advances every ten days and is capped at the number of
                // learning days: d = 0 gives 1, d = 45 gives 5, and d = 729 gives 73 unless
                // dayCount is smaller.
                const qint64 current = std::min<qint64>(dayCount, 1 + d / 10);
                for (int g = 0; g < curriculumGamesPerModeAndDay + practiceGamesPerModeAndDay; ++g) {
                    CorrectFractions tallies;
                    for (int l = 0; l < 6; ++l) {
                        // asked is 1 to 4 and correct 0 to asked, because bounded(n) yields 0 to n
                        // − 1.
                        const int asked = 1 + random.bounded(4);
                        tallies.insert(labels.at(random.bounded(labels.size())), { random.bounded(asked + 1), asked });
                    }
                    const bool curriculum = g < curriculumGamesPerModeAndDay;
                    // Mostly today's lesson, now and then a review of an earlier one.
                    const qint64 learningDay = g == 2 ? 1 + random.bounded(current) : current;
                    GameResult result(tallies, mode, curriculum ? std::optional(learningDay) : std::nullopt);
                    // The games are stored at 8, 11, 14 and 17 o'clock for g = 0 to 3.
                    result.localCreationDate = QDateTime(date, QTime(8 + 3 * g, random.bounded(60)));
                    // Every third day gets a record id and a server date 5 s later, so the
                    // reference's preference for serverCreationDate over localCreationDate is
                    // exercised.
                    if (d % 3 == 0) {
                        result.recordId = QStringLiteral("r-%1-%2-%3").arg(mode.rawValue()).arg(d).arg(g);
                        result.serverCreationDate = result.localCreationDate.addSecs(5);
                    }
                    DataManager::shared().save(result);
                    const qint64 dayKey = startOfDay(result.creationDate()).toMSecsSinceEpoch();
                    for (const QuestionResult& question : result._questionResults) {
                        auto& sum = progress[{ dayKey, question.questionDescription }];
                        sum.first += question.numQuestionsAsked;
                        sum.second += question.numQuestionsCorrect;
                    }
                    // Practice games never raise the mastery.
                    if (curriculum)
                        best[learningDay - 1] = std::max(best[learningDay - 1], result.overallPercentage);
                }
                // One mastery row per mode and day, dated at that day's start.
                auto mastery = handle->query("INSERT INTO OverallMastery (trainingMode, dayPercentages, date)"
                                             " VALUES (?, ?, ?)");
                mastery->bind(1, mode.rawValue());
                mastery->bind(2, best);
                mastery->bind(3, date.startOfDay().toMSecsSinceEpoch());
                mastery->run();
            }
        }
        // The progress rows are written only after every game, in the map's key order.
        for (const auto& [key, sums] : progress) {
            auto insert = handle->query("INSERT INTO QuestionProgress (date, question, numQuestionsAsked,"
                                        " numQuestionsCorrect) VALUES (?, ?, ?, ?)");
            insert->bind(1, key.first);
            insert->bind(2, key.second);
            insert->bind(3, sums.first);
            insert->bind(4, sums.second);
            insert->run();
        }
        // Every generated game is marked counted, matching the progress rows written above.
        handle->execute("UPDATE GameResult SET progressCounted = 1");
    });
    // The checkpoint moves the write-ahead log into the main file and truncates the log. That is
    // needed because copyOfHistory copies default.sqlite alone.
    handle->execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The reference: every query reads all records of its class and filters them in memory.
namespace literal {

    // The columns of a game that the reference needs.
    struct Result {
        std::optional<qint64> learningDayNumber;
        qint64 trainingMode;
        float overallPercentage;
        QDateTime creationDate;
    };

    // Every GameResult row is read in id order and the mode is filtered in memory. The creation
    // date is the server date when that is not null, and the local date otherwise.
    QList<Result> gameResults(Database& handle, TrainingMode mode)
    {
        QList<Result> results;
        auto rows = handle.query("SELECT learningDayNumber, trainingMode, overallPercentage, serverCreationDate,"
                                 " localCreationDate FROM GameResult ORDER BY id");
        while (rows->step()) {
            if (rows->int64(1) != mode.rawValue())
                continue;
            results.append({ rows->optionalInt64(0), rows->int64(1), static_cast<float>(rows->real(2)),
                QDateTime::fromMSecsSinceEpoch(rows->isNull(3) ? rows->int64(4) : rows->int64(3)) });
        }
        return results;
    }

    // Only games of learning day `day` count, and with upTo only those whose day starts no later
    // than upTo. Practice games compare as unequal because their day is nullopt. The result is
    // nullopt when nothing matches.
    std::optional<float> bestScore(Database& handle, qint64 day, TrainingMode mode, std::optional<QDateTime> upTo)
    {
        std::optional<float> best;
        for (const Result& result : gameResults(handle, mode)) {
            if (result.learningDayNumber != day || (upTo && startOfDay(result.creationDate) > *upTo))
                continue;
            if (!best || result.overallPercentage > *best)
                best = result.overallPercentage;
        }
        return best;
    }

    // For each day d from 1 to the list's size, every game of the mode is read again and the best
    // score is stored, or 0 when none matches. That is one full scan per learning day.
    QList<float> updateDayPercentages(
        Database& handle, TrainingMode mode, QList<float> percentages, const std::optional<QDateTime>& date)
    {
        for (qsizetype d = 1; d <= percentages.size(); ++d) {
            float value = 0.0f;
            bool found = false;
            for (const Result& result : gameResults(handle, mode)) {
                if (result.learningDayNumber != d || (date && startOfDay(result.creationDate) > *date))
                    continue;
                if (!found || result.overallPercentage > value)
                    value = result.overallPercentage;
                found = true;
            }
            percentages[d - 1] = value;
        }
        return percentages;
    }

    void update(Database& handle, const GameResult& result)
    {
        handle.write([&] {
            // A sorted copy: new progress rows are inserted in the order of
            // sortQuestionResultsByScore, and tableText compares their ids.
            QList<QuestionResult> sorted = result._questionResults;
            sortQuestionResultsByScore(sorted);
            for (const QuestionResult& question : sorted) {
                const qint64 day = startOfDay(result.creationDate()).toMSecsSinceEpoch();
                std::optional<qint64> found;
                // A linear scan over all progress rows, once per question, finds the first row
                // with the same day and question.
                auto all = handle.query("SELECT id, date, question FROM QuestionProgress ORDER BY id");
                while (all->step()) {
                    if (!all->isNull(1) && all->int64(1) == day && all->text(2) == question.questionDescription) {
                        found = all->int64(0);
                        break;
                    }
                }
                if (found) {
                    auto add = handle.query("UPDATE QuestionProgress SET numQuestionsAsked = numQuestionsAsked + ?,"
                                            " numQuestionsCorrect = numQuestionsCorrect + ? WHERE id = ?");
                    add->bind(1, question.numQuestionsAsked);
                    add->bind(2, question.numQuestionsCorrect);
                    add->bind(3, *found);
                    add->run();
                } else {
                    auto insert = handle.query("INSERT INTO QuestionProgress (date, question, numQuestionsAsked,"
                                               " numQuestionsCorrect) VALUES (?, ?, ?, ?)");
                    insert->bind(1, day);
                    insert->bind(2, question.questionDescription);
                    insert->bind(3, question.numQuestionsAsked);
                    insert->bind(4, question.numQuestionsCorrect);
                    insert->run();
                }
            }
            // Only a game with a learning day changes the mastery.
            if (result._learningDayNumber) {
                const TrainingMode mode = TrainingMode::fromRawValue(result._trainingMode).value();
                const qint64 today = startOfDay(result.creationDate()).toMSecsSinceEpoch();
                bool hasToday = false;
                struct Stored {
                    qint64 id;
                    QList<float> percentages;
                    std::optional<QDateTime> date;
                };
                QList<Stored> masteries;
                {
                    auto all = handle.query("SELECT id, trainingMode, dayPercentages, date FROM OverallMastery"
                                            " ORDER BY id");
                    while (all->step()) {
                        const qint64 stored = all->int64(1);
                        // A stored mode of 1 or 2 is kept and any other value counts as 0 before
                        // the comparison. A stored 5 therefore matches the mode whose raw value is
                        // 0.
                        if ((stored == 1 || stored == 2 ? stored : 0) != mode.rawValue())
                            continue;
                        std::optional<QDateTime> date;
                        if (!all->isNull(3))
                            date = QDateTime::fromMSecsSinceEpoch(all->int64(3));
                        masteries.append({ all->int64(0), all->floatList(2), date });
                    }
                }
                // Every stored mastery of the mode is recomputed from all results, each limited to
                // its own date.
                for (Stored& mastery : masteries) {
                    mastery.percentages = updateDayPercentages(handle, mode, mastery.percentages, mastery.date);
                    auto write = handle.query("UPDATE OverallMastery SET dayPercentages = ? WHERE id = ?");
                    write->bind(1, mastery.percentages);
                    write->bind(2, mastery.id);
                    write->run();
                    hasToday = hasToday || (mastery.date && mastery.date->toMSecsSinceEpoch() == today);
                }
                // Without a row dated at today's start, one is added: zeros sized to the learning
                // days, recomputed up to today.
                if (!hasToday) {
                    const QDateTime date = QDateTime::fromMSecsSinceEpoch(today);
                    const QList<float> percentages = updateDayPercentages(
                        handle, mode, QList<float>(LearningDataProvider::days(mode).size(), 0.0f), date);
                    auto insert = handle.query("INSERT INTO OverallMastery (trainingMode, dayPercentages, date)"
                                               " VALUES (?, ?, ?)");
                    insert->bind(1, mode.rawValue());
                    insert->bind(2, percentages);
                    insert->bind(3, today);
                    insert->run();
                }
            }
            auto counted = handle.query("UPDATE GameResult SET progressCounted = 1 WHERE id = ?");
            // rowId() must hold a value, so the game has to be saved first, as storeOneMoreGame
            // does.
            counted->bind(1, *result.rowId());
            counted->run();
        });
    }

}

// Shared by the whole run: the temporary folder holds the generated history and every copy made
// from it.
struct Fixture {
    QTemporaryDir dir;
    QString history;
    std::optional<GameResult> lastGame;
};

Fixture& fixture()
{
    // A function-local static, so the folder lives until the process ends.
    static Fixture shared;
    return shared;
}

// A fresh copy of the generated history in its own folder, made the default database.
QString copyOfHistory(const QString& name)
{
    const QString folder = fixture().dir.filePath(name);
    // The folder is cleared first, so a reused name still starts from the generated history.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(fixture().history + QStringLiteral("/default.sqlite"), folder + QStringLiteral("/default.sqlite"));
    qputenv("VELK_DATA_DIR", folder.toUtf8());
    return folder;
}

// One more curriculum game of today, stored without its update.
GameResult storeOneMoreGame(qint64 learningDay = 5)
{
    // An intervals game with three questions, dated today at noon, so it lands on a day with no
    // progress rows and no mastery row yet. Both updates must insert rows rather than add to
    // existing ones.
    GameResult result(CorrectFractions { { "m3", { 3, 4 } }, { "P5", { 4, 4 } }, { "TT", { 1, 3 } } },
        TrainingMode::intervals, learningDay);
    result.localCreationDate = QDateTime(QDate::currentDate(), QTime(12, 0));
    const std::shared_ptr<Database> handle = DataManager::database();
    handle->write([&] { DataManager::shared().save(result); });
    return result;
}

// Dumps both tables row by row with their ids. The percentages are written as the hex of their
// float bytes, so any difference in a bit shows.
QString tableText(const QString& folder)
{
    const std::shared_ptr<Database> handle
        = Database::open(folder + QStringLiteral("/default.sqlite"), DataManager::schema());
    QString text;
    auto progress = handle->query("SELECT id, date, question, numQuestionsAsked, numQuestionsCorrect"
                                  " FROM QuestionProgress ORDER BY id");
    while (progress->step()) {
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(progress->int64(0))
                    .arg(progress->int64(1))
                    .arg(progress->text(2))
                    .arg(progress->int64(3))
                    .arg(progress->int64(4));
    }
    auto masteries = handle->query("SELECT id, trainingMode, dayPercentages, date FROM OverallMastery ORDER BY id");
    while (masteries->step()) {
        const QList<float> percentages = masteries->floatList(2);
        const QByteArray bytes(reinterpret_cast<const char*>(percentages.constData()),
            static_cast<qsizetype>(percentages.size() * sizeof(float)));
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(masteries->int64(0))
                    .arg(masteries->int64(1))
                    .arg(QString::fromLatin1(bytes.toHex()))
                    .arg(masteries->int64(3));
    }
    return text;
}

// Ends the process with failure before any benchmark runs.
[[noreturn]] void differ(const char* what)
{
    std::fprintf(stderr, "PersistenceBenchmark: %s differs from the reference algorithm\n", what);
    std::exit(EXIT_FAILURE);
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Both updates, each on its own copy, must leave the same progress and mastery records. The
// reference takes minutes on this history, so it runs once, here, and its time is printed.
void checkAgainstReference()
{
    const QString fast = copyOfHistory(QStringLiteral("fast"));
    const GameResult fastGame = storeOneMoreGame();
    auto start = std::chrono::steady_clock::now();
    DataManager::shared().updateProgressInBackground(fastGame.threadSafeReference());
    const double fastTime = millisecondsSince(start);

    const QString reference = copyOfHistory(QStringLiteral("reference"));
    // The game is saved into the reference copy, because copyOfHistory has just pointed
    // VELK_DATA_DIR there.
    const GameResult referenceGame = storeOneMoreGame();
    start = std::chrono::steady_clock::now();
    // The reference gets its own handle on the reference copy.
    literal::update(
        *Database::open(reference + QStringLiteral("/default.sqlite"), DataManager::schema()), referenceGame);
    const double referenceTime = millisecondsSince(start);
    std::printf("progress update after one more game: %.1f ms, reference algorithm %.0f ms (%.0f times faster)\n",
        fastTime, referenceTime, referenceTime / fastTime);

    if (tableText(fast) != tableText(reference))
        differ("the progress update");

    const std::shared_ptr<Database> handle
        = Database::open(reference + QStringLiteral("/default.sqlite"), DataManager::schema());
    // After the last copyOfHistory, both lookups read the reference copy. The days run from 0 to
    // one past the last learning day, each with no limit and with a cut 400 days back, inside the
    // history.
    for (TrainingMode mode : TrainingMode::all()) {
        for (qint64 day = 0; day <= LearningDataProvider::days(mode).size() + 1; ++day) {
            for (const std::optional<QDateTime>& upTo :
                { std::optional<QDateTime>(), std::optional(startOfDay(QDateTime::currentDateTime().addDays(-400))) }) {
                if (DataManager::shared().bestScore(day, mode, upTo) != literal::bestScore(*handle, day, mode, upTo))
                    differ("bestScore");
            }
        }
    }
    // Flushed so the printed timing comes out before the benchmark report.
    std::fflush(stdout);
}

void BM_ProgressUpdateAfterOneMoreGame(benchmark::State& state)
{
    // Every iteration adds one game to this same copy, so the history grows as the benchmark
    // repeats.
    copyOfHistory(QStringLiteral("timed-update"));
    for (auto _ : state) {
        // Posted events and storing the game stay outside the timed part.
        state.PauseTiming();
        QCoreApplication::processEvents();
        // The learning day cycles through 1 to 20 with the iteration count.
        const GameResult game = storeOneMoreGame(1 + state.iterations() % 20);
        state.ResumeTiming();
        DataManager::shared().updateProgressInBackground(game.threadSafeReference());
    }
}
BENCHMARK(BM_ProgressUpdateAfterOneMoreGame)->Unit(benchmark::kMillisecond);

void BM_BestScoreOfEveryDay(benchmark::State& state)
{
    copyOfHistory(QStringLiteral("timed-best"));
    const qint64 days = LearningDataProvider::days(TrainingMode::solvane).size();
    for (auto _ : state) {
        // Every learning day of the mode is asked once per iteration, with no date limit.
        for (qint64 day = 1; day <= days; ++day)
            benchmark::DoNotOptimize(DataManager::shared().bestScore(day, TrainingMode::solvane));
    }
}
BENCHMARK(BM_BestScoreOfEveryDay)->Unit(benchmark::kMillisecond);

void BM_BestScoreOfEveryDayReference(benchmark::State& state)
{
    const QString folder = copyOfHistory(QStringLiteral("timed-best-reference"));
    // The reference reads the same data through a handle of its own.
    const std::shared_ptr<Database> handle
        = Database::open(folder + QStringLiteral("/default.sqlite"), DataManager::schema());
    const qint64 days = LearningDataProvider::days(TrainingMode::solvane).size();
    for (auto _ : state) {
        for (qint64 day = 1; day <= days; ++day)
            benchmark::DoNotOptimize(literal::bestScore(*handle, day, TrainingMode::solvane, std::nullopt));
    }
}
BENCHMARK(BM_BestScoreOfEveryDayReference)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // When the caller has set no bundle folder, the bundle built with the program is used.
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    fixture().history = fixture().dir.filePath(QStringLiteral("history"));
    // History generation and the check must run before runBenchmarks, because every benchmark
    // copies the history, and a mismatch ends the program before anything is timed.
    generateHistory(fixture().history);
    checkAgainstReference();

    return runBenchmarks(argc, argv);
}
