#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

// The value of one field of a cloud record: an integer, a floating-point number or a text.
using CloudValue = std::variant<qint64, double, QString>;

// One record of the private cloud database: a type, named fields, a name and the creation date
// that the store gives it when it is saved.
struct CloudRecord {
    QString recordType;
    // Chosen by the caller before the first save, so that every save of the record names the same
    // one; or left empty for the store to choose.
    QString recordName;
    // Set by the store on save.
    std::optional<QDateTime> creationDate;
    std::map<QString, CloudValue> fields;

    // The field's value, or nullptr when the record has no such field.
    [[nodiscard]] const CloudValue* field(const QString& key) const;
};

struct CloudError {
    QString localizedDescription;
};

// All records of a type, or those created after a moment ("creationDate > date").
struct CloudQuery {
    QString recordType;
    std::optional<QDateTime> createdAfter;
};

// Where a paged query goes on: the query and the place of the last record it went past, in the
// store's order (the date by which it orders, then the name).
struct CloudQueryCursor {
    CloudQuery query;
    QDateTime lastCreationDate;
    QString lastRecordName;
};

// One page of a query, started from a query or from the cursor of the page before.
struct CloudQueryOperation {
    std::variant<CloudQuery, CloudQueryCursor> start;
    // At most this many records in this page; 0 lets the store choose.
    int resultsLimit = 0;
    // Asked with each matching record's name before the record is read: false leaves it out of
    // the results (a record the caller holds already), without reading or counting it.
    std::function<bool(const QString& recordName)> wantsRecord;
    // Once per record of the page, in creation order.
    std::function<void(const CloudRecord& record)> recordFetched;
    // Once at the end of the page: a cursor when more records remain, or an error.
    std::function<void(std::optional<CloudQueryCursor> cursor, std::optional<CloudError> error)> queryCompleted;
};

// The user's private cloud database. Every callback runs on a worker thread of the global queue.
class CloudDatabase {
public:
    using SaveCompletion = std::function<void(std::optional<CloudRecord> saved, std::optional<CloudError> error)>;

    virtual ~CloudDatabase() = default;

    // Saves the record under its name (the store chooses one when it has none) and sets its
    // creation date; hands the saved copy to the completion. When a record of that name is saved
    // already, the save changes nothing and hands that record back: saving again after a failure
    // or from another process never makes a second record.
    virtual void save(CloudRecord record, SaveCompletion completion) = 0;

    // Runs one page of a query.
    virtual void add(CloudQueryOperation operation) = 0;

    // The program's private database: a folder store in $VELK_CLOUD_DIR, else in
    // AppPaths::dataDirectory() + "/cloud".
    [[nodiscard]] static std::shared_ptr<CloudDatabase> privateCloudDatabase();
    // Replaces the private database (tests, simulated machines); nullptr goes back to the default.
    static void setPrivateCloudDatabase(std::shared_ptr<CloudDatabase> database);
};
