#pragma once

#include "platform/CloudDatabase.h"
#include "persistence/GameResult.h"

#include <QString>

#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// Copies game results between the user's machines through the private cloud database: at
// every activation it uploads the results that have no cloud record yet and fetches the
// records created since the last fetch. Outcomes go to the console only.
class CloudKitManager final {
public:
    // Created on first use, never destroyed; registers for the application's activation and
    // becomes the data manager's uploader.
    static CloudKitManager& shared();

    CloudKitManager(const CloudKitManager&) = delete;
    CloudKitManager& operator=(const CloudKitManager&) = delete;

    // Main thread: starts the push, then the fetch, without waiting for either.
    void appDidBecomeActive();
    void pushUnsyncedRecords();
    // Uploads one stored result, unless an upload of it is already under way.
    void upload(const GameResult& result);
    void fetchNewRecords();
    void runQuery(const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor);

    // Callbacks of the cloud database, on its worker threads.
    void recordSaved(const QString& databasePath, qint64 rowId, const std::optional<CloudRecord>& record,
        const std::optional<CloudError>& error);
    void recordFetched(const CloudRecord& record);
    void queryCompleted(
        const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor, const std::optional<CloudError>& error);

    // Whether an upload of that stored result is under way (tests).
    [[nodiscard]] bool isUploading(const QString& databasePath, qint64 rowId) const;

    // The creation date as the console shows it: "2024-03-20 07:30:00 +0000".
    [[nodiscard]] static QString consoleDate(const QDateTime& date);

private:
    CloudKitManager();

    [[nodiscard]] static std::shared_ptr<CloudDatabase> database();
    void storeFetched(const CloudRecord& record);
    // Marks the upload of that result as ended; returns the records parked while uploads were
    // under way, when none is left.
    [[nodiscard]] std::vector<CloudRecord> endUpload(const QString& databasePath, qint64 rowId);

    mutable std::mutex mutex_;
    // Results whose upload has started and whose record name is not yet written back, by
    // database file and row, so that a push meanwhile does not upload them a second time.
    std::set<std::pair<QString, qint64>> uploading_;
    // Fetched records that arrived while an upload was under way. One of them may be that
    // upload coming back before its record name is written back, which the duplicate check
    // could not yet recognise; they are stored once no upload is left.
    std::vector<CloudRecord> parked_;
};
