/*
 * Checks a settings store kept as one JSON file at a given path, where each entry is a pair of
 * kind and value, as the damaged-file data shows. Most tests write through one store and read
 * through a fresh one opened on a copy of the file, so each value must survive encoding with its
 * kind intact. Other tests damage the file, keep it from being read or saved, or write through two
 * stores at once. They then check what stays on disk, and that each such trouble prints exactly
 * one stderr line, which CapturedErrors collects.
 */
#include "platform/UserDefaults.h"

#include "FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

#include <unistd.h>

namespace {

// Maps a value's type to the kind names the tests expect. Int and LongLong both count as
// "integer", so a test passes whichever integer width the store hands back. Any other type falls
// through to its type name, so a failed comparison shows what actually came back.
QString kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return "integer";
    case QMetaType::Bool:
        return "bool";
    case QMetaType::Double:
        return "double";
    case QMetaType::QString:
        return "string";
    case QMetaType::QVariantList:
        return "list";
    default:
        return value.typeName();
    }
}

// Catches what the process writes on stderr while it lives.
class CapturedErrors final {
public:
    CapturedErrors()
    {
        // Flushing before the swap sends output buffered before the capture to the real stderr,
        // not into the file.
        std::fflush(stderr);
        // Keeps a duplicate of the original descriptor so restore() can put it back on
        // STDERR_FILENO later.
        saved_ = ::dup(STDERR_FILENO);
        QVERIFY(file_.open());
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedErrors() { restore(); }

    QStringList lines()
    {
        // Restoring first flushes what was captured and sends later output to the real stderr
        // again. Only then is the file read from its start.
        restore();
        file_.seek(0);
        // SkipEmptyParts keeps the trailing newline from counting as a line, so one message gives
        // a count of 1.
        return QString::fromUtf8(file_.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        // Setting saved_ to -1 makes restore() run only once, so lines() followed by the
        // destructor does not reuse a closed descriptor.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as an empty array. The permission tests rely on this until they
    // restore read access.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject fileObject(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// The same content under a new name, so the store must decode the file rather than reuse what
// this process wrote.
QString copied(const QString& path)
{
    // For example, "settings.json" is copied to "settings.json.copy" in the same directory.
    const QString copy = path + ".copy";
    QFile::copy(path, copy);
    return copy;
}

}

class UserDefaultsTest final : public QObject {
    Q_OBJECT

    bool permissionsApply_ = makeFilePermissionsApply();

private slots:
    void valuesKeepTheirKindAcrossReopening_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        // Zero and a negative number must come back as integers, not as booleans or doubles.
        QTest::newRow("zero integer") << QVariant(0) << "integer";
        QTest::newRow("negative integer") << QVariant(-7) << "integer";
        // 2^53 is beyond 32-bit int, so this row holds a qlonglong that must not be narrowed or
        // turned into a double.
        QTest::newRow("large integer") << QVariant(qlonglong(1) << 53) << "integer";
        QTest::newRow("false") << QVariant(false) << "bool";
        // A whole-valued double must stay a double and not be read back as the integer 15.
        QTest::newRow("whole double") << QVariant(15.0) << "double";
        // About 1.5e9 with a fraction of 0.25: the fraction survives only if the full double
        // precision is kept.
        QTest::newRow("fractional double") << QVariant(1.5e9 + 0.25) << "double";
        // Text that looks like a number must stay a string.
        QTest::newRow("digits as text") << QVariant(QString("2")) << "string";
        QTest::newRow("text with signs") << QVariant(QString("Re♭")) << "string";
        QTest::newRow("empty list") << QVariant(QVariantList {}) << "list";
    }

    void valuesKeepTheirKindAcrossReopening()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        // The temporary store is destroyed at the end of this statement, so the value must already
        // be in the file.
        UserDefaults(path).set("key", value);

        UserDefaults reopened(copied(path));
        QVERIFY(reopened.contains("key"));
        const QVariant read = reopened.object("key");
        QCOMPARE(kindOf(read), kind);
        QCOMPARE(read, value);
    }

    void listsKeepElementKindsAndOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        // The list 3, 1, 2 is deliberately unsorted, so the order check cannot pass by accident.
        UserDefaults(path).set("list", QVariantList { 3, 1, 2 });
        const QVariantList read = UserDefaults(copied(path)).array("list");
        QCOMPARE(read, (QVariantList { 3, 1, 2 }));
        QCOMPARE(kindOf(read.first()), QString("integer"));
    }

