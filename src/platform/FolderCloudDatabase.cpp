#include "platform/FolderCloudDatabase.h"

#include "platform/CloudRecordFile.h"
#include "platform/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

CloudError folderMissing(const QString& folder)
{
    return CloudError { QStringLiteral("The cloud folder %1 is not available.").arg(QDir::toNativeSeparators(folder)) };
}

// A record as a query sees it: the date it orders and filters by, and the record itself.
struct Listed {
    QDateTime effectiveDate;
    CloudRecord record;
};

bool comesAfter(const Listed& listed, const QDateTime& date, const QString& name)
{
    if (listed.effectiveDate != date)
        return listed.effectiveDate > date;
    return listed.record.recordName > name;
}

// The creation date comes from the clock of the machine that saved the record, and the sync tool
// may deliver the file long after that; a query dated after an earlier fetch would then never
// return it. So a record counts as created no earlier than it appeared in this folder: the
// status-change time of its file, which is set here on creation or rename and which sync tools
// cannot carry over or set, unlike the modification time.
QDateTime effectiveDate(const QDateTime& creationDate, qint64 arrivedMs)
{
    const qint64 createdMs = creationDate.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(std::max(createdMs, arrivedMs), Qt::UTC);
}

}

FolderCloudDatabase::FolderCloudDatabase(QString folder)
    : folder_(std::move(folder))
{
    // Created once here, so that a folder which disappears later shows as an error, not as an empty store.
    QDir().mkpath(folder_);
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
    if (!QFileInfo(folder_).isDir()) {
        error = folderMissing(folder_);
        return std::nullopt;
    }
    record.recordName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Q_ASSERT(CloudRecordFile::isValidRecordName(record.recordName));
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    const qint64 now = clock ? clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    // Whole milliseconds, the precision of the file, so that the saved copy equals what a fetch reads.
    record.creationDate = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);

    QSaveFile file(QDir(folder_).filePath(record.recordName + fileSuffix));
    if (!file.open(QIODevice::WriteOnly)) {
        error = CloudError { QStringLiteral("The record could not be written: %1").arg(file.errorString()) };
        return std::nullopt;
    }
    const QByteArray contents = CloudRecordFile::encode(record);
    if (file.write(contents) != contents.size() || !file.commit()) {
        error = CloudError { QStringLiteral("The record could not be written: %1").arg(file.errorString()) };
        return std::nullopt;
    }
    return record;
}

void FolderCloudDatabase::add(CloudQueryOperation operation)
{
    DispatchQueue::global(DispatchQueue::QoS::utility,
        [self = shared_from_this(), operation = std::move(operation)] { self->runPage(operation); });
}

std::optional<CloudRecord> FolderCloudDatabase::readRecord(const QString& fileName, qint64& arrivedMs)
{
    const QFileInfo info(QDir(folder_).filePath(fileName));
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const QDateTime changeTime = info.metadataChangeTime();
    const qint64 changed = changeTime.isValid() ? changeTime.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    arrivedMs = changed;
    {
        std::lock_guard lock(mutex_);
        const auto cached = cache_.find(fileName);
        if (cached != cache_.end() && cached->second.size == size && cached->second.modified == modified
            && cached->second.changed == changed)
            return cached->second.record;
    }
    std::optional<CloudRecord> record;
    if (size <= CloudRecordFile::maximumSize) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            const QString name = fileName.chopped(fileSuffix.size());
            record = CloudRecordFile::decode(file.read(CloudRecordFile::maximumSize + 1), name);
            // A record without a creation date cannot take part in a dated query.
            if (record && !record->creationDate)
                record.reset();
        }
    }
    std::lock_guard lock(mutex_);
    cache_[fileName] = CachedFile { size, modified, changed, record };
    return record;
}

void FolderCloudDatabase::runPage(const CloudQueryOperation& operation)
{
    if (auto fault = injectedFault(CloudOperation::query)) {
        operation.queryCompleted(std::nullopt, std::move(fault));
        return;
    }

    const CloudQueryCursor* cursor = std::get_if<CloudQueryCursor>(&operation.start);
    const CloudQuery& query = cursor ? cursor->query : std::get<CloudQuery>(operation.start);

    const QDir directory(folder_);
    if (!directory.exists()) {
        operation.queryCompleted(std::nullopt, folderMissing(folder_));
        return;
    }
    const QStringList fileNames
        = directory.entryList(QStringList { QLatin1Char('*') + fileSuffix }, QDir::Files | QDir::Hidden);

    std::vector<Listed> matching;
    for (const QString& fileName : fileNames) {
        if (!fileName.endsWith(fileSuffix) || !CloudRecordFile::isValidRecordName(fileName.chopped(fileSuffix.size())))
            continue;
        qint64 arrivedMs = 0;
        auto record = readRecord(fileName, arrivedMs);
        if (!record || record->recordType != query.recordType)
            continue;
        Listed listed { effectiveDate(*record->creationDate, arrivedMs), std::move(*record) };
        if (query.createdAfter && !(listed.effectiveDate > *query.createdAfter))
            continue;
        if (cursor && !comesAfter(listed, cursor->lastCreationDate, cursor->lastRecordName))
            continue;
        matching.push_back(std::move(listed));
    }
    // A folder that vanished while it was read would otherwise look like a store without records.
    if (!directory.exists()) {
        operation.queryCompleted(std::nullopt, folderMissing(folder_));
        return;
    }

    std::sort(matching.begin(), matching.end(),
        [](const Listed& a, const Listed& b) { return comesAfter(b, a.effectiveDate, a.record.recordName); });
    int limit;
    {
        std::lock_guard lock(mutex_);
        limit = operation.resultsLimit > 0 ? operation.resultsLimit : pageSize_;
    }
    const size_t count = std::min(matching.size(), static_cast<size_t>(limit));
    for (size_t i = 0; i < count; ++i) {
        if (operation.recordFetched)
            operation.recordFetched(matching[i].record);
    }
    std::optional<CloudQueryCursor> next;
    if (count < matching.size()) {
        const Listed& last = matching[count - 1];
        next = CloudQueryCursor { query, last.effectiveDate, last.record.recordName };
    }
    operation.queryCompleted(std::move(next), std::nullopt);
}
