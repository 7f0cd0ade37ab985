#include "persistence/CloudKitManager.h"

#include "model/VelkUserDefaults.h"
#include "persistence/CloudRecordGameResult.h"
#include "persistence/DataManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/Console.h"
#include "platform/Database.h"
#include "platform/DispatchQueue.h"
#include "platform/Memory.h"
#include "platform/NotificationCenter.h"

CloudKitManager& CloudKitManager::shared()
{
    static auto* manager = new CloudKitManager;
    return *manager;
}

CloudKitManager::CloudKitManager()
{
    NotificationCenter::defaultCenter().addObserver(
        ApplicationNotification::didBecomeActive, [this](const Notification&) { appDidBecomeActive(); });
    DataManager::shared().setUploader([this](const GameResult& result) { upload(result); });
}

std::shared_ptr<CloudDatabase> CloudKitManager::database() { return CloudDatabase::privateCloudDatabase(); }

QString CloudKitManager::consoleDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

void CloudKitManager::appDidBecomeActive()
{
    pushUnsyncedRecords();
    fetchNewRecords();
}

void CloudKitManager::pushUnsyncedRecords()
{
    Console::print(QStringLiteral("Pushing unsynced records..."));
    for (const GameResult& result : DataManager::shared().unsyncedResults())
        upload(result);
}

void CloudKitManager::upload(const GameResult& result)
{
    // Only a stored result has its record name; anything else could leave a record that nothing
    // links back to.
    if (!result.rowId() || !result.plannedRecordId)
        return;
    const QString databasePath = Database::defaultPath();
    const qint64 rowId = *result.rowId();
    {
        std::lock_guard lock(mutex_);
        if (!uploading_.emplace(databasePath, rowId).second)
            return;
    }
    CloudRecord record = CloudRecordGameResult::ckRecord(result);
    record.recordName = *result.plannedRecordId;
    database()->save(std::move(record),
        [this, databasePath, rowId](std::optional<CloudRecord> saved, std::optional<CloudError> error) {
            recordSaved(databasePath, rowId, saved, error);
        });
}

void CloudKitManager::recordSaved(const QString& databasePath, qint64 rowId, const std::optional<CloudRecord>& record,
    const std::optional<CloudError>& error)
{
    if (error || !record) {
        Console::print(QStringLiteral("Error saving record: ")
            + (error ? error->localizedDescription : QStringLiteral("the cloud database returned no record")));
        std::lock_guard lock(mutex_);
        uploading_.erase({ databasePath, rowId });
        return;
    }
    Console::print(QStringLiteral("Record ") + record->recordName + QStringLiteral(" saved to CloudKit successfully!"));
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        writeBacks_.push_back({ databasePath, rowId, record->recordName, record->creationDate });
        schedule = !std::exchange(writeBackScheduled_, true);
    }
    // Uploads that end while the main queue is busy share one write: a first start that uploads
    // years of results does not queue a commit per result on the main thread.
    if (schedule)
        DispatchQueue::main([this] { writeBackRecordNames(); });
}

void CloudKitManager::writeBackRecordNames()
{
    std::vector<WriteBack> pending;
    {
        std::lock_guard lock(mutex_);
        pending = std::exchange(writeBacks_, {});
        writeBackScheduled_ = false;
    }
    auto& dataManager = DataManager::shared();
    const QString databasePath = Database::defaultPath();
    const std::shared_ptr<Database> handle = DataManager::database();
    handle->write([&] {
        for (const WriteBack& writeBack : pending) {
            // The database may have been switched meanwhile (tests, simulated machines).
            if (writeBack.databasePath != databasePath)
                continue;
            if (auto stored = dataManager.resolve(ThreadSafeReference<GameResult>(writeBack.rowId)))
                dataManager.setRecord(*stored, writeBack.recordName, writeBack.creationDate);
        }
    });
    {
        // Only now that the names are stored does a push stop seeing the results as unsynced.
        std::lock_guard lock(mutex_);
        for (const WriteBack& writeBack : pending)
            uploading_.erase({ writeBack.databasePath, writeBack.rowId });
    }
    recordsHandled(static_cast<int>(pending.size()));
}

void CloudKitManager::recordsHandled(int count)
{
    constexpr int manyRecords = 200;
    {
        std::lock_guard lock(mutex_);
        recordsSinceRelease_ += count;
        if (recordsSinceRelease_ < manyRecords || fetching_ || !uploading_.empty() || writeBackScheduled_)
            return;
        recordsSinceRelease_ = 0;
    }
    releaseFreedMemory();
}

