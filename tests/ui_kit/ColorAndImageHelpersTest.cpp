#include "platform/DispatchQueue.h"
#include "ui_kit/Button.h"
#include "ui_kit/ButtonBackground.h"
#include "ui_kit/ColorHelpers.h"
#include "ui_kit/DesignableUIView.h"
#include "ui_kit/ImageHelpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

class ColorAndImageHelpersTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(bundle_.isValid());
        qputenv("VELK_BUNDLE_DIR", bundle_.path().toUtf8());
    }

    // First, before the main thread has asked for a picture: the pictures a worker decodes ahead of
    // the first screen are those for the screens' scale (1 on the offscreen platform), not the
    // sharper ones a worker picks while it knows no scale.
    void picturesDecodedAheadFollowTheScreensScale()
    {
        for (const QString& file : { QStringLiteral("ahead.png"), QStringLiteral("ahead@2x.png") }) {
            QFile picture(bundle_.filePath(file));
            QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(redDot) == redDot.size());
        }
        prepareFirstScreenImages({ QStringLiteral("ahead") });
        DispatchQueue::waitForGlobalTasks();
        const QImage ahead = sharedImageNamed(QStringLiteral("ahead"));
        QCOMPARE(ahead.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(ahead.devicePixelRatio(), 1.0);
    }

    // Before anything in this process has read or written a picture the general way: reading
    // a bundle picture loads no image-format plugin (a start that reads pictures the general way loads
    // them all, some with libraries of their own).
    void readingAPictureLoadsNoImageFormatPlugin()
    {
        QFile file(bundle_.filePath(QStringLiteral("dot.png")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(redDot) == redDot.size());
        file.close();
        prepareImageReading();
        QCOMPARE(imageNamed(QStringLiteral("dot")).pixelColor(0, 0), QColor(Qt::red));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image-format plugin was loaded");
    }

    // The drawing made for the screen's scale (1 on the offscreen platform), else the other one.
    void pictureFollowsTheScreensScale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("ratio");
        QTest::newRow("both drawn: the 1x one") << "both" << QSize(4, 4) << 1.0;
        QTest::newRow("only 2x drawn") << "sharp" << QSize(8, 8) << 2.0;
        QTest::newRow("only 1x drawn") << "plain" << QSize(4, 4) << 1.0;
    }

    void pictureFollowsTheScreensScale()
    {
        QFETCH(QString, name);
        QFETCH(QSize, pixels);
        QFETCH(double, ratio);
        QCOMPARE(qApp->devicePixelRatio(), 1.0);
        const auto writePicture = [this](const QString& file, int side) {
            QImage picture(side, side, QImage::Format_ARGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(bundle_.filePath(file)));
        };
        writePicture(QStringLiteral("both.png"), 4);
        writePicture(QStringLiteral("both@2x.png"), 8);
        writePicture(QStringLiteral("sharp@2x.png"), 8);
        writePicture(QStringLiteral("plain.png"), 4);
        const QImage image = imageNamed(name);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), ratio);
    }

    // A shared picture is decoded once and kept: the file changing afterwards does not change it,
    // and threads asking at once all get the one copy that was kept.
    void sharedPictureIsDecodedOnceAndKept()
    {
        const auto writePicture = [this](const QString& name, const QColor& color) {
            QImage picture(4, 4, QImage::Format_ARGB32);
            picture.fill(color);
            QVERIFY(picture.save(bundle_.filePath(name + QStringLiteral(".png"))));
        };
        writePicture(QStringLiteral("key"), Qt::red);
        writePicture(QStringLiteral("flash"), Qt::green);

        prepareSharedImages({ QStringLiteral("key") });
        writePicture(QStringLiteral("key"), Qt::blue);
        QCOMPARE(sharedImageNamed(QStringLiteral("key")).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(imageNamed(QStringLiteral("key")).pixelColor(0, 0), QColor(Qt::blue));

        std::vector<qint64> keys(8);
        std::vector<std::thread> threads;
        for (qint64& key : keys)
            threads.emplace_back([&key] { key = sharedImageNamed(QStringLiteral("flash")).cacheKey(); });
        for (std::thread& thread : threads)
            thread.join();
        for (qint64 key : keys)
            QCOMPARE(key, sharedImageNamed(QStringLiteral("flash")).cacheKey());
        QVERIFY(sharedImageNamed(QStringLiteral("missing")).isNull());
    }

    void lighter_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<double>("alpha");
        QTest::newRow("-40 goes below 0 unclamped")
            << QColor::fromRgbF(0.2f, 0.5f, 1.0f, 0.8f) << -40.0 << -0.2 << 0.1 << 0.6 << 0.8;
        QTest::newRow("+40 caps at 1") << QColor::fromRgbF(0.8f, 0.1f, 0.5f, 1.0f) << 40.0 << 1.0 << 0.5 << 0.9 << 1.0;
    }
    void lighter()
    {
        QFETCH(QColor, color);
        QFETCH(double, amount);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(double, alpha);
        const auto result = ::lighter(color, amount);
        QVERIFY(result.has_value());
        QVERIFY(std::abs(result->redF() - red) < 1e-3);
        QVERIFY(std::abs(result->greenF() - green) < 1e-3);
        QVERIFY(std::abs(result->blueF() - blue) < 1e-3);
        QVERIFY(std::abs(result->alphaF() - alpha) < 1e-3);
    }

    void lighterOfAnInvalidColourIsNothing() { QVERIFY(!::lighter(QColor(), -40).has_value()); }

    void averageColorOfAKnownImage()
    {
        // Left half red, right half blue, opaque: the mean is half red and half blue.
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, 50, 40, Qt::red);
        const auto average = averageColor(image, 1);
        QVERIFY(average.has_value());
        QCOMPARE(qRound(average->redF() * 255), 128);
        QCOMPARE(qRound(average->greenF() * 255), 0);
        QCOMPARE(qRound(average->blueF() * 255), 128);
        QCOMPARE(average->alphaF(), 1.0f);
    }

    void averageColorOfNothingIsNothing() { QVERIFY(!averageColor(QImage(), 1).has_value()); }

    void resizedSqueezesWithoutKeepingTheAspectRatio()
    {
        // 100 x 50: a red square on the left, a green one on the right.
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QPainter(&image).fillRect(0, 0, 50, 50, Qt::red);
        const double scale = 2;
        const QImage result = resized(image, QSizeF(50, 50), scale);
        QCOMPARE(result.size(), QSize(100, 100));
        QCOMPARE(result.devicePixelRatio(), scale);
        QCOMPARE(QColor(result.pixel(int(10 * scale), int(25 * scale))), QColor(Qt::red));
        QCOMPARE(QColor(result.pixel(int(40 * scale), int(25 * scale))), QColor(Qt::green));
    }

    void solidButtonBackgroundRoundsTheCorners()
    {
        Button button;
        button.resize(120, 44);
        View::layer(&button).setCornerRadius(22);
        setBackgroundColor(&button, QColor(20, 120, 200));
        const QImage background = button.backgroundImage(ControlState::normal);
        QCOMPARE(background.size(), QSize(120, 44));
        QCOMPARE(background.pixelColor(60, 22), QColor(20, 120, 200));
        QCOMPARE(View::layer(&button).cornerRadius(), 6.0);
        QVERIFY(View::layer(&button).masksToBounds());
    }

    void designableViewClipsOnlyWithAPositiveRadius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("clips");
        QTest::newRow("positive radius clips") << 8.0 << true;
        QTest::newRow("radius 0 stops clipping") << 0.0 << false;
        QTest::newRow("negative radius does not clip") << -1.0 << false;
    }
    void designableViewClipsOnlyWithAPositiveRadius()
    {
        QFETCH(double, radius);
        QFETCH(bool, clips);
        DesignableUIView view;
        View::layer(&view).setMasksToBounds(!clips);
        view.setCornerRadius(radius);
        QCOMPARE(view.cornerRadius(), radius);
        QCOMPARE(View::layer(&view).masksToBounds(), clips);
        view.setBorderWidth(2);
        view.setBorderColor(QColor(Qt::white));
        QCOMPARE(view.borderWidth(), 2.0);
        QCOMPARE(view.borderColor(), std::optional<QColor>(QColor(Qt::white)));
        view.setBorderColor(std::nullopt);
        QVERIFY(!view.borderColor());
    }

private:
    // A 1 x 1 red PNG, written as bytes so that no image writer is involved.
    const QByteArray redDot = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");
    QTemporaryDir bundle_;
};

QTEST_MAIN(ColorAndImageHelpersTest)
#include "ColorAndImageHelpersTest.moc"
