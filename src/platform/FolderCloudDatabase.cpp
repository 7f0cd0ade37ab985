#include "platform/FolderCloudDatabase.h"

#include "platform/CloudRecordFile.h"
#include "platform/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <variant>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

CloudError folderMissing(const QString& folder)
{
    return CloudError { QStringLiteral("The cloud folder %1 is not available.").arg(QDir::toNativeSeparators(folder)) };
}

CloudError folderUnreadable(const QString& folder, int error)
{
    return CloudError { QStringLiteral("The cloud folder %1 cannot be read: %2")
                            .arg(QDir::toNativeSeparators(folder), systemError(error)) };
}

class FileDescriptor final {
public:
    explicit FileDescriptor(int descriptor = -1)
        : descriptor_(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return descriptor_; }
    [[nodiscard]] bool isOpen() const { return descriptor_ >= 0; }
    // Closes now, reporting the error a late write may only show here.
    int close()
    {
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result;
    }

private:
    int descriptor_;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

qint64 milliseconds(const struct timespec& time)
{
    return static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

// When a record reached this machine, from its file's metadata (see the class comment).
qint64 arrival(const struct stat& status)
{
    return std::max(milliseconds(status.st_mtim), milliseconds(status.st_ctim));
}

QString stemOf(const char* fileName)
{
    const QString name = QFile::decodeName(fileName);
    if (!name.endsWith(FolderCloudDatabase::fileSuffix))
        return {};
    QString stem = name.chopped(FolderCloudDatabase::fileSuffix.size());
    return CloudRecordFile::isValidRecordName(stem) ? stem : QString();
}

// Whether the file is a save's temporary file (".<name>.velkrecord.part-<letters>") that its
// writer, stopped before it could give the file its name, left behind.
bool isAbandonedPart(const char* fileName, const struct stat& status)
{
    constexpr qint64 abandonedAfterSeconds = 24 * 3600;
    if (fileName[0] != '.' || !std::strstr(fileName, ".velkrecord.part-"))
        return false;
    return status.st_ctim.tv_sec < std::time(nullptr) - abandonedAfterSeconds;
}

// A record file as a query sees it before opening it.
struct Listed {
    qint64 arrivedMs;
    QString name;
};

bool comesAfter(const Listed& listed, qint64 arrivedMs, const QString& name)
{
    if (listed.arrivedMs != arrivedMs)
        return listed.arrivedMs > arrivedMs;
    return listed.name > name;
}

struct Vanished { };
// `status` is that of a plain file under a record's name that holds no complete record.
struct NotARecord {
    std::optional<struct stat> status;
};
struct Unreadable {
    int error;
};
using ReadOutcome = std::variant<CloudRecord, Vanished, NotARecord, Unreadable>;

// Reads the record file `name` of the folder open as `folder`. Only a plain file is a record: a
// link is not followed, whatever it points to.
ReadOutcome readRecordFile(int folder, const QString& name)
{
    const QByteArray fileName = QFile::encodeName(name + FolderCloudDatabase::fileSuffix);
    FileDescriptor file(::openat(folder, fileName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return Vanished {};
        if (errno == ELOOP || errno == ENXIO || errno == ENODEV)
            return NotARecord {};
        return Unreadable { errno };
    }
    struct stat status { };
    if (::fstat(file.get(), &status) != 0)
        return Unreadable { errno };
    if (!S_ISREG(status.st_mode))
        return NotARecord {};
    if (status.st_size > CloudRecordFile::maximumSize)
        return NotARecord { status };
    QByteArray contents(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < contents.size()) {
        const ssize_t count
            = ::read(file.get(), contents.data() + filled, static_cast<size_t>(contents.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Unreadable { errno };
        if (count == 0)
            break;
        filled += count;
    }
    contents.truncate(filled);
    std::optional<CloudRecord> record = CloudRecordFile::decode(contents, name);
    // A record without a creation date cannot take part in a dated query.
    if (!record || !record->creationDate)
        return NotARecord { status };
    return std::move(*record);
}

bool writeAll(int file, const QByteArray& contents)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t count
            = ::write(file, contents.constData() + written, static_cast<size_t>(contents.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// Gives the complete temporary file its final name unless that name is taken: 0, or an errno.
int publish(int folder, const QByteArray& temporary, const QByteArray& final)
{
    if (::linkat(folder, temporary.constData(), folder, final.constData(), 0) == 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return 0;
    }
    int error = errno;
    if (error == EEXIST) {
        ::unlinkat(folder, temporary.constData(), 0);
        return EEXIST;
    }
    // A file system without hard links: an exclusive rename does the same.
#ifdef SYS_renameat2
    constexpr unsigned renameNoReplace = 1;
    if (::syscall(SYS_renameat2, folder, temporary.constData(), folder, final.constData(), renameNoReplace) == 0)
        return 0;
    error = errno;
    if (error == EEXIST) {
        ::unlinkat(folder, temporary.constData(), 0);
        return EEXIST;
    }
#endif
    if (error == EINVAL || error == ENOSYS || error == EPERM || error == ENOTSUP || error == EXDEV) {
        // Last resort, for file systems with neither: the name was free a moment ago.
        struct stat status { };
        if (::fstatat(folder, final.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(folder, temporary.constData(), 0);
            return EEXIST;
        }
        if (::renameat(folder, temporary.constData(), folder, final.constData()) == 0)
            return 0;
        error = errno;
    }
    ::unlinkat(folder, temporary.constData(), 0);
    return error;
}

}

FolderCloudDatabase::FolderCloudDatabase(QString folder, QString indexFile)
    : folder_(std::move(folder))
    , indexFile_(std::move(indexFile))
{
    // Created once here, so that a folder which disappears later shows as an error, not as an empty store.
    QDir().mkpath(folder_);
}

namespace {

const QString indexFolderKey = QStringLiteral("folder");
const QString indexIncompleteKey = QStringLiteral("incomplete");
const QString indexKeys[] = { QStringLiteral("device"), QStringLiteral("inode"), QStringLiteral("modifiedNs"),
    QStringLiteral("listedAtMs"), QStringLiteral("latestArrivalMs") };

}

void FolderCloudDatabase::readIndexOnce()
{
    if (indexRead_ || indexFile_.isEmpty())
        return;
    indexRead_ = true;
    QFile file(indexFile_);
    const QJsonObject index
        = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    if (index.value(indexFolderKey) != QJsonValue(folder_))
        return;
    qint64 values[std::size(indexKeys)] {};
    bool complete = true;
    for (std::size_t i = 0; i < std::size(indexKeys); ++i) {
        bool ok = false;
        values[i] = index.value(indexKeys[i]).toString().toLongLong(&ok);
        complete = complete && ok;
    }
    if (complete)
        lastListing_ = Listing { values[0], values[1], values[2], values[3], values[4] };
    const QJsonObject incomplete = index.value(indexIncompleteKey).toObject();
    for (auto it = incomplete.begin(); it != incomplete.end(); ++it) {
        const QStringList parts = it.value().toString().split(QLatin1Char(' '));
        qint64 stamp[4] {};
        bool ok = parts.size() == 4 && CloudRecordFile::isValidRecordName(it.key());
        for (qsizetype i = 0; ok && i < 4; ++i)
            stamp[i] = parts[i].toLongLong(&ok);
        // An entry that does not read back costs the listing it would have spared, nothing more.
        if (!ok) {
            lastListing_.reset();
            continue;
        }
        incomplete_[it.key()] = FileStamp { stamp[0], stamp[1], stamp[2], stamp[3] };
    }
}

bool FolderCloudDatabase::knownToHoldNothingAfter(int folder, qint64 afterMs)
{
    std::optional<Listing> listing;
    std::map<QString, FileStamp> incomplete;
    {
        std::lock_guard lock(mutex_);
        readIndexOnce();
        listing = lastListing_;
        incomplete = incomplete_;
    }
    struct stat status { };
    if (!listing || ::fstat(folder, &status) != 0)
        return false;
    // A file that was no whole record may have been completed in place since.
    for (const auto& [name, stamp] : incomplete) {
        struct stat file { };
        if (::fstatat(folder, QFile::encodeName(name + fileSuffix).constData(), &file, AT_SYMLINK_NOFOLLOW) != 0
            || stampOf(file) != stamp)
            return false;
    }
    const qint64 modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    if (listing->device != qint64(status.st_dev) || listing->inode != qint64(status.st_ino)
        || listing->modifiedNs != modifiedNs)
        return false;
    // The listing can be trusted only if nothing was still arriving when it was made: a file being
    // written in place moves its own times, not the folder's; and a change in the same tick of the
    // coarse clock as the folder's last one would leave its modification time as it was.
    const qint64 settledBefore = listing->listedAtMs - arrivalTolerance.count();
    if (listing->latestArrivalMs >= settledBefore || modifiedNs / 1'000'000 >= settledBefore)
        return false;
    return afterMs - arrivalTolerance.count() >= listing->latestArrivalMs;
}

FolderCloudDatabase::FileStamp FolderCloudDatabase::stampOf(const struct stat& status)
{
    return FileStamp { qint64(status.st_ino), qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec };
}

void FolderCloudDatabase::remember(const std::optional<Listing>& newListing, std::map<QString, FileStamp> incomplete)
{
    std::optional<Listing> listing;
    {
        std::lock_guard lock(mutex_);
        if ((!newListing || lastListing_ == newListing) && incomplete_ == incomplete)
            return;
        if (newListing)
            lastListing_ = newListing;
        incomplete_ = std::move(incomplete);
        incomplete = incomplete_;
        listing = lastListing_;
        indexRead_ = true;
    }
    if (indexFile_.isEmpty())
        return;
    // Losing it costs one listing more, no record: written without waiting for the disk. A file it
    // named as incomplete that is completed later is still found by its arrival, which the
    // completion moves past the date of the fetch that saw it incomplete.
    QJsonObject index { { indexFolderKey, folder_ } };
    if (listing) {
        const qint64 values[]
            = { listing->device, listing->inode, listing->modifiedNs, listing->listedAtMs, listing->latestArrivalMs };
        for (std::size_t i = 0; i < std::size(indexKeys); ++i)
            index.insert(indexKeys[i], QString::number(values[i]));
    }
    QJsonObject files;
    for (const auto& [name, stamp] : incomplete) {
        files.insert(name,
            QStringLiteral("%1 %2 %3 %4").arg(stamp.inode).arg(stamp.size).arg(stamp.modifiedNs).arg(stamp.changedNs));
    }
    if (!files.isEmpty())
        index.insert(indexIncompleteKey, files);
    const QString temporary = indexFile_ + QStringLiteral(".new");
    QFile file(temporary);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(index).toJson()) >= 0) {
        file.close();
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(indexFile_).constData());
    }
}

void FolderCloudDatabase::setPageSize(int records)
{
    std::lock_guard lock(mutex_);
    pageSize_ = std::max(1, records);
}

void FolderCloudDatabase::setFaultHook(FaultHook hook)
{
    std::lock_guard lock(mutex_);
    faultHook_ = std::move(hook);
}

void FolderCloudDatabase::setClock(Clock clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

qint64 FolderCloudDatabase::nowMs() const
{
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    return clock ? clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

std::optional<CloudError> FolderCloudDatabase::injectedFault(CloudOperation operation) const
{
    FaultHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = faultHook_;
    }
    return hook ? hook(operation) : std::nullopt;
}

void FolderCloudDatabase::save(CloudRecord record, SaveCompletion completion)
{
    DispatchQueue::global(DispatchQueue::QoS::utility,
        [self = shared_from_this(), record = std::move(record), completion = std::move(completion)]() mutable {
            if (auto fault = self->injectedFault(CloudOperation::save)) {
                completion(std::nullopt, std::move(fault));
                return;
            }
            CloudError error;
            auto saved = self->saveNow(std::move(record), error);
            if (saved)
                completion(std::move(saved), std::nullopt);
            else
                completion(std::nullopt, std::move(error));
        });
}

std::optional<CloudRecord> FolderCloudDatabase::saveNow(CloudRecord record, CloudError& error)
{
    const auto failed = [&](const QString& why) {
        error = CloudError { QStringLiteral("The record could not be written: %1").arg(why) };
        return std::nullopt;
    };
    // Reached by path only: writing a record needs no right to list the folder.
    FileDescriptor folder(::open(QFile::encodeName(folder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        error = errno == ENOENT || errno == ENOTDIR ? folderMissing(folder_) : folderUnreadable(folder_, errno);
        return std::nullopt;
    }
    if (record.recordName.isEmpty())
        record.recordName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!CloudRecordFile::isValidRecordName(record.recordName))
        return failed(QStringLiteral("\"%1\" is not a record name").arg(record.recordName));

    // Saved before: a retry after the program was stopped, or another process saving the same
    // record. The record that is there is the one.
    const auto alreadySaved = [&]() -> std::optional<CloudRecord> {
        ReadOutcome existing = readRecordFile(folder.get(), record.recordName);
        if (auto* found = std::get_if<CloudRecord>(&existing))
            return std::move(*found);
        if (const auto* unreadable = std::get_if<Unreadable>(&existing))
            return failed(systemError(unreadable->error));
        return failed(QStringLiteral("a file that is no record holds the name %1").arg(record.recordName));
    };
    {
        struct stat status { };
        const QByteArray fileName = QFile::encodeName(record.recordName + fileSuffix);
        if (::fstatat(folder.get(), fileName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return alreadySaved();
    }

    const qint64 now = nowMs();
    // Whole milliseconds, the precision of the file, so that the saved copy equals what a fetch reads.
    record.creationDate = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    const QByteArray contents = CloudRecordFile::encode(record);

    // Written under a name no query takes for a record, then given its own name in one step.
    const QByteArray final = QFile::encodeName(record.recordName + fileSuffix);
    const QByteArray temporary
        = '.' + final + ".part-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    FileDescriptor file(::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.isOpen())
        return failed(systemError(errno));
    const auto abandon = [&](int why) {
        file.close();
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(systemError(why));
    };
    if (!writeAll(file.get(), contents))
        return abandon(errno == 0 ? ENOSPC : errno);
    // The file's modification time carries the creation date to where sync tools take it.
    const struct timespec times[2] = { { 0, UTIME_NOW }, { now / 1000, (now % 1000) * 1'000'000 } };
    if (now >= 0 && ::futimens(file.get(), times) != 0)
        return abandon(errno);
    if (::fsync(file.get()) != 0)
        return abandon(errno);
    if (file.close() != 0) {
        const int why = errno;
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(systemError(why));
    }
    const int published = publish(folder.get(), temporary, final);
    if (published == EEXIST)
        return alreadySaved();
    if (published != 0)
        return failed(systemError(published));
    // The new name itself made durable, where the folder lets us.
    const FileDescriptor synced(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.isOpen())
        ::fsync(synced.get());
    return record;
}

void FolderCloudDatabase::add(CloudQueryOperation operation)
{
    DispatchQueue::global(DispatchQueue::QoS::utility,
        [self = shared_from_this(), operation = std::move(operation)] { self->runPage(operation); });
}

void FolderCloudDatabase::runPage(const CloudQueryOperation& operation)
{
    if (auto fault = injectedFault(CloudOperation::query)) {
        operation.queryCompleted(std::nullopt, std::move(fault));
        return;
    }

    const CloudQueryCursor* cursor = std::get_if<CloudQueryCursor>(&operation.start);
    const CloudQuery& query = cursor ? cursor->query : std::get<CloudQuery>(operation.start);

    const QByteArray folderPath = QFile::encodeName(folder_);
    // Reached by path only: answering from the last listing needs no right to list it.
    FileDescriptor folder(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        operation.queryCompleted(std::nullopt,
            errno == ENOENT || errno == ENOTDIR ? folderMissing(folder_) : folderUnreadable(folder_, errno));
        return;
    }
    if (!cursor && query.createdAfter
        && knownToHoldNothingAfter(folder.get(), query.createdAfter->toMSecsSinceEpoch())) {
        operation.queryCompleted(std::nullopt, std::nullopt);
        return;
    }
    std::map<QString, FileStamp> incomplete;
    {
        std::lock_guard lock(mutex_);
        readIndexOnce();
        incomplete = incomplete_;
    }
    std::map<QString, FileStamp> stillIncomplete;

    // The listing reads names and metadata only.
    std::vector<Listed> candidates;
    Listing listing;
    {
        struct stat before { };
        if (::fstat(folder.get(), &before) != 0) {
            operation.queryCompleted(std::nullopt, folderUnreadable(folder_, errno));
            return;
        }
        listing = Listing { qint64(before.st_dev), qint64(before.st_ino),
            qint64(before.st_mtim.tv_sec) * 1'000'000'000 + before.st_mtim.tv_nsec, nowMs(),
            std::numeric_limits<qint64>::min() };
        const int listingDescriptor = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::unique_ptr<DIR, DirectoryCloser> directory(
            listingDescriptor >= 0 ? ::fdopendir(listingDescriptor) : nullptr);
        if (!directory) {
            const int error = errno;
            if (listingDescriptor >= 0)
                ::close(listingDescriptor);
            operation.queryCompleted(std::nullopt, folderUnreadable(folder_, error));
            return;
        }
        const qint64 after = query.createdAfter ? query.createdAfter->toMSecsSinceEpoch() - arrivalTolerance.count()
                                                : std::numeric_limits<qint64>::min();
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(directory.get());
            if (!entry) {
                if (errno != 0) {
                    operation.queryCompleted(std::nullopt, folderUnreadable(folder_, errno));
                    return;
                }
                break;
            }
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                continue;
            QString name = stemOf(entry->d_name);
            if (name.isEmpty()) {
                struct stat status { };
                if (entry->d_name[0] == '.' && ::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISREG(status.st_mode) && isAbandonedPart(entry->d_name, status))
                    ::unlinkat(folder.get(), entry->d_name, 0);
                continue;
            }
            struct stat status { };
            if (::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                operation.queryCompleted(std::nullopt, folderUnreadable(folder_, errno));
                return;
            }
            if (!S_ISREG(status.st_mode))
                continue;
            Listed listed { arrival(status), std::move(name) };
            listing.latestArrivalMs = std::max(listing.latestArrivalMs, listed.arrivedMs);
            // A file that was no whole record is read again, whatever its times say: completed
            // in place, it may keep times from before the date (a copy that keeps them, another
            // machine's clock behind ours).
            const auto wasIncomplete = incomplete.find(listed.name);
            if (wasIncomplete != incomplete.end())
                stillIncomplete.insert(*wasIncomplete);
            else if (query.createdAfter && listed.arrivedMs <= after)
                continue;
            if (cursor && !comesAfter(listed, cursor->lastCreationDate.toMSecsSinceEpoch(), cursor->lastRecordName))
                continue;
            candidates.push_back(std::move(listed));
        }
    }
    // A folder that vanished while it was read would otherwise look like a store without records.
    struct stat opened { };
    struct stat named { };
    if (::fstat(folder.get(), &opened) != 0 || ::stat(folderPath.constData(), &named) != 0
        || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        operation.queryCompleted(std::nullopt, folderMissing(folder_));
        return;
    }

    std::sort(candidates.begin(), candidates.end(),
        [](const Listed& a, const Listed& b) { return comesAfter(b, a.arrivedMs, a.name); });
    int limit;
    {
        std::lock_guard lock(mutex_);
        limit = operation.resultsLimit > 0 ? operation.resultsLimit : pageSize_;
    }
    int delivered = 0;
    std::optional<CloudError> unreadable;
    std::optional<CloudQueryCursor> next;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Listed& listed = candidates[i];
        if (delivered == limit) {
            const Listed& last = candidates[i - 1];
            next = CloudQueryCursor { query, QDateTime::fromMSecsSinceEpoch(last.arrivedMs, Qt::UTC), last.name };
            break;
        }
        if (operation.wantsRecord && !operation.wantsRecord(listed.name))
            continue;
        ReadOutcome outcome = readRecordFile(folder.get(), listed.name);
        if (const auto* failure = std::get_if<Unreadable>(&outcome)) {
            // Handed out are the records that can be read; the query still fails, so that its
            // caller asks again rather than take this one as seen.
            if (!unreadable) {
                unreadable = CloudError { QStringLiteral("The record %1 in the cloud folder %2 cannot be read: %3")
                                              .arg(listed.name, QDir::toNativeSeparators(folder_),
                                                  systemError(failure->error)) };
            }
            continue;
        }
        if (const auto* notARecord = std::get_if<NotARecord>(&outcome)) {
            if (notARecord->status)
                stillIncomplete[listed.name] = stampOf(*notARecord->status);
            continue;
        }
        stillIncomplete.erase(listed.name);
        auto* record = std::get_if<CloudRecord>(&outcome);
        if (!record || record->recordType != query.recordType)
            continue;
        if (operation.recordFetched)
            operation.recordFetched(*record);
        ++delivered;
    }
    // Those this page did not read stay as they were; those no longer in the folder are forgotten.
    remember(cursor ? std::nullopt : std::optional(listing), std::move(stillIncomplete));
    if (unreadable) {
        operation.queryCompleted(std::nullopt, std::move(unreadable));
        return;
    }
    operation.queryCompleted(std::move(next), std::nullopt);
}
