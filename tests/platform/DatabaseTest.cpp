/*
 * Checks Database: opening a file against a schema, sharing handles within a thread, write
 * transactions, values read back bit for bit, the journal settings and the default location.
 * Before each test, init names a new file in one temporary folder, so every test starts with an
 * empty database. engineLoaded scans the libraries loaded into the process for libsqlite3.
 * engineLoadsWithTheFirstDatabase is therefore declared first, because QtTest runs slots in
 * declaration order and any earlier open would already have loaded the engine. The thread tests
 * rely on open() returning the handle already in use on the same thread and a separate handle on
 * another thread.
 */
#include "platform/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <link.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Schema version 3 with one table. opensInWalWithDurableCommits checks that this version lands in
// user_version.
const DatabaseSchema testSchema {
    3,
    {
        "CREATE TABLE IF NOT EXISTS Item (id INTEGER PRIMARY KEY, count INTEGER, name TEXT, values_ BLOB)",
    },
    {},
};

// Whether the database engine's library is loaded into this process.
bool engineLoaded()
{
    // dl_iterate_phdr stops at the first callback that returns nonzero and passes that value back,
    // so the result is nonzero only when a loaded object's name contains "libsqlite3". The
    // callback tests the name for null before searching it.
    return dl_iterate_phdr([](dl_phdr_info* info, std::size_t,
                               void*) { return info->dlpi_name && std::strstr(info->dlpi_name, "libsqlite3") ? 1 : 0; },
               nullptr)
        != 0;
}

}

class DatabaseTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. The counter gives test-1.sqlite, test-2.sqlite and so on, so no test
    // sees rows left by another.
    void init() { path_ = dir_.filePath(QStringLiteral("test-%1.sqlite").arg(++generation_)); }

    // First: it looks at the process before any other test has opened a database.
    void engineLoadsWithTheFirstDatabase();
    void sameThreadGetsTheHandleInUseWithItsWrite();
    void anotherThreadGetsAHandleOfItsOwn();
    void writesAreExclusiveAcrossThreads();
    void writeInsideAnOpenWriteJoinsIt();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void opensInWalWithDurableCommits();
    void defaultDatabaseLivesInTheDataFolder();

private:
    // Every call in one test reaches the same file with the same schema.
    [[nodiscard]] std::shared_ptr<Database> open() const { return Database::open(path_, testSchema); }
    QTemporaryDir dir_;
    QString path_;
    int generation_ = 0;
};

void DatabaseTest::engineLoadsWithTheFirstDatabase()
{
    // A program that opens its data after its first frame does not load the engine before it.
    QVERIFY(!engineLoaded());
    {
        const std::shared_ptr<Database> handle = open();
        QVERIFY(engineLoaded());
        // Runs outside any beginWrite and leaves the scope uncommitted.
        handle->execute("INSERT INTO Item (count) VALUES (7)");
    }
    // The first handle is gone, yet 7 is still there, so an execute outside a write transaction
    // stays in the file.
    auto count = open()->query("SELECT count FROM Item");
    QVERIFY(count->step());
    QCOMPARE(count->int64(0), 7);
}

void DatabaseTest::sameThreadGetsTheHandleInUseWithItsWrite()
{
    {
        const std::shared_ptr<Database> outer = open();
        outer->beginWrite();
        outer->execute("INSERT INTO Item (count) VALUES (1)");
        const std::shared_ptr<Database> inner = open();
        // While outer is alive on this thread, opening the same path again hands back the same
        // object.
        QCOMPARE(inner.get(), outer.get());
        QVERIFY(inner->isInWriteTransaction());
        // The count is 1 because inner is the same connection and sees its own uncommitted insert.
        auto count = inner->query("SELECT COUNT(*) FROM Item");
        QVERIFY(count->step());
        QCOMPARE(count->int64(0), 1);
    }
    // The last user let go of the handle without committing: its write is gone.
    const std::shared_ptr<Database> fresh = open();
    // The new handle starts outside any transaction even though the previous one was left
    // mid-write.
    QVERIFY(!fresh->isInWriteTransaction());
    auto count = fresh->query("SELECT COUNT(*) FROM Item");
    QVERIFY(count->step());
    QCOMPARE(count->int64(0), 0);
}

void DatabaseTest::anotherThreadGetsAHandleOfItsOwn()
{
    const std::shared_ptr<Database> mine = open();
    mine->beginWrite();
    const Database* theirs = nullptr;
    // Starts as true, so the check below passes only if the thread really found its handle outside
    // a transaction.
    bool theirsWriting = true;
    std::thread([&] {
        const std::shared_ptr<Database> handle = open();
        theirs = handle.get();
        theirsWriting = handle->isInWriteTransaction();
    }).join();
    // Ends the write before the checks, because a failing QVERIFY returns at once and would skip
    // this.
    mine->cancelWrite();
    QVERIFY(theirs != mine.get());
    QVERIFY(!theirsWriting);
}

