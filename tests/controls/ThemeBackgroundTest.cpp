#include "controls/ThemeBackground.h"
#include "platform/Bundle.h"
#include "ui_kit/ImageHelpers.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// The theme picture chosen for the screen's scale, decoded once, and its average colour.
class ThemeBackgroundTest final : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    void write(const QString& file, QSize size, const QColor& color, const QString& storedAverage = {})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        if (!storedAverage.isEmpty())
            image.setText(QLatin1String(averageColorKey), storedAverage);
        QVERIFY(image.save(QDir(folder.path()).filePath(file)));
    }

private slots:
    void initTestCase()
    {
        write(QStringLiteral("theme0.png"), { 10, 20 }, Qt::red);
        write(QStringLiteral("theme0@2x.png"), { 20, 40 }, Qt::red);
        write(QStringLiteral("theme1.png"), { 10, 20 }, Qt::green);
        write(QStringLiteral("theme2@2x.png"), { 20, 40 }, Qt::blue);
        // The stored colour wins over the pixels: the picture is not decoded for it.
        write(QStringLiteral("theme3.png"), { 10, 20 }, Qt::white, QStringLiteral("#80336699"));
    }

    void fileFollowsTheScale_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("ratio");
        QTest::newRow("scale 1: the 1x file") << 0 << 1.0 << QSize(10, 20) << 1.0;
        QTest::newRow("scale 2: the 2x file") << 0 << 2.0 << QSize(20, 40) << 2.0;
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
        if (!image.isNull())
            QCOMPARE(image.devicePixelRatio(), ratio);
    }

    void pictureIsDecodedOnce()
    {
        const Bundle bundle(folder.path());
        const QImage first = themeImage(bundle, 0, 1);
        const QImage other = themeImage(bundle, 1, 1);
        QVERIFY(other.cacheKey() != first.cacheKey());
        const QImage again = themeImage(bundle, 0, 1);
        QCOMPARE(again.cacheKey(), first.cacheKey());
    }

    void averageColorIsTheStoredOneElseComputed_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("stored by the build") << 3 << QColor::fromString("#80336699");
        QTest::newRow("computed from the pixels") << 1 << QColor(Qt::green);
    }

    void averageColorIsTheStoredOneElseComputed()
    {
        QFETCH(int, theme);
        QFETCH(QColor, expected);
        QCOMPARE(themeAverageColor(Bundle(folder.path()), theme, 1), std::optional(expected));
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
        const QColor stored = QColor::fromString(QImageReader(*path).text(QLatin1String(averageColorKey)));
        QVERIFY2(stored.isValid(), qPrintable(*path));
        const std::optional<QColor> computed = averageColor(QImage(*path));
        QVERIFY(computed);
        QCOMPARE(stored.rgba(), computed->rgba());
    }
};

QTEST_MAIN(ThemeBackgroundTest)
#include "ThemeBackgroundTest.moc"
