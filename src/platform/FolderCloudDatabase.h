#pragma once

#include "platform/CloudDatabase.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

enum class CloudOperation { save, query };

// A private cloud database kept in a folder, one file per record, so that the user can share
// it between machines with any folder-syncing tool. The store chooses record names and
// creation dates; a file that is half written or not a record of ours is skipped. Queries filter,
// order and page by when a record reached this machine (the later of its creation date and the
// status-change time of its file), as a server dates records on arrival; the records they hand
// out keep their creation dates. Owned through a std::shared_ptr, which its running requests keep
// alive.
class FolderCloudDatabase final : public CloudDatabase, public std::enable_shared_from_this<FolderCloudDatabase> {
public:
    static constexpr int defaultPageSize = 100;
    static inline const QString fileSuffix = QStringLiteral(".velkrecord");

    explicit FolderCloudDatabase(QString folder);

    [[nodiscard]] const QString& folder() const { return folder_; }

    void save(CloudRecord record, SaveCompletion completion) override;
    void add(CloudQueryOperation operation) override;

    // Records per page when an operation sets no limit.
    void setPageSize(int records);

    // Tests: called before every save and every query page; an error returned makes that
    // request fail with it.
    using FaultHook = std::function<std::optional<CloudError>(CloudOperation operation)>;
    void setFaultHook(FaultHook hook);

    // Tests: where creation dates come from (the system clock by default).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);

private:
    struct CachedFile {
        qint64 size;
        qint64 modified;
        qint64 changed;
        std::optional<CloudRecord> record;
    };

    [[nodiscard]] std::optional<CloudError> injectedFault(CloudOperation operation) const;
    [[nodiscard]] std::optional<CloudRecord> saveNow(CloudRecord record, CloudError& error);
    void runPage(const CloudQueryOperation& operation);
    // The decoded record, if any; arrivedMs receives the status-change time of its file.
    [[nodiscard]] std::optional<CloudRecord> readRecord(const QString& fileName, qint64& arrivedMs);

    QString folder_;
    mutable std::mutex mutex_;
    int pageSize_ = defaultPageSize;
    FaultHook faultHook_;
    Clock clock_;
    // Decoded files by name; a file that changes size, modification or status-change time is read
    // again (a sync tool may replace a file keeping its size and modification time).
    std::unordered_map<QString, CachedFile> cache_;
};
