#pragma once

#include "persistence/GameResult.h"
#include "platform/CloudDatabase.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// Copies game results between the user's machines through the private cloud database: at
// every activation it uploads the results that have no cloud record yet and fetches the
// records created since the last fetch. Outcomes go to the console only.
//
// Nothing is stored twice, whatever is stopped or fails and whenever: a result's record name is
// chosen and stored with the result before anything is uploaded, so every upload of it (a retry
// after a kill, another process) writes that one record, and a fetch that meets it knows it as
// the result it came from. The sync date moves on only when a fetch has gone through all its
// pages; a fetch that was stopped or failed is started again from the date before it, and the
// records it had stored already are recognised by their names. The sync date that limits a fetch is
// the one stored in the database the records go to, so a database that did not take part in the
// fetches behind a date (a new one, one that replaced a damaged file, one restored from an older
// copy) lists the folder from where it stands. A sync date ahead of the clock (taken while the clock
// was wrong) counts as none: every record is listed, those held are passed over.
class CloudKitManager final {
public:
    // Created on first use, never destroyed; registers for the application's activation and
    // becomes the data manager's uploader.
    static CloudKitManager& shared();

    CloudKitManager(const CloudKitManager&) = delete;
    CloudKitManager& operator=(const CloudKitManager&) = delete;

    // A sync date further ahead of the clock than this was taken while the clock was wrong. It is
    // below the folder store's tolerance for the times of arriving files, so that no record that
    // arrived after the last fetch falls behind a date that is only slightly ahead.
    static constexpr std::chrono::milliseconds syncDateAheadTolerance { 1'000 };

    // Main thread: starts the push, then the fetch, without waiting for either.
    void appDidBecomeActive();
    void pushUnsyncedRecords();
    // Uploads one stored result, unless this process is uploading it already.
    void upload(const GameResult& result);
    void fetchNewRecords();

    // One fetch, from its first page to its last.
    class Fetch final {
    public:
        Fetch(QDateTime started, QString databasePath)
            : started_(std::move(started))
            , databasePath_(std::move(databasePath))
        {
        }
        // When it started: the sync date it leaves once every page has come in.
        [[nodiscard]] const QDateTime& started() const { return started_; }
        // The database it stores into, the only one its sync date may be left in.
        [[nodiscard]] const QString& databasePath() const { return databasePath_; }
        // Whether this machine holds a record of that name or will upload one under it. The names
        // are read once, when the fetch first meets a record, so that thousands of records coming
        // back (this machine's own uploads) cost one query, not one each.
        [[nodiscard]] bool knows(const QString& recordName);

    private:
        QDateTime started_;
        QString databasePath_;
        std::once_flag namesRead_;
        QSet<QString> names_;
    };

    void runQuery(
        const CloudQuery& query, const std::optional<CloudQueryCursor>& cursor, const std::shared_ptr<Fetch>& fetch);

    // Callbacks of the cloud database, on its worker threads.
    void recordSaved(const QString& databasePath, qint64 rowId, const std::optional<CloudRecord>& record,
        const std::optional<CloudError>& error);
    void recordFetched(const CloudRecord& record);
    void queryCompleted(const CloudQuery& query, const std::shared_ptr<Fetch>& fetch,
        const std::optional<CloudQueryCursor>& cursor, const std::optional<CloudError>& error);

    // Tests: where the moments of fetches come from (the system clock by default).
    void setClock(std::function<QDateTime()> clock);

    // Whether an upload of that stored result is under way in this process (tests).
    [[nodiscard]] bool isUploading(const QString& databasePath, qint64 rowId) const;

    // The creation date as the console shows it: "2024-03-20 07:30:00 +0000".
    [[nodiscard]] static QString consoleDate(const QDateTime& date);

private:
    CloudKitManager();

    [[nodiscard]] static std::shared_ptr<CloudDatabase> database();
    [[nodiscard]] QDateTime now() const;
    // Leaves the fetch's outcome as the sync date (absent after a failure) in its database, and in the
    // settings for whoever reads it there.
    static void storeSyncDate(const Fetch& fetch, const std::optional<QDateTime>& date);
    // Main queue: stores the record names of the uploads that have ended, all in one write.
    void writeBackRecordNames();
    // Counts records uploaded or stored; after many, gives the memory their work freed back to
    // the system once the sync is over.
    void recordsHandled(int count);

    struct WriteBack {
        QString databasePath;
        qint64 rowId;
        QString recordName;
        std::optional<QDateTime> creationDate;
    };

    mutable std::mutex mutex_;
    std::function<QDateTime()> clock_;
    // Uploads that have ended and whose record names wait for the main queue.
    std::vector<WriteBack> writeBacks_;
    bool writeBackScheduled_ = false;
    int recordsSinceRelease_ = 0;
    bool fetching_ = false;
    // Results whose upload this process has started and whose record name is not yet written
    // back, by database file and row: a push meanwhile need not send them again (if it did, it
    // would write the same record).
    std::set<std::pair<QString, qint64>> uploading_;
};