void DatabaseTest::writesAreExclusiveAcrossThreads()
{
    // The row with id 1 starts at 0. The nested open() runs on this thread, so it gets the handle
    // whose write is open.
    open()->write([this] { open()->execute("INSERT INTO Item (id, count) VALUES (1, 0)"); });
    constexpr int threadCount = 4;
    constexpr int incrementsPerThread = 50;
    // Read, then write what was read plus one: a lost update shows as a smaller total.
    const auto increment = [this] {
        for (int i = 0; i < incrementsPerThread; ++i) {
            const std::shared_ptr<Database> handle = open();
            // Each read and update sits inside one write. If two threads interleaved between the
            // read and the update, one increment would be lost and the total would fall short of 4
            // × 50 = 200.
            handle->write([&] {
                qint64 count = 0;
                {
                    auto read = handle->query("SELECT count FROM Item WHERE id = 1");
                    QVERIFY(read->step());
                    count = read->int64(0);
                }
                // Placeholders are numbered from 1.
                auto write = handle->query("UPDATE Item SET count = ? WHERE id = 1");
                write->bind(1, count + 1);
                write->run();
            });
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(increment);
    for (std::thread& thread : threads)
        thread.join();

    auto total = open()->query("SELECT count FROM Item WHERE id = 1");
    QVERIFY(total->step());
    QCOMPARE(total->int64(0), threadCount * incrementsPerThread);
}

void DatabaseTest::writeInsideAnOpenWriteJoinsIt()
{
    const std::shared_ptr<Database> handle = open();
    handle->beginWrite();
    // A write on a handle already in a transaction joins it instead of committing. The handle is
    // still writing afterwards, and cancelWrite drops the insert, so the count is 0.
    handle->write([&] { handle->execute("INSERT INTO Item (count) VALUES (7)"); });
    QVERIFY(handle->isInWriteTransaction());
    handle->cancelWrite();
    auto count = handle->query("SELECT COUNT(*) FROM Item");
    QVERIFY(count->step());
    QCOMPARE(count->int64(0), 0);
}

void DatabaseTest::valuesReadBackAsWritten_data()
{
    QTest::addColumn<std::optional<qint64>>("count");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QList<float>>("values");
    QTest::newRow("absent integer and text, empty list")
        << std::optional<qint64>() << std::optional<QString>() << QList<float> {};
    // A present 0, a present null QString and a single 0.0 must come back as present values, not
    // as SQL NULL or an empty list.
    QTest::newRow("zero is not absent") << std::optional<qint64>(0) << std::optional<QString>(QString())
                                        << QList<float> { 0.0f };
    // The smallest qint64, non-ASCII text, and floats such as 0.1 and 1/3 that have no exact
    // binary form.
    QTest::newRow("64-bit extremes, floats bit for bit")
        << std::optional<qint64>(std::numeric_limits<qint64>::min()) << std::optional<QString>(QStringLiteral("C♯ m3"))
        << QList<float> { 0.1f, 0.6f, 1.0f / 3.0f };
    // The text is bound as a parameter, so it must be stored as written and leave the table in
    // place.
    QTest::newRow("text that looks like SQL stays text")
        << std::optional<qint64>(-1) << std::optional<QString>(QStringLiteral("x'); DROP TABLE Item; --"))
        << QList<float> { -0.0f, 0.375f };
}

void DatabaseTest::valuesReadBackAsWritten()
{
    QFETCH(std::optional<qint64>, count);
    QFETCH(std::optional<QString>, name);
    QFETCH(QList<float>, values);

    const std::shared_ptr<Database> handle = open();
    handle->write([&] {
        auto insert = handle->query("INSERT INTO Item (count, name, values_) VALUES (?, ?, ?)");
        insert->bind(1, count);
        insert->bind(2, name);
        insert->bind(3, values);
        insert->run();
    });
    auto row = handle->query("SELECT count, name, values_ FROM Item WHERE id = ?");
    // Looks up exactly the row just inserted.
    row->bind(1, handle->lastInsertRowId());
    QVERIFY(row->step());
    QCOMPARE(row->optionalInt64(0), count);
    QCOMPARE(row->optionalText(1), name);
    const QList<float> read = row->floatList(2);
    QCOMPARE(read.size(), values.size());
    // memcmp compares the bits, so a lost sign on -0.0 or any rounding of the stored floats fails
    // where == would not.
    QVERIFY(std::equal(
        read.begin(), read.end(), values.begin(), [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
}

void DatabaseTest::opensInWalWithDurableCommits()
{
    const std::shared_ptr<Database> handle = open();
    auto journal = handle->query("PRAGMA journal_mode");
    QVERIFY(journal->step());
    QCOMPARE(journal->text(0), QStringLiteral("wal"));
    auto synchronous = handle->query("PRAGMA synchronous");
    QVERIFY(synchronous->step());
    QCOMPARE(synchronous->int64(0), 2); // FULL
    auto version = handle->query("PRAGMA user_version");
    QVERIFY(version->step());
    // The schema's version, 3, is written into user_version when the file is opened.
    QCOMPARE(version->int64(0), testSchema.version);
}

void DatabaseTest::defaultDatabaseLivesInTheDataFolder()
{
    // Sets the process environment. The "elsewhere" folder is not made by the test, so the exists
    // check below shows openDefault created both the folder and the file.
    qputenv("VELK_DATA_DIR", dir_.filePath(QStringLiteral("elsewhere")).toUtf8());
    QCOMPARE(Database::defaultPath(), dir_.filePath(QStringLiteral("elsewhere/default.sqlite")));
    const std::shared_ptr<Database> handle = Database::openDefault(testSchema);
    QCOMPARE(handle->path(), Database::defaultPath());
    QVERIFY(QFileInfo::exists(Database::defaultPath()));
}

QTEST_GUILESS_MAIN(DatabaseTest)
#include "DatabaseTest.moc"
