#include "platform/Database.h"

#include "platform/AppPaths.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

// How long one attempt to start a write waits for another writer before trying again.
constexpr int busyTimeoutMilliseconds = 5000;

[[noreturn]] void databaseFailure(sqlite3* handle, const char* what)
{
    // Stopping leaves the file as its last commit: nothing committed is lost.
    std::fprintf(stderr, "velk: database error: %s failed: %s\n", what, sqlite3_errmsg(handle));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// Runs a transaction statement; another writer still holding the lock after the busy timeout is
// waited for again.
void executeWaitingForWriters(sqlite3* handle, const char* sql)
{
    for (;;) {
        const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            return;
        if ((code & 0xff) != SQLITE_BUSY)
            databaseFailure(handle, sql);
    }
}

}

void Database::Closer::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

std::shared_ptr<Database> Database::openDefault(const DatabaseSchema& schema) { return open(defaultPath(), schema); }

QString Database::defaultPath() { return QDir(AppPaths::dataDirectory()).filePath(QStringLiteral("default.sqlite")); }

namespace {

// Each thread's handles: the one in use per file, and the last one let go, kept open so that the
// next operation on this thread does not pay for opening the file again.
struct ThreadHandles {
    struct Slot {
        std::weak_ptr<Database> inUse;
        std::unique_ptr<Database> idle;
    };
    std::map<QString, Slot> byPath;

    static ThreadHandles* current();
    ~ThreadHandles() { alive() = false; }
    static bool& alive()
    {
        thread_local bool flag = true;
        return flag;
    }
};

ThreadHandles* ThreadHandles::current()
{
    if (!alive())
        return nullptr;
    thread_local ThreadHandles handles;
    return &handles;
}

}

std::shared_ptr<Database> Database::open(const QString& path, const DatabaseSchema& schema)
{
    ThreadHandles* handles = ThreadHandles::current();
    if (!handles)
        installationError(QStringLiteral("the database %1 was opened by a thread that is ending").arg(path));
    ThreadHandles::Slot& slot = handles->byPath[path];
    if (auto inUse = slot.inUse.lock())
        return inUse;
    std::unique_ptr<Database> database = std::move(slot.idle);
    if (!database) {
        database.reset(new Database(path));
        database->configure(schema);
    }
    const std::thread::id owner = std::this_thread::get_id();
    // When its last user lets go, a write left open is given up, as closing the file would.
    std::shared_ptr<Database> handle(database.release(), [owner](Database* released) {
        std::unique_ptr<Database> closing(released);
        closing->cancelWrite();
        if (std::this_thread::get_id() != owner)
            return;
        if (ThreadHandles* handles = ThreadHandles::current()) {
            ThreadHandles::Slot& slot = handles->byPath[closing->path()];
            if (!slot.idle)
                slot.idle = std::move(closing);
        }
    });
    slot.inUse = handle;
    return handle;
}

Database::Database(QString path)
    : path_(std::move(path))
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        installationError(QStringLiteral("cannot create the data folder %1").arg(folder));
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(path_).constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    handle_.reset(handle);
    if (code != SQLITE_OK) {
        installationError(QStringLiteral("cannot open the database %1: %2")
                              .arg(path_, QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code))));
    }
}

Database::~Database()
{
    if (inWrite_)
        cancelWrite();
    // Statements must go before the connection they belong to.
    statements_.clear();
}

void Database::configure(const DatabaseSchema& schema)
{
    sqlite3* handle = handle_.get();
    sqlite3_busy_timeout(handle, busyTimeoutMilliseconds);
    const auto openingStep = [&](const char* sql) {
        for (;;) {
            const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
            if (code == SQLITE_OK)
                return;
            // Another handle that is creating the file or switching its journal holds it for a moment;
            // that wait does not go through the busy timeout.
            if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED) {
                installationError(QStringLiteral("cannot open the database %1: %2")
                                      .arg(path_, QString::fromUtf8(sqlite3_errmsg(handle))));
            }
            sqlite3_sleep(1);
        }
    };
    // WAL lets readers go on while one thread writes; FULL syncs the log at every commit, so a
    // committed result survives a killed process and a crashed machine alike.
    openingStep("PRAGMA journal_mode=WAL");
    openingStep("PRAGMA synchronous=FULL");

    if (userVersion() >= schema.version)
        return;
    beginWrite();
    if (userVersion() < schema.version) {
        for (std::string_view statement : schema.statements)
            execute(statement);
        execute("PRAGMA user_version=" + std::to_string(schema.version));
    }
    commitWrite();
}

int Database::userVersion()
{
    Query version = query("PRAGMA user_version");
    return version->step() ? static_cast<int>(version->int64(0)) : 0;
}

void Database::beginWrite()
{
    if (inWrite_)
        databaseFailure(handle_.get(), "starting a write inside a write of the same handle");
    executeWaitingForWriters(handle_.get(), "BEGIN IMMEDIATE");
    inWrite_ = true;
}

void Database::commitWrite()
{
    if (!inWrite_)
        databaseFailure(handle_.get(), "committing without a write");
    executeWaitingForWriters(handle_.get(), "COMMIT");
    inWrite_ = false;
}

void Database::cancelWrite()
{
    if (!inWrite_)
        return;
    inWrite_ = false;
    if (sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        databaseFailure(handle_.get(), "ROLLBACK");
}

Database::Query Database::query(std::string_view sql)
{
    CachedStatement& entry = statements_[std::string(sql)];
    if (!entry.statement)
        entry.statement = std::make_unique<DatabaseStatement>(handle_.get(), sql);
    if (entry.inUse) {
        // The same text is still being read further up the stack: give this use its own copy.
        auto owned = std::make_unique<DatabaseStatement>(handle_.get(), sql);
        DatabaseStatement* statement = owned.get();
        return Query(weak_from_this().lock(), statement, nullptr, std::move(owned));
    }
    entry.inUse = true;
    return Query(weak_from_this().lock(), entry.statement.get(), &entry.inUse, nullptr);
}

void Database::execute(std::string_view sql) { query(sql)->run(); }

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle_.get()); }

Database::Query::Query(std::shared_ptr<Database> database, DatabaseStatement* statement, bool* inUse,
    std::unique_ptr<DatabaseStatement> owned)
    : database_(std::move(database))
    , statement_(statement)
    , inUse_(inUse)
    , owned_(std::move(owned))
{
}

Database::Query::Query(Query&& other) noexcept
    : database_(std::move(other.database_))
    , statement_(other.statement_)
    , inUse_(other.inUse_)
    , owned_(std::move(other.owned_))
{
    other.statement_ = nullptr;
    other.inUse_ = nullptr;
}

Database::Query::~Query()
{
    if (!statement_)
        return;
    statement_->reset();
    if (inUse_)
        *inUse_ = false;
}
