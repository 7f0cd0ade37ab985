#pragma once

#include "persistence/GameResult.h"
#include "platform/CloudDatabase.h"

#include <QString>

#include <mutex>
#include <set>
#include <utility>

// Copies game results between the user's machines through the private cloud database: at
// every activation it uploads the results that have no cloud record yet and fetches the
// records created since the last fetch. Outcomes go to the console only.
//
// Nothing is stored twice, whatever is stopped or fails and whenever: a result's record name is
// chosen and stored with the result before anything is uploaded, so every upload of it (a retry
// after a kill, another process) writes that one record, and a fetch that meets it knows it as
// the result it came from. The sync date moves on only when a fetch has gone through all its
// pages; a fetch that was stopped or failed is started again from the date before it, and the
// records it had stored already are recognised by their names.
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
    // Uploads one stored result, unless this process is uploading it already.
    void upload(const GameResult& result);
    void fetchNewRecords();
    // One page of the fetch that started at `fetchStarted`.
    void runQuery(
        const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor, const QDateTime& fetchStarted);

    // Callbacks of the cloud database, on its worker threads.
    void recordSaved(const QString& databasePath, qint64 rowId, const std::optional<CloudRecord>& record,
        const std::optional<CloudError>& error);
    void recordFetched(const CloudRecord& record);
    void queryCompleted(const CloudQuery& query, const QDateTime& fetchStarted,
        const std::optional<CloudQueryCursor>& cursor, const std::optional<CloudError>& error);

    // Whether an upload of that stored result is under way in this process (tests).
    [[nodiscard]] bool isUploading(const QString& databasePath, qint64 rowId) const;

    // The creation date as the console shows it: "2024-03-20 07:30:00 +0000".
    [[nodiscard]] static QString consoleDate(const QDateTime& date);

private:
    CloudKitManager();

    [[nodiscard]] static std::shared_ptr<CloudDatabase> database();

    mutable std::mutex mutex_;
    // Results whose upload this process has started and whose record name is not yet written
    // back, by database file and row: a push meanwhile need not send them again (if it did, it
    // would write the same record).
    std::set<std::pair<QString, qint64>> uploading_;
};
