#include "platform/UserDefaults.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

// The same content under a new name, so the store must decode the file rather than reuse what
// this process wrote.
QString copied(const QString& path)
{
    const QString copy = path + ".copy";
    QFile::copy(path, copy);
    return copy;
}

}

class UserDefaultsTest final : public QObject {
    Q_OBJECT

private slots:
    void valuesKeepTheirKindAcrossReopening_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::newRow("zero integer") << QVariant(0) << "integer";
        QTest::newRow("negative integer") << QVariant(-7) << "integer";
        QTest::newRow("large integer") << QVariant(qlonglong(1) << 53) << "integer";
        QTest::newRow("false") << QVariant(false) << "bool";
        QTest::newRow("whole double") << QVariant(15.0) << "double";
        QTest::newRow("fractional double") << QVariant(1.5e9 + 0.25) << "double";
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
        QVERIFY(UserDefaults(path).boolean("after"));
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
