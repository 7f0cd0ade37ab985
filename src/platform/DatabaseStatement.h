#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One compiled SQL statement of a database handle. Values only ever enter SQL as bound
// parameters (1-based indexes); columns are read by 0-based index. Any error of the database
// engine here (a full disk, a failing device, a fault of the program) stops the program with a
// message; the file stays as its last commit.
class DatabaseStatement final {
public:
    // `path` names the file in messages.
    DatabaseStatement(sqlite3* handle, std::string_view sql, QString path);

    DatabaseStatement& bind(int index, qint64 value);
    DatabaseStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    DatabaseStatement& bind(int index, double value);
    DatabaseStatement& bind(int index, const QString& value);
    DatabaseStatement& bind(int index, const QByteArray& value);
    DatabaseStatement& bindNull(int index);
    DatabaseStatement& bind(int index, const std::optional<qint64>& value);
    DatabaseStatement& bind(int index, const std::optional<QString>& value);
    // A list of floats as one value; it reads back bit for bit.
    DatabaseStatement& bind(int index, const QList<float>& values);

    // Runs the statement up to its next row: true while a row is there to read.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again and clears its parameters.
    void reset();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 int64(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] std::optional<qint64> optionalInt64(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;
    [[nodiscard]] QList<float> floatList(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    [[noreturn]] void fail(int code, const char* what) const;
    void check(int code, const char* what) const;

    sqlite3* handle_;
    QString path_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    bool started_ = false;
};
