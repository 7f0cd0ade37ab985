/*
 * Checks how ThemeBackground loads theme pictures, using PNG and pixel files written to a
 * temporary folder and then the real bundle. initTestCase writes all fixtures before any test
 * runs: themes 0 to 2 in 1x and 2x variants, and theme 3 with a stored average colour. Themes 4 to
 * 8 each get a PNG plus a pixel file that is whole or damaged in one of four ways, and theme 9
 * gets no file at all. The tests call themeImage and themeAverageColor with a Bundle over that
 * folder to check which file wins, which scale is chosen, that decoding happens once and where the
 * average colour comes from. The last tests compare the bundle's own pixel files and stored
 * averages with its PNGs.
 */
#include "controls/ThemeBackground.h"
#include "platform/Bundle.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/PixelFile.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The theme picture chosen for the screen's scale, decoded once, and its average colour.
class ThemeBackgroundTest final : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Writes a solid PNG of the given size; a non-empty storedAverage goes into the image's text
    // under averageColorKey, which the bundle tests below also read from the real PNGs.
    void write(const QString& file, QSize size, const QColor& color, const QString& storedAverage = {})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        if (!storedAverage.isEmpty())
            image.setText(QLatin1String(averageColorKey), storedAverage);
        QVERIFY(image.save(QDir(folder.path()).filePath(file)));
    }

    // A pixel file of the picture as the build writes it, then changed by `damage`.
    void writePixels(const QString& file, QSize size, const QColor& color, const QColor& average,
        const std::function<void(QByteArray&)>& damage = {})
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        // The average is passed apart from the pixels, so a file can store an average that differs
        // from its fill colour.
        QVERIFY(PixelFile::write(image, average, written));
        QByteArray bytes = written.data();
        // damage edits the finished bytes before they reach disk, so the reader meets exactly the
        // broken file.
        if (damage)
            damage(bytes);
        QFile out(QDir(folder.path()).filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }

