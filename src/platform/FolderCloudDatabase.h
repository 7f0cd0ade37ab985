#pragma once

#include "platform/CloudDatabase.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct stat;

enum class CloudOperation { save, query };

// A private cloud database kept in a folder, one file per record, so that the user can share it
// between machines with any folder-syncing tool. A record is saved under the name its caller chose
// (or a new one) in one step: the file appears complete or not at all, and a second save of the
// same name, from a retry or from another process, finds the first and hands it back instead of
// making a second record. Queries filter, order and page by when a record reached this machine,
// read from the folder's metadata alone: the later of the file's modification time (the creation
// date, which the store sets and sync tools carry over) and its status-change time (set on this
// machine when the file arrives, which sync tools cannot set). So a query opens only the files it
// hands out. And a dated query on a folder whose entries have not changed since a listing that
// found nothing newer than its date needs no listing at all: the store remembers its last listing
// (in a small index file outside the folder, so that the next start of the program knows it too).
// Links, folders, half-written and foreign files are no records; a folder or record that cannot
// be read fails the query rather than look like an empty store. A file under a record's name that
// was no complete record when read (a copy that writes in place, a stalled transfer) is
// remembered: it is read again by every query, whatever its times say, until it is one, and a
// change to it, which moves its own times but not the folder's, keeps the last listing from being
// relied on. Owned through a std::shared_ptr,
// which its running requests keep alive.
class FolderCloudDatabase final : public CloudDatabase, public std::enable_shared_from_this<FolderCloudDatabase> {
public:
    static constexpr int defaultPageSize = 100;
    static inline const QString fileSuffix = QStringLiteral(".velkrecord");
    // Arrival times come from the kernel's coarse clock (some milliseconds behind the clock that
    // dates a query) or from file systems that keep times in steps of up to two seconds: a dated
    // query also returns the records that arrived this long before its date. Their callers
    // recognise records they already hold.
    static constexpr std::chrono::milliseconds arrivalTolerance { 3'000 };

    // `indexFile` keeps what the last listing of the folder found across runs; without one it
    // is kept for the life of this object only.
    explicit FolderCloudDatabase(QString folder, QString indexFile = {});

    [[nodiscard]] const QString& folder() const { return folder_; }

    void save(CloudRecord record, SaveCompletion completion) override;
    void add(CloudQueryOperation operation) override;

    // Records per page when an operation sets no limit.
    void setPageSize(int records);

    // Tests: called before every save and every query page; an error returned makes that
    // request fail with it.
    using FaultHook = std::function<std::optional<CloudError>(CloudOperation operation)>;
    void setFaultHook(FaultHook hook);

    // Tests: where creation dates and the moments of listings come from (the system clock by default).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);

private:
    // A file as it stood when it was read: a write in place changes one of these.
    struct FileStamp {
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };

    // What a listing of the folder found: the folder's entries as they stood (its identity and
    // the modification time that every added, removed or renamed entry moves), when the listing
    // began by this machine's clock, and when the latest record file arrived.
    struct Listing {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 listedAtMs = 0;
        qint64 latestArrivalMs = 0;
        friend bool operator==(const Listing&, const Listing&) = default;
    };

    [[nodiscard]] static FileStamp stampOf(const struct stat& status);
    [[nodiscard]] std::optional<CloudError> injectedFault(CloudOperation operation) const;
    [[nodiscard]] qint64 nowMs() const;
    // Whether a dated query has nothing to return without listing the folder: its entries are
    // those of the last listing, which found no record that arrived after the date.
    [[nodiscard]] bool knownToHoldNothingAfter(int folder, qint64 afterMs);
    // Reads the index file the first time it is needed. Called with the mutex held.
    void readIndexOnce();
    // Keeps the listing (when given) and the files that were no complete records, here and in the index.
    void remember(const std::optional<Listing>& listing, std::map<QString, FileStamp> incomplete);
    [[nodiscard]] std::optional<CloudRecord> saveNow(CloudRecord record, CloudError& error);
    void runPage(const CloudQueryOperation& operation);

    QString folder_;
    QString indexFile_;
    mutable std::mutex mutex_;
    std::optional<Listing> lastListing_;
    // Files under a record's name that were no complete record when last read, by name.
    std::map<QString, FileStamp> incomplete_;
    bool indexRead_ = false;
    int pageSize_ = defaultPageSize;
    FaultHook faultHook_;
    Clock clock_;
};
