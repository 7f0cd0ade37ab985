/*
 * Checks that drawStretchableImage keeps the fixed caps of a sliced control background while it
 * stretches the middle, and that it scales a plain picture as a whole. Both tests draw through
 * drawn() and compare single pixels of the result with the source.
 */
#include "ui_kit/StretchableImage.h"
#include "ui_kit/ImageHelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

// Control backgrounds keep their rounded corners at any size; pictures are simply stretched.
class StretchableImageTest final : public QObject {
    Q_OBJECT

    static QImage drawn(const QImage& image, QSize size)
    {
        // A transparent premultiplied canvas means any pixel the image does not cover reads alpha
        // 0.
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawStretchableImage(painter, QRectF(QPointF(0, 0), size), image);
        // The painter is ended before the canvas is returned, so all drawing has finished by the
        // time pixels are read.
        painter.end();
        return canvas;
    }

private slots:
    void slicedBackgroundKeepsItsCorners()
    {
        QImage pill = imageNamed(QStringLiteral("button_intervals_bg"));
        // The cap checks below only mean something if the asset carries slicing text, so the test
        // stops here if that text is missing.
        QVERIFY(!pill.text(QStringLiteral("Slicing")).isEmpty());
        pill = pill.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A ratio of 1 maps image pixels one to one onto canvas pixels, so the same coordinates
        // can be compared in both.
        pill.setDevicePixelRatio(1);
        const QSize source = pill.size();
        const QImage wide = drawn(pill, QSize(source.width() * 2, source.height()));
        // The left cap is copied as it is, the right one moved to the new right edge.
        for (const QPoint corner : { QPoint(3, 3), QPoint(12, 1), QPoint(1, source.height() / 2) }) {
            // Two units of alpha allow for rounding when premultiplied pixels are drawn again.
            QVERIFY(qAbs(qAlpha(wide.pixel(corner)) - qAlpha(pill.pixel(corner))) <= 2);
            // For example, with a 40-pixel-wide source the corner (3, 3) mirrors to (36, 3), and
            // in the 80-pixel-wide result it moves to (76, 3).
            const QPoint mirrored(source.width() - 1 - corner.x(), corner.y());
            const QPoint moved(wide.width() - 1 - corner.x(), corner.y());
            QVERIFY(qAbs(qAlpha(wide.pixel(moved)) - qAlpha(pill.pixel(mirrored))) <= 2);
        }
        // The stretched middle stays fully opaque.
        QCOMPARE(qAlpha(wide.pixel(wide.width() / 2, source.height() / 2)), 255);
    }

    void pictureIsStretchedWhole()
    {
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        for (int y = 0; y < 10; ++y)
            picture.setPixel(9, y, qRgb(0, 0, 255));
        const QImage wide = drawn(picture, QSize(100, 10));
        QCOMPARE(QColor(wide.pixel(50, 5)), QColor(Qt::red));
        QCOMPARE(QColor(wide.pixel(95, 5)), QColor(Qt::blue));
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    StretchableImageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StretchableImageTest.moc"
