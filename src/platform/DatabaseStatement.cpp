/*
 * Wraps one compiled SQLite statement of a database handle: the constructor compiles it, the bind
 * calls fill its parameters, step or run executes it, the column readers read the current row, and
 * reset readies it for its next use. Every engine result other than success goes through check or
 * fail, which stop the program with the file's path, the engine's message and the statement's SQL.
 * Only step tolerates a busy or locked answer, retrying before the first row until the lock
 * timeout runs out.
 */
#include "platform/DatabaseStatement.h"

#include "platform/Bundle.h"
#include "platform/Database.h"
#include "platform/SqliteLibrary.h"

#include <chrono>
#include <cstring>

namespace {

// The engine's last message on this connection, followed by the operating system's text when the
// engine recorded an errno, as on a failing read or write.
QString engineError(sqlite3* handle)
{
    QString text = QString::fromUtf8(sqlite().errmsg(handle));
    if (const int system = sqlite().system_errno(handle); system != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    return text;
}

}

DatabaseStatement::DatabaseStatement(sqlite3* handle, std::string_view sql, QString path)
    : handle_(handle)
    , path_(std::move(path))
{
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells the engine the statement will be kept and reused many times, as
    // the handle's statement cache does; the length is passed, so the SQL needs no terminating
    // zero.
    const int code = sqlite().prepare_v3(
        handle, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    statement_.reset(statement);
    if (code != SQLITE_OK) {
        fatalError(
            QStringLiteral("database error: cannot compile \"%1\" for %2: %3")
                .arg(QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())), path_, engineError(handle)));
    }
}

void DatabaseStatement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite().finalize(statement); }

void DatabaseStatement::fail(int code, const char* what) const
{
    // The database is left as its last commit; stopping here loses nothing that was committed.
    fatalError(QStringLiteral("database error: %1 failed on %2 (%3: %4) in \"%5\"")
                   .arg(QString::fromUtf8(what), path_, QString::fromUtf8(sqlite().errstr(code)), engineError(handle_),
                       QString::fromUtf8(sqlite().sql(statement_.get()))));
}

void DatabaseStatement::check(int code, const char* what) const
{
    if (code != SQLITE_OK)
        fail(code, what);
}

DatabaseStatement& DatabaseStatement::bind(int index, qint64 value)
{
    check(sqlite().bind_int64(statement_.get(), index, value), "bind");
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, double value)
{
    check(sqlite().bind_double(statement_.get(), index, value), "bind");
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, const QString& value)
{
    // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because utf8 is destroyed
    // when this method returns.
    const QByteArray utf8 = value.toUtf8();
    check(
        sqlite().bind_text(statement_.get(), index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT),
        "bind");
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, const QByteArray& value)
{
    check(sqlite().bind_blob(
              statement_.get(), index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        "bind");
    return *this;
}

DatabaseStatement& DatabaseStatement::bindNull(int index)
{
    check(sqlite().bind_null(statement_.get(), index), "bind");
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, const std::optional<qint64>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

DatabaseStatement& DatabaseStatement::bind(int index, const std::optional<QString>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

DatabaseStatement& DatabaseStatement::bind(int index, const QList<float>& values)
{
    // The floats' own bytes in memory order, so 3 floats bind a 12-byte blob; an empty list binds
    // a zero-length blob without copying anything.
    QByteArray bytes(static_cast<qsizetype>(values.size() * sizeof(float)), Qt::Uninitialized);
    if (!values.isEmpty())
        std::memcpy(bytes.data(), values.constData(), bytes.size());
    return bind(index, bytes);
}

bool DatabaseStatement::step()
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int code = sqlite().step(statement_.get());
        if (code == SQLITE_ROW) {
            started_ = true;
            return true;
        }
        if (code == SQLITE_DONE) {
            started_ = true;
            return false;
        }
        // A reader can meet a lock that the busy timeout does not cover (another handle recovering
        // the log, or switching the journal); before the first row it can simply start over.
        if (!started_ && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            && std::chrono::steady_clock::now() - start <= Database::lockTimeout()) {
            // The reset keeps the bound parameters, so the retry runs with the same values; the
            // engine's sleep is in milliseconds, giving roughly one retry per millisecond.
            sqlite().reset(statement_.get());
            finishFatalError();
            sqlite().sleep(1);
            continue;
        }
        fail(code, "step");
    }
}

void DatabaseStatement::run()
{
    // Steps to the end and discards any rows; a failing step stops the program.
    while (step()) { }
}

void DatabaseStatement::reset()
{
    // Clearing started_ lets the next use retry a busy start again.
    started_ = false;
    sqlite().reset(statement_.get());
    sqlite().clear_bindings(statement_.get());
}

bool DatabaseStatement::isNull(int column) const
{
    return sqlite().column_type(statement_.get(), column) == SQLITE_NULL;
}

qint64 DatabaseStatement::int64(int column) const { return sqlite().column_int64(statement_.get(), column); }

double DatabaseStatement::real(int column) const { return sqlite().column_double(statement_.get(), column); }

QString DatabaseStatement::text(int column) const
{
    // The text is read before its length, as the engine advises; a NULL column reads as an empty
    // string, which only optionalText tells apart.
    const auto* data = reinterpret_cast<const char*>(sqlite().column_text(statement_.get(), column));
    return QString::fromUtf8(data, sqlite().column_bytes(statement_.get(), column));
}

std::optional<qint64> DatabaseStatement::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<QString> DatabaseStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

QList<float> DatabaseStatement::floatList(int column) const
{
    const void* data = sqlite().column_blob(statement_.get(), column);
    const auto size = static_cast<std::size_t>(sqlite().column_bytes(statement_.get(), column));
    // Only whole floats are read: a 10-byte blob gives 2 floats and drops its last 2 bytes, and a
    // NULL column gives an empty list.
    QList<float> values(static_cast<qsizetype>(size / sizeof(float)));
    if (!values.isEmpty())
        std::memcpy(values.data(), data, values.size() * sizeof(float));
    return values;
}
