// Helper process of HistoryUnderFaultsTest: one start of the program's storage and sync on the
// data folder VELK_DATA_DIR, the settings of VELK_CONFIG_DIR and the cloud folder VELK_CLOUD_DIR,
// run the way the program runs them, so that the test can kill it, starve it or race it.
//
//   SyncProcess store <count>   stores <count> games played on this machine, uploading none
//   SyncProcess sync            one activation: pushes and fetches, waits for both to end
//   SyncProcess save            stores one game on the main thread, as the game screen does
//   SyncProcess hold-lock       takes the database's write lock, prints "holding" and keeps it
//
// Options before the command: --file-size-limit=<bytes> (the system refuses to grow any file past
// it, as a full disk would), --lock-timeout=<milliseconds>, --page-size=<records per query page>,
// --permissions-apply (file permissions hold even for root), --days-later=<days> (the sync's clock
// runs that many days ahead, as on a later day of use). Console lines go to the standard output, one per line, as
// they happen.
#include "FilePermissions.h"
#include "persistence/CloudKitManager.h"
#include "persistence/DataManager.h"
#include "platform/Console.h"
#include "platform/Database.h"
#include "platform/DispatchQueue.h"
#include "platform/FolderCloudDatabase.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

#include <sys/resource.h>

namespace {

GameResult game(int index)
{
    static const QStringList labels { "m2", "M2", "m3", "M3", "P4", "TT", "P5" };
    CorrectFractions tallies;
    for (int i = 0; i < 3; ++i) {
        const int asked = 1 + (index + i) % 4;
        tallies.insert(labels.at((index + 2 * i) % labels.size()), { (index * 7 + i) % (asked + 1), asked });
    }
    const TrainingMode mode = TrainingMode::all().at(index % 3);
    // Played now: a result's day is that of its cloud record once it has one, and an upload
    // follows its game within moments.
    return GameResult(tallies, mode, index % 4 == 0 ? std::nullopt : std::optional<qint64>(1 + index % 3));
}

// Runs the main queue and the background tasks until nothing is left to run.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        DispatchQueue::waitForGlobalTasks();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

int syncOnce()
{
    std::atomic<bool> fetchEnded { false };
    Console::setSink([&](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (line.startsWith(QStringLiteral("Finished fetching")) || line.startsWith(QStringLiteral("Error fetching")))
            fetchEnded = true;
    });
    QList<qint64> unsynced;
    for (const GameResult& result : DataManager::shared().unsyncedResults())
        unsynced.append(*result.rowId());
    // The push starts its uploads before this returns.
    CloudKitManager::shared().appDidBecomeActive();
    const auto uploading = [&] {
        return std::any_of(unsynced.begin(), unsynced.end(),
            [](qint64 row) { return CloudKitManager::shared().isUploading(Database::defaultPath(), row); });
    };
    while (!fetchEnded || uploading()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    settle();
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    while (!arguments.isEmpty() && arguments.first().startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        const QString value = option.section(QLatin1Char('='), 1);
        if (option.startsWith(QStringLiteral("--file-size-limit="))) {
            // The write fails with an error instead of the signal ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { value.toULongLong(), value.toULongLong() };
            setrlimit(RLIMIT_FSIZE, &limit);
        } else if (option.startsWith(QStringLiteral("--lock-timeout="))) {
            Database::setLockTimeout(std::chrono::milliseconds(value.toLongLong()));
        } else if (option.startsWith(QStringLiteral("--page-size="))) {
            std::static_pointer_cast<FolderCloudDatabase>(CloudDatabase::privateCloudDatabase())
                ->setPageSize(value.toInt());
        } else if (option.startsWith(QStringLiteral("--days-later="))) {
            const qint64 days = value.toLongLong();
            CloudKitManager::shared().setClock([days] { return QDateTime::currentDateTime().addDays(days); });
        } else if (option == QStringLiteral("--permissions-apply")) {
            makeFilePermissionsApply();
        }
    }
    const QString command = arguments.value(0);
    if (command == QStringLiteral("store")) {
        const int count = arguments.value(1).toInt();
        for (int i = 0; i < count; ++i) {
            GameResult result = game(i);
            DataManager::shared().save(result);
        }
        settle();
        return 0;
    }
    if (command == QStringLiteral("sync"))
        return syncOnce();
    if (command == QStringLiteral("save")) {
        GameResult result = game(1);
        DataManager::shared().save(result);
        settle();
        return 0;
    }
    if (command == QStringLiteral("hold-lock")) {
        const std::shared_ptr<Database> handle = DataManager::database();
        handle->beginWrite();
        std::printf("holding\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    std::fprintf(stderr, "usage: SyncProcess [options] store <count> | sync | save | hold-lock\n");
    return 2;
}
