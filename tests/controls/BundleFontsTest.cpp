/*
 * Tests registerBundleFonts. Each of the three families must resolve by name and draw visible
 * sharp and flat glyphs. Medium and semibold must be distinct faces. Each bundle file must already
 * carry its family name. A missing file must make registration exit with an error naming that
 * file. main doubles as the child process for the last case: given --register it only registers
 * the fonts and exits, so a QProcess can run it against a temporary bundle directory holding just
 * two of the three files.
 */
#include "controls/BundleFonts.h"
#include "HangGuard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

// The three interface fonts: registered under their names, with real sharp and flat glyphs.
class BundleFontsTest final : public QObject {
    Q_OBJECT

    // Dark pixels of `text` drawn in `font`.
    static int inkOf(const QFont& font, const QString& text)
    {
        // The 80×80 white canvas is large enough for one 40-pixel character. A pixel whose grey
        // level is below 128 counts as ink.
        QImage image(80, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 80, 80), Qt::AlignCenter, text);
        painter.end();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        }
        return ink;
    }

private slots:
    void initTestCase() { registerBundleFonts(); }

    void familiesResolveAndDrawTheSigns_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("medium text") << QStringLiteral("SFCompactText-Medium");
        QTest::newRow("semibold text") << QStringLiteral("SFCompactText-Semibold");
        QTest::newRow("signs") << QStringLiteral("Meiryo-Bold");
    }

    void familiesResolveAndDrawTheSigns()
    {
        QFETCH(QString, family);
        QVERIFY(QFontDatabase::families().contains(family));
        QFont font(family);
        font.setPixelSize(40);
        // QFontInfo confirms the family itself was matched rather than a fallback face.
        QCOMPARE(QFontInfo(font).family(), family);

        const QRawFont raw = QRawFont::fromFont(font);
        // U+266F is the sharp sign and U+266D the flat sign.
        for (QChar sign : { QChar(0x266F), QChar(0x266D) }) {
            QVERIFY2(raw.supportsCharacter(sign), qPrintable(QString(sign)));
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(sign));
            QCOMPARE(glyphs.size(), 1);
            // Glyph 0 is a font's missing-character glyph, so a real sign must map to a nonzero
            // glyph with an outline and more than 20 dark pixels.
            QVERIFY(glyphs.first() != 0);
            QVERIFY(!raw.pathForGlyph(glyphs.first()).isEmpty());
            QVERIFY(inkOf(font, QString(sign)) > 20);
        }
    }

    void weightsDiffer()
    {
        // Medium and semibold are different faces, not one face under two names.
        QFont medium(QStringLiteral("SFCompactText-Medium"));
        QFont semibold(QStringLiteral("SFCompactText-Semibold"));
        medium.setPixelSize(40);
        semibold.setPixelSize(40);
        // At the same pixel size, the semibold face draws more ink than the medium one.
        QVERIFY(inkOf(semibold, QStringLiteral("Do")) > inkOf(medium, QStringLiteral("Do")));
    }

    void bundleFilesAreNamedAtBuildTime_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::newRow("medium text") << "VelkText-Medium.ttf"
                                     << "SFCompactText-Medium";
        QTest::newRow("semibold text") << "VelkText-Semibold.ttf"
                                       << "SFCompactText-Semibold";
        QTest::newRow("signs") << "VelkSigns-Bold.ttf"
                               << "Meiryo-Bold";
    }

    void bundleFilesAreNamedAtBuildTime()
    {
        // Registering them is then only reading them: no font data is rewritten at start-up.
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFile font(QDir(qEnvironmentVariable("VELK_BUNDLE_DIR")).filePath(file));
        QVERIFY(font.open(QIODevice::ReadOnly));
        // The family name is read from the file's own bytes, not from any name given at
        // registration.
        const QRawFont raw(font.readAll(), 12);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
    }

    void missingFontFileStopsTheProgram()
    {
        QTemporaryDir bundle;
        // VelkSigns-Bold.ttf is left out on purpose, so the child finds only two of the three
        // files.
        for (const char* file : { "VelkText-Medium.ttf", "VelkText-Semibold.ttf" })
            QVERIFY(QFile::copy(QDir(qEnvironmentVariable("VELK_BUNDLE_DIR")).filePath(file), bundle.filePath(file)));
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELK_BUNDLE_DIR"), bundle.path());
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--register") });
        QVERIFY(probe.waitForFinished(hangGuardMilliseconds));
        // The child must exit on its own with a nonzero code, not crash, and name the missing file
        // on standard error.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY(probe.exitCode() != 0);
        QVERIFY(probe.readAllStandardError().contains("VelkSigns-Bold.ttf"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The child run made by missingFontFileStopsTheProgram only registers the fonts and exits 0
    // when all the files are found.
    if (app.arguments().contains(QStringLiteral("--register"))) {
        registerBundleFonts();
        return 0;
    }
    BundleFontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BundleFontsTest.moc"
