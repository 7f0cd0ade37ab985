#include "platform/Database.h"

#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/SqliteLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds::rep> lockTimeoutMilliseconds { 10'000 };

// How long one attempt to take a lock waits inside the engine before the wait is checked again.
constexpr int busyRetryMilliseconds = 100;

// The text of an engine error, with the system's reason when the engine got one.
QString engineError(sqlite3* handle)
{
    QString text = QString::fromUtf8(sqlite().errmsg(handle));
    if (const int system = sqlite().system_errno(handle); system != 0)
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

// The engine's word for a file that holds no database (other bytes) or a database cut short.
bool isDamage(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

// A database that cannot be used: the program stops, saying what is wrong with which file.
[[noreturn]] void unusable(const QString& path, const QString& cause)
{
    fatalError(QStringLiteral("cannot open the database %1: %2").arg(QDir::toNativeSeparators(path), cause));
}

// Whether the file is shorter than its own header says, or no whole number of pages: cut short,
// unless its log still holds the rest.
bool mayBeCutShort(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    const auto byte = [&](int at) { return quint32(quint8(header[at])); };
    const quint32 declaredPageSize = byte(16) << 8 | byte(17);
    const qint64 pageSize = declaredPageSize == 1 ? 65536 : declaredPageSize;
    const quint32 pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
    // The page count is kept up to date only when these two counters agree.
    const bool countValid = header.mid(24, 4) == header.mid(92, 4);
    if (pageSize < 512)
        return false;
    return file.size() % pageSize != 0 || (countValid && file.size() < qint64(pages) * pageSize);
}

// Reads the file's header and schema through a connection of its own that only reads and never
// writes the log back into the file: SQLITE_OK, or why they cannot be read, with the engine's words.
std::pair<int, QString> probe(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return { SQLITE_OK, {} };
    // Reading a file this process may not write would have the engine create its log and index
    // files with the file's read-only mode, and they would keep it unwritable once the user has
    // made it writable again. Such a file is refused as it is opened, and checked once it can be.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return { SQLITE_READONLY, {} };
    sqlite3* opened = nullptr;
    const int code = sqlite().open_v2(
        QFile::encodeName(path).constData(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const auto close = [](sqlite3* connection) { sqlite().close_v2(connection); };
    const std::unique_ptr<sqlite3, decltype(close)> handle(opened, close);
    if (code != SQLITE_OK || !handle)
        return { code, {} };
    sqlite().db_config(handle.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int read = sqlite().exec(handle.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK)
        return { read, engineError(handle.get()) };
    if (!mayBeCutShort(path))
        return { SQLITE_OK, {} };
    // The log may still hold the pages the file lacks (a program stopped while it copied them
    // back); whether anything is missing shows only in reading every page.
    QString verdict;
    const int checked = sqlite().exec(
        handle.get(), "PRAGMA quick_check(1)",
        [](void* result, int, char** values, char**) {
            *static_cast<QString*>(result) = QString::fromUtf8(values[0] ? values[0] : "");
            return 0;
        },
        &verdict, nullptr);
    if (isBusy(checked))
        return { checked, {} };
    if (checked != SQLITE_OK || verdict != QLatin1String("ok"))
        return { SQLITE_CORRUPT, QStringLiteral("the file is shorter than the database it holds") };
    return { SQLITE_OK, {} };
}

// Files checked for damage by this process. A file is checked when this process first opens it,
// before anything of it is relied on; one damaged later, while it is in use, stops the program.
std::mutex& checkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<QString>& checkedPaths()
{
    static std::set<QString> paths;
    return paths;
}

// Renames `from` to `to` unless there is nothing to rename: 0, or an errno.
int renameIfThere(const QByteArray& from, const QByteArray& to)
{
    if (::rename(from.constData(), to.constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

}

std::unique_ptr<Database> Database::openUndamaged(const QString& path)
{
    {
        // A thread that stops the program while it checks keeps the lock; the main thread, waiting
        // for it, takes the stop over instead.
        std::unique_lock lock(checkMutex(), std::defer_lock);
        while (!lock.try_lock()) {
            finishFatalError();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!checkedPaths().contains(path)) {
            const auto [code, cause] = probe(path);
            if (isDamage(code))
                keepDamagedFileAside(path, cause);
            // A file another connection holds busy for a moment is checked at the next opening.
            if (!isBusy(code) && code != SQLITE_READONLY)
                checkedPaths().insert(path);
        }
    }
    return std::unique_ptr<Database>(new Database(path));
}

void Database::keepDamagedFileAside(const QString& path, const QString& cause)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        unusable(path, QString::fromLocal8Bit(std::strerror(errno)));
    // Another process starting on the same folder meets the same file: one of them keeps it aside.
    while (::flock(folderDescriptor, LOCK_EX) != 0 && errno == EINTR) { }
    const auto unlock = qScopeGuard([folderDescriptor] { ::close(folderDescriptor); });
    if (!isDamage(probe(path).first))
        return;
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(aside);
    // The log goes with it: replayed into a new file, it would write the old pages into it.
    if (const int error = renameIfThere(from + "-wal", to + "-wal"); error != 0) {
        unusable(path,
            QStringLiteral("it is damaged (%1), and its log cannot be kept aside: %2")
                .arg(cause, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rename((to + "-wal").constData(), (from + "-wal").constData());
        unusable(path,
            QStringLiteral("it is damaged (%1) and cannot be kept aside: %2. Move it away, then start velk again.")
                .arg(cause, QString::fromLocal8Bit(std::strerror(error))));
    }
    ::unlink((from + "-shm").constData());
    ::fsync(folderDescriptor);
    noticeToUser(QStringLiteral("the database %1 was damaged (%2). It was kept as %3, and velk starts with a new one; "
                                "the results that reached the cloud folder come back with the next sync.")
                     .arg(QDir::toNativeSeparators(path), cause, QDir::toNativeSeparators(aside)));
}

void Database::setLockTimeout(std::chrono::milliseconds timeout) { lockTimeoutMilliseconds = timeout.count(); }

std::chrono::milliseconds Database::lockTimeout() { return std::chrono::milliseconds(lockTimeoutMilliseconds.load()); }

void Database::Closer::operator()(sqlite3* handle) const { sqlite().close_v2(handle); }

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
        database = openUndamaged(path);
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
                    sqlite().db_release_memory(closing->handle_.get());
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
        fatalError(QStringLiteral("cannot create the data folder %1").arg(QDir::toNativeSeparators(folder)));
    if (QFileInfo(path_).isDir())
        unusable(path_, QStringLiteral("it is a folder, not a file. Move it away, then start velk again."));
    sqlite3* handle = nullptr;
    const int code = sqlite().open_v2(QFile::encodeName(path_).constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    handle_.reset(handle);
    if (code != SQLITE_OK)
        unusable(path_, handle ? engineError(handle) : QString::fromUtf8(sqlite().errstr(code)));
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
    sqlite().busy_timeout(handle, busyRetryMilliseconds);
    // A file the system lets us read but not write opens without complaint and fails at the first
    // write; by then a game may be lost, so it is refused here.
    if (sqlite().db_readonly(handle, "main") == 1)
        unusable(path_,
            QStringLiteral("the file is read-only, and velk needs to write your results there. Make it writable, then "
                           "start velk again."));
    // A folder that does not let the log be written refuses every write although the file itself
    // is writable.
    const QString folder = QFileInfo(path_).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0) {
        unusable(path_,
            QStringLiteral("its folder %1 is read-only, and velk needs to write your results there. Make it writable, "
                           "then start velk again.")
                .arg(QDir::toNativeSeparators(folder)));
    }
    const auto openingStep = [&](const char* sql) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const int code = sqlite().exec(handle, sql, nullptr, nullptr, nullptr);
            if (code == SQLITE_OK)
                return;
            // Another handle that is creating the file or switching its journal holds it for a moment.
            if (!isBusy(code))
                unusable(path_, engineError(handle));
            if (std::chrono::steady_clock::now() - start > lockTimeout())
                lockedTooLong(path_);
            finishFatalError();
            sqlite().sleep(1);
        }
    };
    // WAL lets readers go on while one thread writes; FULL syncs the log at every commit, so a
    // committed result survives a killed process and a crashed machine alike.
    openingStep("PRAGMA journal_mode=WAL");
    openingStep("PRAGMA synchronous=FULL");

    // Whatever else keeps this file from being written shows when the write lock is taken, provided
    // no other connection holds it: waiting for it here could wait on a write of this very process.
    sqlite().busy_timeout(handle, 0);
    const int writable = sqlite().exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (writable == SQLITE_OK)
        sqlite().exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (!isBusy(writable))
        unusable(path_, QStringLiteral("it cannot be written: %1").arg(engineError(handle)));
    sqlite().busy_timeout(handle, busyRetryMilliseconds);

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
        const int code = sqlite().exec(handle_.get(), sql, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            return;
        if ((code & 0xff) == SQLITE_READONLY)
            unusable(path_, QStringLiteral("it cannot be written: %1").arg(engineError(handle_.get())));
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
    if (sqlite().get_autocommit(handle_.get()))
        return;
    if (sqlite().exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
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

qint64 Database::lastInsertRowId() const { return sqlite().last_insert_rowid(handle_.get()); }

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
