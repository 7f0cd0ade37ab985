#include "platform/Database.h"

#include "platform/AppPaths.h"
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds::rep> lockTimeoutMilliseconds { 10'000 };

// How long one attempt to take a lock waits inside the engine before the wait is checked again.
constexpr int busyRetryMilliseconds = 100;

// The text of an engine error, with the system's reason when the engine got one.
QString engineError(sqlite3* handle)
{
    QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    if (const int system = sqlite3_system_errno(handle); system != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    return text;
}

[[noreturn]] void databaseFailure(sqlite3* handle, const QString& path, const char* what)
{
    // Stopping leaves the file as its last commit: nothing committed is lost.
    fatalError(
        QStringLiteral("database error: %1 failed on %2: %3").arg(QString::fromUtf8(what), path, engineError(handle)));
}

[[noreturn]] void lockedTooLong(const QString& path)
{
    fatalError(QStringLiteral("the database %1 has been locked by another program for more than %2 seconds; velk stops "
                              "rather than wait for it. End that program, then start velk again.")
                   .arg(path)
                   .arg(static_cast<double>(Database::lockTimeout().count()) / 1000.0));
}

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool isBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

}

void Database::setLockTimeout(std::chrono::milliseconds timeout) { lockTimeoutMilliseconds = timeout.count(); }

std::chrono::milliseconds Database::lockTimeout() { return std::chrono::milliseconds(lockTimeoutMilliseconds.load()); }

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
            if (!slot.idle) {
                // A worker thread works in bursts (a sync, an update) and may then idle for long:
                // the pages it cached go, the open file stays.
                if (!isMainThread())
                    sqlite3_db_release_memory(closing->handle_.get());
                slot.idle = std::move(closing);
            }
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
    sqlite3_busy_timeout(handle, busyRetryMilliseconds);
    // A file the system lets us read but not write opens without complaint and fails at the first
    // write; by then a game may be lost, so it is refused here.
    if (sqlite3_db_readonly(handle, "main") == 1)
        installationError(
            QStringLiteral("the database %1 is read-only; velk needs to write the results there").arg(path_));
    // A folder that does not let the log be written refuses every write although the file itself
    // is writable.
    const QString folder = QFileInfo(path_).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0) {
        installationError(
            QStringLiteral("the data folder %1 is read-only; velk needs to write the results there").arg(folder));
    }
    const auto openingStep = [&](const char* sql) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
            if (code == SQLITE_OK)
                return;
            // Another handle that is creating the file or switching its journal holds it for a moment.
            if (!isBusy(code)) {
                installationError(QStringLiteral("cannot open the database %1: %2").arg(path_, engineError(handle)));
            }
            if (std::chrono::steady_clock::now() - start > lockTimeout())
                lockedTooLong(path_);
            finishFatalError();
            sqlite3_sleep(1);
        }
    };
    // WAL lets readers go on while one thread writes; FULL syncs the log at every commit, so a
    // committed result survives a killed process and a crashed machine alike.
    openingStep("PRAGMA journal_mode=WAL");
    openingStep("PRAGMA synchronous=FULL");

    // Whatever else keeps this file from being written shows when the write lock is taken, provided
    // no other connection holds it: waiting for it here could wait on a write of this very process.
    sqlite3_busy_timeout(handle, 0);
    const int probe = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (probe == SQLITE_OK)
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (!isBusy(probe))
        installationError(QStringLiteral("the database %1 cannot be written: %2").arg(path_, engineError(handle)));
    sqlite3_busy_timeout(handle, busyRetryMilliseconds);

    if (userVersion() >= schema.version)
        return;
    beginWrite();
    if (const int current = userVersion(); current < schema.version) {
        if (current > 0) {
            for (const DatabaseSchema::Upgrade& upgrade : schema.upgrades) {
                if (upgrade.toVersion <= current)
                    continue;
                for (std::string_view statement : upgrade.statements)
                    execute(statement);
            }
        }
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

void Database::executeWaitingForLock(const char* sql)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int code = sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            return;
        if ((code & 0xff) == SQLITE_READONLY)
            installationError(
                QStringLiteral("the database %1 cannot be written: %2").arg(path_, engineError(handle_.get())));
        if (!isBusy(code))
            databaseFailure(handle_.get(), path_, sql);
        if (std::chrono::steady_clock::now() - start > lockTimeout())
            lockedTooLong(path_);
        // The main thread stops here if a worker thread handed it a stop meanwhile.
        finishFatalError();
    }
}

void Database::beginWrite()
{
    if (inWrite_)
        databaseFailure(handle_.get(), path_, "starting a write inside a write of the same handle");
    executeWaitingForLock("BEGIN IMMEDIATE");
    inWrite_ = true;
}

void Database::commitWrite()
{
    if (!inWrite_)
        databaseFailure(handle_.get(), path_, "committing without a write");
    executeWaitingForLock("COMMIT");
    inWrite_ = false;
}

void Database::cancelWrite()
{
    if (!inWrite_)
        return;
    inWrite_ = false;
    // After a failed statement the engine may have rolled back already; that is no fault.
    if (sqlite3_get_autocommit(handle_.get()))
        return;
    if (sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        databaseFailure(handle_.get(), path_, "ROLLBACK");
}

Database::Query Database::query(std::string_view sql)
{
    CachedStatement& entry = statements_[std::string(sql)];
    if (!entry.statement)
        entry.statement = std::make_unique<DatabaseStatement>(handle_.get(), sql, path_);
    if (entry.inUse) {
        // The same text is still being read further up the stack: give this use its own copy.
        auto owned = std::make_unique<DatabaseStatement>(handle_.get(), sql, path_);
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
