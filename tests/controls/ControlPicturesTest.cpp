#include "controls/SineWaveView.h"
#include "controls/ThemeBackgroundView.h"
#include "controls/Waveform.h"
#include "platform/Scheduler.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// Every posted update painted and sent to the X server.
void settle()
{
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the X server shows of the window.
QImage shown(const QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture with fine detail everywhere, so that any other way of stretching it shows.
QImage detailedPicture()
{
    QImage picture(828, 1792, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 828, 1792);
    gradient.setColorAt(0, QColor(30, 60, 160));
    gradient.setColorAt(1, QColor(220, 120, 40));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(QColor(250, 250, 250), 1));
    for (int x = 0; x < 828; x += 7)
        painter.drawLine(x, 0, 828 - x, 1792);
    return picture;
}

}

// What the styled controls draw, as the X server shows it: the same pictures, however little they
// redraw to show them.
class ControlPicturesTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void themeBackgroundLooksAsThePictureStretched_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("the window's first size") << QSize(414, 896) << QSize();
        QTest::newRow("a window of another shape") << QSize(600, 500) << QSize();
        QTest::newRow("a window made larger") << QSize(414, 896) << QSize(700, 1000);
        QTest::newRow("a window made smaller") << QSize(414, 896) << QSize(300, 420);
    }

    void themeBackgroundLooksAsThePictureStretched()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, resizedTo);
        const QImage picture = detailedPicture();
        ThemeBackgroundView background;
        background.setImage(picture);
        background.resize(size);
        background.show();
        ImageView plain(picture);
        plain.resize(size);
        // Side by side: the X server gives what the screen shows where a window lies.
        background.move(0, 0);
        plain.move(720, 0);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        settle();
        if (resizedTo.isValid()) {
            background.resize(resizedTo);
            plain.resize(resizedTo);
            settle();
        }

        const QImage stretched = shown(background);
        QCOMPARE(stretched.size(), (resizedTo.isValid() ? resizedTo : size) * background.devicePixelRatio());
        QCOMPARE(stretched, shown(plain));
    }

    void waveMovesWhileItSoundsAndLiesFlatAfter()
    {
        View window;
        View::setBackgroundColor(&window, QColor(Qt::black));
        window.resize(300, 120);
        auto* waveform = new Waveform(&window);
        waveform->setGeometry(window.rect());
        waveform->awakeFromNib();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        const QImage flat = shown(window);
        // A white line across the middle, nothing above or below it.
        QCOMPARE(flat.pixelColor(150, 60), QColor(Qt::white));
        QImage dark(300, 50, QImage::Format_RGB32);
        dark.fill(Qt::black);
        QCOMPARE(flat.copy(0, 0, 300, 50), dark);

        const auto frames = [&](int count) {
            Scheduler::main().advance(count * Scheduler::frameInterval);
            settle();
            return shown(window);
        };
        for (int pulse = 0; pulse < 2; ++pulse) {
            waveform->pulse(3.0);
            const QImage rising = frames(6);
            QVERIFY(rising != flat);
            const QImage later = frames(1);
            QVERIFY(later != rising);
            QVERIFY(frames(30) != later);
            QCOMPARE(frames(200), flat);
        }
    }
};

QTEST_MAIN(ControlPicturesTest)
#include "ControlPicturesTest.moc"