bool CloudKitManager::isUploading(const QString& databasePath, qint64 rowId) const
{
    std::lock_guard lock(mutex_);
    return uploading_.contains({ databasePath, rowId });
}

void CloudKitManager::fetchNewRecords()
{
    Console::print(QStringLiteral("Fetching new records..."));
    {
        std::lock_guard lock(mutex_);
        fetching_ = true;
    }
    const QDateTime started = now();
    std::optional<QDateTime> since = DataManager::shared().cloudSyncDate();
    // Taken while the clock ran ahead (a wrong date, a restored virtual machine): every record that
    // arrived since lies before it, and a fetch from it would pass them over for good.
    if (since && *since > started.addMSecs(syncDateAheadTolerance.count())) {
        Console::print(QStringLiteral("The last sync date ") + consoleDate(*since)
            + QStringLiteral(" lies ahead of this machine's clock; fetching every record."));
        since.reset();
    }
    const CloudQuery query { CloudRecordGameResult::recordType, since };
    // Stored as the sync date only once every page has come in: a fetch cut short by a kill, a
    // full disk or an error must not leave a date after records it never stored.
    runQuery(query, std::nullopt, std::make_shared<Fetch>(started, Database::defaultPath()));
}

void CloudKitManager::setClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

QDateTime CloudKitManager::now() const
{
    std::function<QDateTime()> clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

bool CloudKitManager::Fetch::knows(const QString& recordName)
{
    std::call_once(namesRead_, [this] { names_ = DataManager::shared().recordNames(); });
    return names_.contains(recordName);
}

void CloudKitManager::storeSyncDate(const Fetch& fetch, const std::optional<QDateTime>& date)
{
    // The database may have been switched meanwhile (tests, simulated machines): the records of
    // this fetch are not in that one.
    if (fetch.databasePath() != Database::defaultPath())
        return;
    DataManager::shared().setCloudSyncDate(date);
    VelkUserDefaults().setLastCloudKitSyncDate(date);
}

void CloudKitManager::runQuery(
    const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor, const std::shared_ptr<Fetch>& fetch)
{
    CloudQueryOperation operation;
    if (cursor)
        operation.start = *cursor;
    else
        operation.start = query;
    // Records this machine holds (its own uploads coming back, or records it stored before a
    // fetch was cut short) are passed over by name, without being read.
    operation.wantsRecord = [fetch](const QString& recordName) { return !fetch->knows(recordName); };
    operation.recordFetched = [this](const CloudRecord& record) { recordFetched(record); };
    operation.queryCompleted = [this, query, fetch](std::optional<CloudQueryCursor> next,
                                   std::optional<CloudError> error) { queryCompleted(query, fetch, next, error); };
    database()->add(std::move(operation));
}

void CloudKitManager::recordFetched(const CloudRecord& record)
{
    // One of our own uploads, before its name was written back here: it is that result.
    if (DataManager::shared().adoptUploadedRecord(record.recordName, record.creationDate))
        return;
    Console::print(QStringLiteral("Found new record: ") + record.recordName + QStringLiteral(". Saving locally..."));
    auto read = CloudRecordGameResult::gameResult(record);
    if (const auto* malformed = std::get_if<CloudRecordGameResult::MalformedRecord>(&read)) {
        Console::print(QStringLiteral("Skipping malformed record ") + record.recordName + QStringLiteral(": ")
            + malformed->reason);
        return;
    }
    GameResult& result = std::get<GameResult>(read);
    Console::print(consoleDate(result.creationDate()));
    // A record this machine already holds (stored by a fetch that overlapped this one, or the same
    // game under another name) is not stored twice, so its progress is not counted twice.
    if (!DataManager::shared().save(result)) {
        Console::print(QStringLiteral("Record ") + record.recordName
            + QStringLiteral(" holds a game stored already; it is not stored again."));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++recordsSinceRelease_;
    }
    NotificationCenter::defaultCenter().post(NotificationName::newCloudKitRecordFound);
}

void CloudKitManager::queryCompleted(const CloudQuery& query, const std::shared_ptr<Fetch>& fetch,
    const std::optional<CloudQueryCursor>& cursor, const std::optional<CloudError>& error)
{
    if (cursor && !error) {
        runQuery(query, cursor, fetch);
        return;
    }
    if (error) {
        Console::print(QStringLiteral("Error fetching new records: ") + error->localizedDescription);
        storeSyncDate(*fetch, std::nullopt);
    } else {
        storeSyncDate(*fetch, fetch->started());
        Console::print(QStringLiteral("Finished fetching new records!"));
    }
    {
        std::lock_guard lock(mutex_);
        fetching_ = false;
    }
    recordsHandled(0);
}