private slots:
    void initTestCase()
    {
        write(QStringLiteral("theme0.png"), { 10, 20 }, Qt::red);
        write(QStringLiteral("theme0@2x.png"), { 20, 40 }, Qt::red);
        // Theme 1 has only a 1x file and theme 2 only a 2x file, for the scale fallbacks; each 1x
        // file is 10 by 20 and each 2x file twice that.
        write(QStringLiteral("theme1.png"), { 10, 20 }, Qt::green);
        write(QStringLiteral("theme2@2x.png"), { 20, 40 }, Qt::blue);
        // The stored colour wins over the pixels: the picture is not decoded for it.
        write(QStringLiteral("theme3.png"), { 10, 20 }, Qt::white, QStringLiteral("#80336699"));
        // Pictures with their pixels beside them, whole or damaged.
        for (int theme = 4; theme <= 8; ++theme)
            write(QStringLiteral("theme%1.png").arg(theme), { 10, 20 }, Qt::red);
        // Theme 4 is whole: blue pixels with an average unlike blue, next to a red PNG, so the
        // tests can tell which file was read.
        writePixels(QStringLiteral("theme4.pixels"), { 10, 20 }, Qt::blue, QColor(0x12, 0x34, 0x56));
        // Theme 5 loses its last four bytes, theme 6 its first byte, theme 7 gains four zero bytes
        // and theme 8 keeps only 16 bytes; each has a red PNG to fall back to.
        writePixels(
            QStringLiteral("theme5.pixels"), { 10, 20 }, Qt::blue, Qt::blue, [](QByteArray& bytes) { bytes.chop(4); });
        writePixels(
            QStringLiteral("theme6.pixels"), { 10, 20 }, Qt::blue, Qt::blue, [](QByteArray& bytes) { bytes[0] = 'X'; });
        writePixels(QStringLiteral("theme7.pixels"), { 10, 20 }, Qt::blue, Qt::blue,
            [](QByteArray& bytes) { bytes.append(4, '\0'); });
        writePixels(QStringLiteral("theme8.pixels"), { 10, 20 }, Qt::blue, Qt::blue,
            [](QByteArray& bytes) { bytes.truncate(16); });
    }

    // The pixels the build stored are mapped, not decoded; a pixel file that is not whole costs the
    // time of decoding the PNG, never the picture.
    void pixelFileIsPreferredWhenWhole_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("whole: its pixels") << 4 << QColor(Qt::blue);
        QTest::newRow("cut short: the PNG") << 5 << QColor(Qt::red);
        QTest::newRow("not a pixel file: the PNG") << 6 << QColor(Qt::red);
        QTest::newRow("longer than its header says: the PNG") << 7 << QColor(Qt::red);
        QTest::newRow("half a header: the PNG") << 8 << QColor(Qt::red);
    }

    void pixelFileIsPreferredWhenWhole()
    {
        QFETCH(int, theme);
        QFETCH(QColor, expected);
        // The pixel at 5,10 is in the middle of the 10 by 20 picture, and its colour tells the
        // pixel file (blue) from the PNG (red).
        const QImage image = themeImage(Bundle(folder.path()), theme, 1);
        QCOMPARE(image.size(), QSize(10, 20));
        QCOMPARE(image.pixelColor(5, 10), expected);
    }

    void fileFollowsTheScale_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("ratio");
        QTest::newRow("scale 1: the 1x file") << 0 << 1.0 << QSize(10, 20) << 1.0;
        QTest::newRow("scale 2: the 2x file") << 0 << 2.0 << QSize(20, 40) << 2.0;
        // Scale 1.5 takes the 2x file, theme 1 at scale 2 falls back to its 1x file and theme 2 at
        // scale 1 to its 2x file; the device pixel ratio follows the file chosen, not the scale
        // asked for, and theme 9 gives a null image.
        QTest::newRow("scale 1.5: the 2x file") << 0 << 1.5 << QSize(20, 40) << 2.0;
        QTest::newRow("scale 2, only 1x drawn") << 1 << 2.0 << QSize(10, 20) << 1.0;
        QTest::newRow("scale 1, only 2x drawn") << 2 << 1.0 << QSize(20, 40) << 2.0;
        QTest::newRow("no picture") << 9 << 1.0 << QSize(0, 0) << 1.0;
    }

    void fileFollowsTheScale()
    {
        QFETCH(int, theme);
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        QFETCH(double, ratio);
        const QImage image = themeImage(Bundle(folder.path()), theme, scale);
        QCOMPARE(image.size(), pixels);
        // A null image has no ratio worth checking.
        if (!image.isNull())
            QCOMPARE(image.devicePixelRatio(), ratio);
    }

    void pictureIsDecodedOnce()
    {
        const Bundle bundle(folder.path());
        const QImage first = themeImage(bundle, 0, 1);
        const QImage other = themeImage(bundle, 1, 1);
        // cacheKey tells image data apart: two themes give different data, while asking for theme
        // 0 again returns the same data, so it was not decoded a second time.
        QVERIFY(other.cacheKey() != first.cacheKey());
        const QImage again = themeImage(bundle, 0, 1);
        QCOMPARE(again.cacheKey(), first.cacheKey());
    }

    void averageColorIsTheStoredOneElseComputed_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("expected");
        // Theme 3's pixels are white and theme 4's blue, so a computed average would differ from
        // what each stores; theme 1 stores nothing and its all-green pixels average to green.
        QTest::newRow("stored by the build") << 3 << QColor::fromString("#80336699");
        QTest::newRow("stored with the pixels") << 4 << QColor(0x12, 0x34, 0x56);
        QTest::newRow("computed from the pixels") << 1 << QColor(Qt::green);
    }

    void averageColorIsTheStoredOneElseComputed()
    {
        QFETCH(int, theme);
        QFETCH(QColor, expected);
        QCOMPARE(themeAverageColor(Bundle(folder.path()), theme, 1), std::optional(expected));
        // A theme with no picture has no average colour at all, not a default one.
        QCOMPARE(themeAverageColor(Bundle(folder.path()), 9, 1), std::nullopt);
    }

    void bundleThemesCarryTheirAverageColor_data()
    {
        QTest::addColumn<int>("theme");
        for (int theme : { 0, 4, 8 })
            QTest::newRow(qPrintable(themeImageName(theme))) << theme;
    }

    void bundleThemesCarryTheirAverageColor()
    {
        // What the build stored is what averaging the decoded picture gives on a screen of scale 1.
        QFETCH(int, theme);
        const auto path = Bundle::main().path(themeImageName(theme), QStringLiteral("png"));
        QVERIFY(path);
        // QImageReader reads the text entry without decoding the picture; a missing entry gives an
        // empty string and so an invalid colour, which the next check reports with the path.
        const QColor stored = QColor::fromString(QImageReader(*path).text(QLatin1String(averageColorKey)));
        QVERIFY2(stored.isValid(), qPrintable(*path));
        const std::optional<QColor> computed = averageColor(QImage(*path), 1);
        QVERIFY(computed);
        // rgba compares the packed 8-bit channels, whatever way each QColor was specified.
        QCOMPARE(stored.rgba(), computed->rgba());
    }

    // The pixels the build maps at start-up are exactly those of the picture, at each scale, and carry
    // the same average colour: what the screens show does not change.
    void bundlePixelsAreThoseOfThePicture_data()
    {
        QTest::addColumn<QString>("name");
        for (int theme : { 0, 4, 8, 11 }) {
            QTest::newRow(qPrintable(themeImageName(theme))) << themeImageName(theme);
            QTest::newRow(qPrintable(themeImageName(theme) + "@2x")) << themeImageName(theme) + QStringLiteral("@2x");
        }
    }

    void bundlePixelsAreThoseOfThePicture()
    {
        QFETCH(QString, name);
        const auto pixelsPath = Bundle::main().path(name, PixelFile::type);
        const auto pngPath = Bundle::main().path(name, QStringLiteral("png"));
        QVERIFY(pixelsPath && pngPath);
        // map gives the stored pixels without decoding; a null image means the file could not be
        // mapped.
        const QImage mapped = PixelFile::map(*pixelsPath);
        QVERIFY(!mapped.isNull());
        // QImage equality also requires the same format, so the decoded PNG is converted to the
        // premultiplied format that the mapped pixels are compared in.
        QImage decoded = readPng(*pngPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The file holds pixels only; the scale comes from its name, as for the PNG.
        decoded.setDevicePixelRatio(1);
        QCOMPARE(mapped, decoded);
        const QColor stored = QColor::fromString(QImageReader(*pngPath).text(QLatin1String(averageColorKey)));
        // The pixel file's average must match the one stored in the PNG, so both ways of loading
        // give the same colour.
        QCOMPARE(PixelFile::averageColor(*pixelsPath), std::optional(stored));
    }
};

QTEST_MAIN(ThemeBackgroundTest)
#include "ThemeBackgroundTest.moc"