    void absentDiffersFromStoredZero()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("settings.json"));
        QVERIFY(!defaults.contains("n"));
        // An absent key reads as an invalid QVariant, unlike a stored 0, which is valid.
        QVERIFY(!defaults.object("n").isValid());
        defaults.set("n", 0);
        QVERIFY(defaults.contains("n"));
        defaults.remove("n");
        QVERIFY(!defaults.contains("n"));
    }

    void plainReadersGiveZeroValuesForOtherKinds()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("settings.json"));
        defaults.set("text", QString("hello"));
        // Typed readers do not convert between kinds: "hello" gives 0, 0.0 and an empty list, and
        // the integer 4 gives a null string, not "4".
        QCOMPARE(defaults.integer("text"), 0);
        QCOMPARE(defaults.doubleValue("text"), 0.0);
        QVERIFY(defaults.array("text").isEmpty());
        defaults.set("number", 4);
        QVERIFY(defaults.string("number").isNull());
    }

    void writesAndRemovalsNotifyObserversOfThatKey()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("settings.json"));
        QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
        defaults.set("themeIndex", 2);
        defaults.remove("themeIndex");
        // Both set and remove emit valueChanged, with the key as its first argument.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QString("themeIndex"));
    }

    void unreadableFileReadsAsEmptyStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        UserDefaults defaults(path);
        QVERIFY(!defaults.contains("anything"));
        defaults.set("after", true);
        // A fresh store on the same path reads the new value, so the set replaced the malformed
        // content with a valid file.
        QVERIFY(UserDefaults(path).boolean("after"));
    }

    void damagedFileIsKeptAsideAndSaidOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray whole = R"({"name": ["string", "Ada"], "themeIndex": ["int", "3"]})";
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
        // The explicit length of 11 keeps the embedded NUL bytes in the array instead of ending it
        // at the first byte.
        QTest::newRow("not JSON") << QByteArray("\x00\x9f binary \xff", 11);
        // Valid JSON whose top level is an array, not an object, counts as damaged too.
        QTest::newRow("JSON of another kind") << QByteArray(R"(["name", "Ada"])");
    }

    void damagedFileIsKeptAsideAndSaidOnce()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, content);
        CapturedErrors errors;
        {
            // The inner scope destroys the store before stderr is read, so anything printed at
            // destruction is counted as well.
            UserDefaults defaults(path);
            QVERIFY(!defaults.contains("name"));
            defaults.set("themeIndex", 1);
            defaults.set("keyboardOn", true);
        }
        const QStringList lines = errors.lines();
        // Two writes after opening the damaged file still give only one line.
        QCOMPARE(lines.size(), 1);
        const QStringList aside = QDir(dir.path()).entryList({ "settings.json.damaged-*" }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The file set aside holds the damaged bytes exactly as they were, and the message names
        // it.
        QCOMPARE(readFile(dir.filePath(aside.first())), content);
        QVERIFY2(lines.first().contains(aside.first()), qPrintable(lines.first()));
        UserDefaults reopened(path);
        QCOMPARE(reopened.integer("themeIndex"), 1);
        QVERIFY(reopened.boolean("keyboardOn"));
    }

    void entriesThatDoNotDecodeAreWrittenBackAsTheyWere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        const QJsonObject original {
            { "themeIndex", QJsonArray { "int", "2" } },
            { "fromANewerVersion", QJsonArray { "date", "2024-05-01T07:00:00Z" } },
            { "notAPair", 5 },
            { "goals",
                QJsonArray { "list", QJsonArray { QJsonArray { "string", "pitch" }, QJsonArray { "blob", "x" } } } },
        };
        writeFile(path, QJsonDocument(original).toJson());
        {
            UserDefaults defaults(path);
            // An unknown kind and an entry that is not a pair are hidden from readers, but they
            // are not dropped from the file.
            QVERIFY(!defaults.contains("fromANewerVersion"));
            QVERIFY(!defaults.contains("notAPair"));
            // In a list, only the elements that decode are read; the "blob" element is left out of
            // the result yet kept on disk.
            QCOMPARE(defaults.array("goals"), QVariantList { QStringLiteral("pitch") });
            defaults.set("name", QStringLiteral("Ada"));
            defaults.remove("themeIndex");
        }
        QJsonObject expected = original;
        expected.remove("themeIndex");
        expected.insert("name", QJsonArray { "string", "Ada" });
        // Comparing parsed objects ignores formatting and key order. Only the removed and the
        // added entries may differ from the original.
        QCOMPARE(fileObject(path), expected);
    }

    void aWriteKeepsWhatAnotherWriterStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        UserDefaults first(path);
        UserDefaults second(path);
        first.set("a", 1);
        // The second store writes between two writes of the first. So the first store's later
        // write must keep "b" from the file rather than save only what it saw when it opened.
        second.set("b", 2);
        first.set("c", 3);
        const UserDefaults reopened(path);
        QCOMPARE(reopened.integer("a"), 1);
        QCOMPARE(reopened.integer("b"), 2);
        QCOMPARE(reopened.integer("c"), 3);
    }

    void unreadableFileIsNeverWrittenOver()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        UserDefaults(path).set("name", QStringLiteral("Ada"));
        const QByteArray before = readFile(path);
        // Empty permissions leave the owner unable to read or write the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        CapturedErrors errors;
        {
            UserDefaults defaults(path);
            QVERIFY(!defaults.contains("name"));
            defaults.set("themeIndex", 4);
            // A value that could not be loaded or saved is still readable from memory.
            QCOMPARE(defaults.integer("themeIndex"), 4);
        }
        QCOMPARE(errors.lines().size(), 1);
        // Read access is given back only so that the bytes can be compared. They must match what
        // was there before.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(path), before);
    }

    void changesThatCannotBeSavedAreKeptAndSavedLater()
    {
        if (!permissionsApply_)
            QSKIP("file permissions do not apply to this process");
        QTemporaryDir dir;
        const QString folder = dir.filePath("config");
        const QString path = folder + "/settings.json";
        UserDefaults defaults(path);
        defaults.set("name", QStringLiteral("Ada"));
        const QByteArray before = readFile(path);
        // Read and execute, but no write, on the directory: the store cannot save, while the
        // existing file stays readable.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        CapturedErrors errors;
        defaults.set("themeIndex", 4);
        defaults.set("keyboardOn", true);
        // Two failing writes give one line. The call also restores stderr for the rest of the
        // test.
        QCOMPARE(errors.lines().size(), 1);
        QCOMPARE(defaults.integer("themeIndex"), 4);
        QCOMPARE(readFile(path), before);

        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Once the directory is writable again, one later set also saves the earlier changes that
        // could not be written.
        defaults.set("sound", 2);
        const UserDefaults reopened(path);
        QCOMPARE(reopened.string("name"), QStringLiteral("Ada"));
        QCOMPARE(reopened.integer("themeIndex"), 4);
        QVERIFY(reopened.boolean("keyboardOn"));
        QCOMPARE(reopened.integer("sound"), 2);
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
