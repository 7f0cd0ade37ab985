#include "HangGuard.h"
#include "OnScreen.h"
#include "controls/SineWaveView.h"
#include "controls/ThemeBackgroundView.h"
#include "controls/Waveform.h"
#include "platform/Scheduler.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// A gradient from corner to corner crossed by fine lines `step` pixels apart.
QImage linedPicture(QSize size, QColor from, QColor to, QColor lines, int step)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(lines, 1));
    for (int x = 0; x < size.width(); x += step)
        painter.drawLine(x, 0, size.width() - x, size.height());
    return picture;
}

// A picture with fine detail everywhere, so that any other way of stretching it shows.
QImage detailedPicture()
{
    return linedPicture(QSize(828, 1792), QColor(30, 60, 160), QColor(220, 120, 40), QColor(250, 250, 250), 7);
}

// Dark, with fine grey lines: anything a wave leaves behind where it no longer lies shows on it, and
// a wave's white stands out from it. Drawn at the size it is shown, so that it is copied as it is.
QImage darkDetailedPicture(QSize size)
{
    return linedPicture(size, QColor(10, 20, 60), QColor(70, 30, 10), QColor(110, 110, 110), 5);
}

// Where the boldest wave's centre lies in a column, and how steeply it climbs there: pinned at both
// ends, full height in the middle, `cycles` sines across the view.
struct WavePoint {
    double y;
    double slope;
};

WavePoint boldWaveAt(double x, QSize size, double level, double phase, double cycles)
{
    const auto at = [&](double column) {
        const double middle = size.width() / 2.0;
        const double pinning = 1.0 - std::pow(column / middle - 1.0, 2.0);
        return size.height() / 2.0
            + pinning * (size.height() / 2.0 - 4.0) * level
            * std::sin(2 * std::numbers::pi * column / size.width() * cycles + phase);
    };
    return { at(x), (at(x + 0.5) - at(x - 0.5)) };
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
        QVERIFY(QTest::qWaitForWindowExposed(&background, hangGuardMilliseconds));
        QVERIFY(QTest::qWaitForWindowExposed(&plain, hangGuardMilliseconds));
        settle();
        if (resizedTo.isValid()) {
            background.resize(resizedTo);
            plain.resize(resizedTo);
            settle();
        }

        const QImage stretched = onScreen(background);
        QCOMPARE(stretched.size(), (resizedTo.isValid() ? resizedTo : size) * background.devicePixelRatio());
        QCOMPARE(stretched, onScreen(plain));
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
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        settle();
        const QImage flat = onScreen(window);
        // A white line across the middle, nothing above or below it.
        QCOMPARE(flat.pixelColor(150, 60), QColor(Qt::white));
        QImage dark(300, 50, QImage::Format_RGB32);
        dark.fill(Qt::black);
        QCOMPARE(flat.copy(0, 0, 300, 50), dark);

        const auto frames = [&](int count) {
            Scheduler::main().advance(count * Scheduler::frameInterval);
            settle();
            return onScreen(window);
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

    // However little of it a frame redraws, a moving wave looks as if the whole view had been drawn
    // again: nothing left behind where it lay before, nothing missing where it lies now; and its bold
    // line lies where the sine of that moment puts it.
    void waveLooksAsIfWhollyRedrawn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("phaseShift");
        QTest::addColumn<QList<double>>("levels");
        QList<double> swelling;
        for (int frame = 1; frame <= 120; ++frame)
            swelling << 0.004 * frame;
        QList<double> ebbing;
        for (int frame = 1; frame <= 100; ++frame)
            ebbing << 0.7 - 0.004 * frame;
        QList<double> pulse;
        for (int frame = 1; frame <= 12; ++frame)
            pulse << 0.05 * frame;
        for (int frame = 1; frame <= 20; ++frame)
            pulse << 0.6 - 0.6 / 180 * frame;
        QList<double> dyingAway;
        for (int frame = 1; frame <= 30; ++frame)
            dyingAway << std::max(0.0, 0.3 - 0.01 * frame);
        QTest::newRow("the onboarding's wave swelling") << QSize(414, 258) << -0.2 << swelling;
        QTest::newRow("the onboarding's wave ebbing") << QSize(414, 258) << -0.2 << ebbing;
        QTest::newRow("a wide onboarding wave") << QSize(600, 200) << -0.2 << swelling;
        QTest::newRow("the game's wave pulsing") << QSize(300, 120) << -1.0 << pulse;
        QTest::newRow("the game's wave dying away") << QSize(300, 120) << -1.0 << dyingAway;
    }

    void waveLooksAsIfWhollyRedrawn()
    {
        QFETCH(QSize, size);
        QFETCH(double, phaseShift);
        QFETCH(QList<double>, levels);
        const QSize windowSize(size.width() + 20, size.height() + 60);
        ImageView window(darkDetailedPicture(windowSize));
        window.resize(windowSize);
        auto* wave = new SineWaveView(&window);
        wave->setGeometry(QRect(QPoint(10, 30), size));
        wave->setPhaseShift(phaseShift);
        wave->setIdleAmplitude(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        settle();

        for (double level : levels) {
            wave->updateWithLevel(level);
            settle();
        }
        const QImage shownNow = onScreen(window);
        window.update();
        settle();
        QCOMPARE(shownNow, onScreen(window));

        // Where the bold line climbs gently, the pixel at its centre is close to white.
        const double phase = phaseShift * levels.size();
        int checked = 0;
        for (int x = 2; x < size.width() - 2; x += 3) {
            const WavePoint point = boldWaveAt(x + 0.5, size, levels.back(), phase, 1.5);
            if (std::abs(point.slope) > 0.5)
                continue;
            const QColor centre = shownNow.pixelColor(10 + x, 30 + int(std::floor(point.y)));
            QVERIFY2(std::min({ centre.red(), centre.green(), centre.blue() }) >= 200,
                qPrintable(QStringLiteral("column %1, row %2: %3").arg(x).arg(point.y).arg(centre.name())));
            ++checked;
        }
        QVERIFY(checked > 20);
    }
};

QTEST_MAIN(ControlPicturesTest)
#include "ControlPicturesTest.moc"
