// A sync against a large cloud folder: 10,000 records, every one of them stored here already.
//
// "nothing new": the last sync started after all of them had arrived, as on every start after
// the first; the fetch must read the folder's metadata only and open no record (goal: under
// 20 ms for the whole activation, push and fetch). "all own records coming back": the records
// arrived since the last sync, as this machine's own uploads do after a first start; each must
// be recognised by its name, without being read.
#include "persistence/CloudKitManager.h"
#include "persistence/CloudRecordGameResult.h"
#include "persistence/DataManager.h"
#include "platform/CloudRecordFile.h"
#include "platform/Console.h"
#include "platform/FolderCloudDatabase.h"
#include "platform/UserDefaults.h"
#include "support/RunBenchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int recordCount = 10'000;
constexpr double goalMilliseconds = 20.0;

struct Fixture {
    QTemporaryDir dir;
    // The last moment at which one of the records reached the folder.
    qint64 lastArrivalMs = 0;
    std::vector<double> nothingNewMilliseconds;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// Ten thousand results, each stored here with the name of its record, and the records in the
// folder as the store writes them (modification time = creation date).
void generate()
{
    Fixture& f = fixture();
    qputenv("VELK_DATA_DIR", f.dir.filePath(QStringLiteral("data")).toUtf8());
    UserDefaults::standard().open(f.dir.filePath(QStringLiteral("config/settings.json")));
    const QString folder = f.dir.filePath(QStringLiteral("cloud"));
    QDir().mkpath(folder);
    CloudDatabase::setPrivateCloudDatabase(
        std::make_shared<FolderCloudDatabase>(folder, f.dir.filePath(QStringLiteral("data/cloud-folder-index.json"))));

    const std::shared_ptr<Database> handle = DataManager::database();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    handle->write([&] {
        for (int i = 0; i < recordCount; ++i) {
            const TrainingMode mode = TrainingMode::all().at(i % 3);
            GameResult result(
                CorrectFractions { { QStringLiteral("m3"), { i % 4, 4 } }, { QStringLiteral("P5"), { 1, 2 } } }, mode,
                i % 4 == 0 ? std::nullopt : std::optional<qint64>(1 + i % 20));
            CloudRecord record = CloudRecordGameResult::ckRecord(result);
            record.recordName = QUuid::createUuid().toString(QUuid::WithoutBraces);
            record.creationDate = QDateTime::fromMSecsSinceEpoch(now - qint64(recordCount - i) * 3'600'000, Qt::UTC);
            QFile file(QDir(folder).filePath(record.recordName + FolderCloudDatabase::fileSuffix));
            if (!file.open(QIODevice::WriteOnly) || file.write(CloudRecordFile::encode(record)) < 0) {
                std::fprintf(stderr, "CloudSyncBenchmark: cannot write %s\n", qPrintable(file.fileName()));
                std::exit(1);
            }
            file.setFileTime(*record.creationDate, QFileDevice::FileModificationTime);
            file.close();
            // Stored with its progress counted, as a finished sync leaves it.
            auto insert = handle->query("INSERT INTO GameResult (learningDayNumber, trainingMode, overallPercentage,"
                                        " recordId, serverCreationDate, localCreationDate, progressCounted)"
                                        " VALUES (?, ?, ?, ?, ?, ?, 1)");
            insert->bind(1, result._learningDayNumber);
            insert->bind(2, result._trainingMode);
            insert->bind(3, static_cast<double>(result.overallPercentage));
            insert->bind(4, record.recordName);
            insert->bind(5, record.creationDate->toMSecsSinceEpoch());
            insert->bind(6, record.creationDate->toMSecsSinceEpoch());
            insert->run();
        }
    });
    // Until its records have settled, the folder is listed at every sync; a sync with nothing
    // new comes long after they arrived.
    QThread::msleep(static_cast<unsigned long>(FolderCloudDatabase::arrivalTolerance.count()) + 1000);
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        struct stat status { };
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &status) == 0) {
            const qint64 changed = qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1'000'000;
            f.lastArrivalMs = std::max(f.lastArrivalMs, changed);
        }
    }
}

// One activation, as the application posts it, until its fetch has ended.
struct Sync {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    int newRecords = 0;
    QStringList unexpected;

    void run()
    {
        {
            std::lock_guard lock(mutex);
            finished = false;
        }
        CloudKitManager::shared().appDidBecomeActive();
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return finished; });
    }

    void line(const QString& text)
    {
        std::lock_guard lock(mutex);
        if (text.startsWith(QStringLiteral("Found new record")))
            ++newRecords;
        else if (text.startsWith(QStringLiteral("Error")))
            unexpected.append(text);
        if (text.startsWith(QStringLiteral("Finished fetching")) || text.startsWith(QStringLiteral("Error fetching"))) {
            finished = true;
            ended.notify_all();
        }
    }
};

Sync& activation()
{
    static Sync shared;
    return shared;
}

void verify(benchmark::State& state)
{
    if (activation().newRecords != 0 || !activation().unexpected.isEmpty()) {
        state.SkipWithError("the sync read records it holds already, or failed");
        std::fprintf(stderr, "CloudSyncBenchmark: %d records taken as new; %s\n", activation().newRecords,
            qPrintable(activation().unexpected.join(QStringLiteral("; "))));
    }
}

void BM_SyncWithNothingNew(benchmark::State& state)
{
    // The last sync started a moment after the last record arrived (beyond the folder store's
    // tolerance for coarse file times).
    const QDateTime lastSync = QDateTime::fromMSecsSinceEpoch(
        fixture().lastArrivalMs + FolderCloudDatabase::arrivalTolerance.count() + 1000);
    for (auto _ : state) {
        state.PauseTiming();
        DataManager::shared().setCloudSyncDate(lastSync);
        // As at the next start of the program: the store knows the folder from its index file only.
        CloudDatabase::setPrivateCloudDatabase(
            std::make_shared<FolderCloudDatabase>(fixture().dir.filePath(QStringLiteral("cloud")),
                fixture().dir.filePath(QStringLiteral("data/cloud-folder-index.json"))));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        activation().run();
        fixture().nothingNewMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    verify(state);
    state.SetLabel("goal: under 20 ms");
    state.counters["records"] = recordCount;
}
BENCHMARK(BM_SyncWithNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SyncWithAllOwnRecordsComingBack(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DataManager::shared().setCloudSyncDate(QDateTime::fromMSecsSinceEpoch(fixture().lastArrivalMs - 3'600'000));
        state.ResumeTiming();
        activation().run();
    }
    verify(state);
    state.counters["records"] = recordCount;
}
BENCHMARK(BM_SyncWithAllOwnRecordsComingBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("VELK_BUNDLE_DIR"))
        qputenv("VELK_BUNDLE_DIR", VELK_BUILT_BUNDLE_DIR);
    generate();
    Console::setSink([](const QString& line) { activation().line(line); });
    // Created as at launch, before the first activation.
    CloudKitManager::shared();

    if (const int failed = runBenchmarks(argc, argv))
        return failed;

    std::vector<double>& times = fixture().nothingNewMilliseconds;
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("a sync with nothing new over %d records: %.1f ms median of %zu (goal: under %.0f ms) %s\n",
            recordCount, median, times.size(), goalMilliseconds, median < goalMilliseconds ? "met" : "NOT MET");
    }
    return 0;
}
