#include "persistence/CloudKitManager.h"

#include "platform/ApplicationNotifications.h"
#include "persistence/CloudRecordGameResult.h"
#include "platform/Console.h"
#include "persistence/DataManager.h"
#include "platform/Database.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "model/VelkUserDefaults.h"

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
    // Only a stored result can take its record name back; anything else would leave an orphan record.
    if (!result.rowId())
        return;
    const QString databasePath = Database::defaultPath();
    const qint64 rowId = *result.rowId();
    {
        std::lock_guard lock(mutex_);
        if (!uploading_.emplace(databasePath, rowId).second)
            return;
    }
    database()->save(CloudRecordGameResult::ckRecord(result),
        [this, databasePath, rowId](std::optional<CloudRecord> record, std::optional<CloudError> error) {
            recordSaved(databasePath, rowId, record, error);
        });
}

void CloudKitManager::recordSaved(const QString& databasePath, qint64 rowId, const std::optional<CloudRecord>& record,
    const std::optional<CloudError>& error)
{
    if (error || !record) {
        Console::print(QStringLiteral("Error saving record: ")
            + (error ? error->localizedDescription : QStringLiteral("the cloud database returned no record")));
        for (const CloudRecord& fetched : endUpload(databasePath, rowId))
            storeFetched(fetched);
        return;
    }
    Console::print(QStringLiteral("Record ") + record->recordName + QStringLiteral(" saved to CloudKit successfully!"));
    DispatchQueue::main([this, databasePath, rowId, recordName = record->recordName, date = record->creationDate] {
        auto& dataManager = DataManager::shared();
        if (auto stored = dataManager.resolve(ThreadSafeReference<GameResult>(rowId)))
            dataManager.setRecord(*stored, recordName, date);
        // Only now that the name is stored does a push stop seeing the result as unsynced.
        std::vector<CloudRecord> parked = endUpload(databasePath, rowId);
        if (!parked.empty()) {
            DispatchQueue::global(DispatchQueue::QoS::utility, [this, parked = std::move(parked)] {
                for (const CloudRecord& fetched : parked)
                    storeFetched(fetched);
            });
        }
    });
}

std::vector<CloudRecord> CloudKitManager::endUpload(const QString& databasePath, qint64 rowId)
{
    std::lock_guard lock(mutex_);
    uploading_.erase({ databasePath, rowId });
    if (!uploading_.empty())
        return {};
    return std::exchange(parked_, {});
}

bool CloudKitManager::isUploading(const QString& databasePath, qint64 rowId) const
{
    std::lock_guard lock(mutex_);
    return uploading_.contains({ databasePath, rowId });
}

void CloudKitManager::fetchNewRecords()
{
    Console::print(QStringLiteral("Fetching new records..."));
    VelkUserDefaults settings;
    const CloudQuery query { CloudRecordGameResult::recordType, settings.lastCloudKitSyncDate() };
    // Stored before the query starts, so that a query failing at once on a worker thread removes
    // this date rather than having it written back after the removal.
    settings.setLastCloudKitSyncDate(QDateTime::currentDateTime());
    runQuery(query, std::nullopt);
}

void CloudKitManager::runQuery(const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor)
{
    CloudQueryOperation operation;
    if (cursor)
        operation.start = *cursor;
    else
        operation.start = query;
    operation.recordFetched = [this](const CloudRecord& record) { recordFetched(record); };
    operation.queryCompleted = [this, query](std::optional<CloudQueryCursor> next, std::optional<CloudError> error) {
        queryCompleted(query, next, error);
    };
    database()->add(std::move(operation));
}

void CloudKitManager::recordFetched(const CloudRecord& record)
{
    {
        std::lock_guard lock(mutex_);
        if (!uploading_.empty()) {
            parked_.push_back(record);
            return;
        }
    }
    storeFetched(record);
}

void CloudKitManager::storeFetched(const CloudRecord& record)
{
    Console::print(QStringLiteral("Found new record: ") + record.recordName + QStringLiteral(". Saving locally..."));
    auto read = CloudRecordGameResult::gameResult(record);
    if (const auto* malformed = std::get_if<CloudRecordGameResult::MalformedRecord>(&read)) {
        Console::print(QStringLiteral("Skipping malformed record ") + record.recordName + QStringLiteral(": ")
            + malformed->reason);
        return;
    }
    GameResult& result = std::get<GameResult>(read);
    Console::print(consoleDate(result.creationDate()));
    // A record this machine already holds (its own upload coming back, or a fetch repeated
    // after a failure) is not stored twice, so its progress is not counted twice.
    if (!DataManager::shared().save(result))
        return;
    NotificationCenter::defaultCenter().post(NotificationName::newCloudKitRecordFound);
}

void CloudKitManager::queryCompleted(
    const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor, const std::optional<CloudError>& error)
{
    if (error) {
        Console::print(QStringLiteral("Error fetching new records: ") + error->localizedDescription);
        VelkUserDefaults().setLastCloudKitSyncDate(std::nullopt);
        return;
    }
    if (cursor) {
        runQuery(query, cursor);
        return;
    }
    Console::print(QStringLiteral("Finished fetching new records!"));
}
