#pragma once

#include "platform/DatabaseStatement.h"

#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a database file holds: the statements that create its tables and indexes in their present
// form (each one safe to run again) and the version they bring it to, with the steps that bring a
// file of an earlier version up to it. At open, a new file gets the statements; a file of an
// earlier version gets the steps above its version, in order, then the statements, all in one
// write.
struct DatabaseSchema {
    struct Upgrade {
        int toVersion;
        std::vector<std::string_view> statements;
    };
    int version = 1;
    std::vector<std::string_view> statements;
    std::vector<Upgrade> upgrades;
};

// The object database: one SQLite file in WAL mode with durable commits. A handle belongs to the
// thread that opened it; opening the same file again on that thread while a handle is in use
// yields that same handle, with its open write transaction if there is one. Write transactions
// are exclusive across threads and processes: a writer that meets another waits for it, and
// then sees everything it committed. No wait is endless: a lock that another program holds for
// longer than the lock timeout stops the program with a message naming the file. When the last
// user lets a handle go, a write it left open is given up; the thread keeps the file open for its
// next operation. A file that cannot be opened or written (read-only file or folder, a folder in
// its place) stops the program with a message naming the file and the cause, found when it is
// opened, before anything relies on writing to it. A damaged file (other bytes, cut short) is kept
// aside and replaced by a new one.
class Database final : public std::enable_shared_from_this<Database> {
public:
    class Query;

    // The calling thread's handle on the default database, "default.sqlite" in the data folder.
    [[nodiscard]] static std::shared_ptr<Database> openDefault(const DatabaseSchema& schema);
    // The calling thread's handle on the database at `path`.
    [[nodiscard]] static std::shared_ptr<Database> open(const QString& path, const DatabaseSchema& schema);
    [[nodiscard]] static QString defaultPath();

    // How long a handle waits for a lock that another connection holds before it gives up and
    // stops the program. Our own writes hold it for milliseconds.
    static void setLockTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] static std::chrono::milliseconds lockTimeout();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }

    [[nodiscard]] bool isInWriteTransaction() const { return inWrite_; }
    // Waits until no other thread or process is writing, then starts this handle's write.
    void beginWrite();
    // Makes the write durable; a commit that fails stops the program, never passing silently.
    void commitWrite();
    void cancelWrite();

    // Runs the block in a write transaction of its own and commits it; inside an open write
    // transaction of this handle it runs the block as part of that one.
    template <class Block> void write(Block&& block)
    {
        if (inWrite_) {
            block();
            return;
        }
        beginWrite();
        try {
            block();
        } catch (...) {
            cancelWrite();
            throw;
        }
        commitWrite();
    }

    // A compiled statement, kept for reuse by this handle; reset when the query goes out of scope.
    [[nodiscard]] Query query(std::string_view sql);
    // Runs SQL that takes no parameters and returns no rows (schema statements, pragmas).
    void execute(std::string_view sql);
    [[nodiscard]] qint64 lastInsertRowId() const;

private:
    struct Closer {
        void operator()(sqlite3* handle) const;
    };
    struct CachedStatement {
        std::unique_ptr<DatabaseStatement> statement;
        bool inUse = false;
    };

    explicit Database(QString path);
    // A new handle on the file. The first time this process opens it, a file that holds no database
    // or one cut short is kept aside (as "<file>.damaged-<time>", with its log) and a new one
    // takes its place; the user is told once.
    [[nodiscard]] static std::unique_ptr<Database> openUndamaged(const QString& path);
    static void keepDamagedFileAside(const QString& path, const QString& cause);
    void configure(const DatabaseSchema& schema);
    [[nodiscard]] int userVersion();
    // Runs a statement that takes a lock, waiting for other connections up to the lock timeout.
    void executeWaitingForLock(const char* sql);

    QString path_;
    std::unique_ptr<sqlite3, Closer> handle_;
    bool inWrite_ = false;
    std::unordered_map<std::string, CachedStatement> statements_;
};

// One use of a statement: bind, step, read; going out of scope resets it for the next use. It
// keeps its handle open while it lives.
class Database::Query final {
public:
    Query(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;
    ~Query();

    DatabaseStatement* operator->() { return statement_; }
    DatabaseStatement& operator*() { return *statement_; }

private:
    friend class Database;
    Query(std::shared_ptr<Database> database, DatabaseStatement* statement, bool* inUse,
        std::unique_ptr<DatabaseStatement> owned);

    std::shared_ptr<Database> database_;
    DatabaseStatement* statement_;
    bool* inUse_;
    std::unique_ptr<DatabaseStatement> owned_;
};
