/*
 * Checks textContrast, which rates text on a picture from the picture's pixels inside a rectangle
 * and a coverage mask of where the letters fall. The data test draws a styled text onto a plain
 * ground. It then redraws the same text opaque white into a mask the size of the rectangle, so the
 * measure sees the letters where they really land, whatever colours and transparency they were
 * painted with. A second test expects -1 when the rectangle lies wholly outside the picture.
 */
#include "TextContrast.h"
#include "ui_kit/AttributedString.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

// The measuring of a styled text (letters and a smaller raised sign, in their own colours, drawn
// partly transparent or not) by its letters, drawn as the text draws them.
class TextContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void styledTextIsMeasuredByItsLetters_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("letters");
        QTest::addColumn<QColor>("sign");
        QTest::addColumn<bool>("painted");
        // lowest and highest bound the accepted contrast inclusively; the row with white letters
        // and a black sign on grey accepts 1.5 to 4.0 because its pixels mix both colours.
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("white on mid grey")
            << QColor(128, 128, 128) << QColor(Qt::white) << QColor(Qt::white) << true << 3.6 << 4.2;
        // Comes out as (250, 230, 213): 2.12:1, and near no one colour of the text.
        QTest::newRow("white at 78 % on orange")
            << QColor(230, 140, 60) << QColor(255, 255, 255, 200) << QColor(255, 255, 255, 200) << true << 1.9 << 2.3;
        QTest::newRow("black letters, navy sign, on white")
            << QColor(Qt::white) << QColor(Qt::black) << QColor(0, 0, 128) << true << 13.0 << 21.0;
        QTest::newRow("light letters, dark sign, on mid grey")
            << QColor(128, 128, 128) << QColor(Qt::white) << QColor(Qt::black) << true << 1.5 << 4.0;
        // Unpainted, the picture is all ground, so the ground is measured against itself and the
        // value must sit between 1.0 and 1.05.
        QTest::newRow("letters listed but not painted")
            << QColor(200, 60, 60) << QColor(Qt::white) << QColor(Qt::white) << false << 1.0 << 1.05;
    }

    void styledTextIsMeasuredByItsLetters()
    {
        QFETCH(QColor, ground);
        QFETCH(QColor, letters);
        QFETCH(QColor, sign);
        QFETCH(bool, painted);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFont font;
        font.setPixelSize(26);
        font.setBold(true);
        AttributedString text(QStringLiteral("D\u266D major"), font, letters);
        QFont signFont = font;
        signFont.setPixelSize(15);
        text.setFont(1, 1, signFont);
        text.setColor(1, 1, sign);
        // The sign gets its own smaller font, colour and baseline offset of 8; the mask below must
        // repeat the font and offset, or its coverage would not line up with the painted sign.
        text.setBaselineOffset(1, 1, 8);
        const QRect rect(30, 20, 200, 44);

        QImage picture(260, 90, QImage::Format_RGB32);
        picture.fill(ground);
        if (painted) {
            QPainter painter(&picture);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            text.draw(painter, rect, Qt::AlignCenter);
        }
        // The letters as the text draws them, opaque, in its rectangle.
        QImage mask(rect.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // All white and with no sign colour, because the mask only needs to show where the
            // letters fall, not their colours.
            AttributedString opaque(text.string(), font, Qt::white);
            opaque.setFont(1, 1, signFont);
            opaque.setBaselineOffset(1, 1, 8);
            QPainter painter(&mask);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // Drawn at the origin in a rectangle of the same size, so mask pixel (0,0) matches
            // picture pixel (30,20), the rectangle's top left.
            opaque.draw(painter, QRect(QPoint(0, 0), rect.size()), Qt::AlignCenter);
        }
        const double contrast = textContrast(picture, rect, mask);
        // On failure the measured value is printed with two decimals.
        QVERIFY2(contrast >= lowest && contrast <= highest, qPrintable(QString::number(contrast, 'f', 2)));
    }

    void lettersOutsideThePictureAreNotMeasured()
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QImage coverage(20, 20, QImage::Format_Grayscale8);
        coverage.fill(255);
        // The 20 by 20 rectangle at (60,60) starts past the far edge of the 40 by 40 picture, so
        // no pixel can be measured and -1 is expected.
        QCOMPARE(textContrast(picture, QRect(60, 60, 20, 20), coverage), -1.0);
    }
};

QTEST_MAIN(TextContrastTest)
#include "TextContrastTest.moc"
