/*
 * Checks fontRenamed, which rewrites a font's family name. An installed system font, once renamed,
 * must load under the new family and map the test string to the same glyphs. Data that is no font
 * must give nullopt.
 */
#include "FontRename.h"

#include <QFile>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>

// The build-time renaming of the bundle fonts.
class FontRenameTest final : public QObject {
    Q_OBJECT

private slots:
    void renamedFontCallsItselfByTheNewFamilyAndKeepsItsGlyphs()
    {
        QFile source(QStringLiteral(VELK_SYSTEM_FONTS "/freefont/FreeSansBold.ttf"));
        // The font's folder is fixed at build time, so the test is skipped rather than failed
        // where the font package is absent.
        if (!source.open(QIODevice::ReadOnly))
            QSKIP("FreeSans Bold is not installed (fonts-freefont-ttf)");
        const QByteArray original = source.readAll();
        const std::optional<QByteArray> renamed = fontRenamed(original, QStringLiteral("Meiryo-Bold"));
        QVERIFY(renamed);

        const QRawFont before(original, 20);
        const QRawFont after(*renamed, 20);
        QVERIFY(after.isValid());
        QCOMPARE(after.familyName(), QStringLiteral("Meiryo-Bold"));
        QVERIFY(before.familyName() != after.familyName());
        const QString signs = QStringLiteral("\u266F\u266D Do");
        // Equal glyph indexes show that renaming left the character mapping untouched.
        QCOMPARE(after.glyphIndexesForString(signs), before.glyphIndexesForString(signs));
    }

    void renamingRejectsWhatIsNoFont_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a font at all, just words");
        // Twenty-six bytes in all: the six leading bytes, then twenty zeros.
        QByteArray truncated("\x00\x01\x00\x00\x00\x10", 6);
        truncated.append(QByteArray(20, '\0'));
        QTest::newRow("truncated directory") << truncated;
    }

    void renamingRejectsWhatIsNoFont()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(fontRenamed(data, QStringLiteral("Meiryo-Bold")), std::nullopt);
    }
};

QTEST_MAIN(FontRenameTest)
#include "FontRenameTest.moc"
