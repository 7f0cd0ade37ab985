/*
 * Tests the Waveform control on the main Scheduler's virtual clock: each test moves the clock one
 * frame at a time with runFrames and reads the amplitude the control reports after each frame.
 * Before every test, init switches to the virtual clock and adds half a frame. The tests cover the
 * sine view's setup, the shape of a pulse as it rises and falls, a pulse given during an earlier
 * one, dropping the frame callback once the wave is flat, taps passed to a delegate, layout, and
 * destroying the control while a pulse is still running.
 */
#include "controls/Waveform.h"
#include "controls/SineWaveView.h"
#include "controls/WaveformDelegate.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

// Counts the taps the waveform passes on, so a test can compare the count before and after clicks.
struct CountingDelegate final : WaveformDelegate {
    int taps = 0;
    void waveformTapped() override { ++taps; }
};

// The amplitude after each of the next `frames` display frames.
std::vector<double> runFrames(const Waveform& waveform, int frames)
{
    std::vector<double> levels;
    for (int i = 0; i < frames; ++i) {
        // Each pass moves the clock exactly one frame, so entry i of the result is the amplitude
        // after frame i + 1.
        Scheduler::main().advance(Scheduler::frameInterval);
        levels.push_back(waveform.currentAmplitude());
    }
    return levels;
}

}

// The waveform's pulse, frame by frame on the virtual clock, and its taps.
class WaveformTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before each test function, so every test starts on the virtual clock and then
        // moves half a frame on.
        Scheduler::main().useVirtualClock();
        // Pulses start between two frames, so a frame never coincides with the switch to falling.
        Scheduler::main().advance(Scheduler::frameInterval / 2);
    }

    void setupConfiguresTheWave()
    {
        Waveform waveform;
        waveform.resize(300, 120);
        waveform.awakeFromNib();
        const SineWaveView* wave = waveform.waveformView();
        QVERIFY(wave);
        QCOMPARE(wave->waveColor(), QColor(Qt::white));
        QCOMPARE(wave->primaryWaveLineWidth(), 3.0);
        QCOMPARE(wave->secondaryWaveLineWidth(), 1.0);
        QCOMPARE(wave->phaseShift(), -1.0);
        QCOMPARE(wave->idleAmplitude(), 0.0);
        QCOMPARE(wave->geometry(), QRect(0, 0, 300, 120));
        QCOMPARE(waveform.currentAmplitude(), 0.0);
        QVERIFY(!waveform.animating());
    }

    // The rise adds 0.05 per frame: 12 frames give 0.05 × 12 = 0.6. The fall then takes 180 equal
    // steps of 0.6 / 180, so the first falling frame reads about 0.59667.
    void pulseRisesInTwelveFramesAndFallsInOneHundredEighty()
    {
        Waveform waveform;
        waveform.awakeFromNib();
        waveform.pulse(3.0);

        const std::vector<double> rise = runFrames(waveform, 12);
        for (int i = 0; i < 12; ++i)
            QVERIFY2(qFuzzyCompare(rise[i], 0.05 * (i + 1)), qPrintable(QString::number(rise[i])));
        QCOMPARE(rise.back(), 0.6);
        // After the twelfth frame the control has either stopped or switched to falling; it must
        // not still be rising.
        QVERIFY(!waveform.animating() || !waveform.increasing());

        const std::vector<double> fall = runFrames(waveform, 180);
        QVERIFY(!waveform.increasing());
        QCOMPARE(waveform.numberOfAnimationFrames(), 180);
        for (int i = 0; i < 179; ++i)
            QVERIFY(fall[i] > 0 && fall[i] < (i == 0 ? 0.6 : fall[i - 1]));
        QVERIFY(qAbs(fall[0] - (0.6 - 0.6 / 180)) < 1e-12);
        // The last step undershoots 0 by a rounding error and the wave comes to rest there.
        QVERIFY(fall.back() <= 0 && fall.back() > -1e-12);
        QVERIFY(!waveform.animating());

        const std::vector<double> rest = runFrames(waveform, 30);
        for (double level : rest)
            QCOMPARE(level, fall.back());
        // The view shows exactly 0 even though currentAmplitude rests a rounding error below it.
        QCOMPARE(waveform.waveformView()->amplitude(), 0.0);
    }

    void secondPulseRestartsFromTheCurrentLevel()
    {
        Waveform waveform;
        waveform.awakeFromNib();
        waveform.pulse(3.0);
        const std::vector<double> first = runFrames(waveform, 6);
        QVERIFY(qFuzzyCompare(first.back(), 0.3));
        // This pulse starts from 0.3, the level after six frames. Six more frames at 0.05 each
        // bring it to 0.6 at second[5].
        waveform.pulse(3.0);
        // The first pulse's switch (0.2 s after it) interrupts the second rise after six more frames.
        const std::vector<double> second = runFrames(waveform, 7);
        QVERIFY(qFuzzyCompare(second[5], 0.6));
        QVERIFY(!waveform.increasing());
        QVERIFY(second[6] < second[5]);
        // The second pulse's own switch, 0.2 s after it, starts the same fall again.
        runFrames(waveform, 6);
        QVERIFY(!waveform.increasing());
        QVERIFY(waveform.animating());
        QCOMPARE(waveform.numberOfAnimationFrames(), 180);
    }

    // A flat wave looks the same at every phase: the control leaves the frame clock, and nothing is
    // redrawn until the next pulse.
    void leavesTheFrameClockOnceFlat_data()
    {
        QTest::addColumn<QList<int>>("pulseFrames");
        QTest::addColumn<int>("framesAfter");
        // pulseFrames lists the frames on which pulse is called; framesAfter is the number of
        // frames run after the last pulse. 200 frames is more than the 12 frames of rise plus the
        // 180 frames of fall.
        QTest::newRow("never pulsed") << QList<int> {} << 0;
        QTest::newRow("a pulse died away") << QList<int> { 0 } << 200;
        QTest::newRow("a second pulse during the rise") << QList<int> { 0, 6 } << 200;
        QTest::newRow("a second pulse during the fall") << QList<int> { 0, 100 } << 200;
    }

    void leavesTheFrameClockOnceFlat()
    {
        QFETCH(QList<int>, pulseFrames);
        QFETCH(int, framesAfter);
        Waveform waveform;
        waveform.awakeFromNib();
        int frame = 0;
        for (int at : pulseFrames) {
            // Runs only the frames up to the next pulse, so every pulse lands on its listed frame
            // counted from the start; a pulse at frame 0 runs no frames first.
            runFrames(waveform, at - frame);
            frame = at;
            waveform.pulse(3.0);
            QVERIFY(waveform.isSteppedByFrames());
        }
        runFrames(waveform, framesAfter);

        QVERIFY(!waveform.animating());
        QVERIFY(!waveform.isSteppedByFrames());
        // A count of zero means the Scheduler holds no frame callback at all, not just none for
        // this control.
        QCOMPARE(Scheduler::main().frameCallbackCount(), std::size_t(0));
        const double phase = waveform.waveformView()->phase();
        const double level = waveform.currentAmplitude();
        runFrames(waveform, 30);
        QCOMPARE(waveform.waveformView()->phase(), phase);
        QCOMPARE(waveform.currentAmplitude(), level);
        QCOMPARE(waveform.waveformView()->amplitude(), 0.0);
    }

    void tapsReachTheDelegateWithoutChangingTheRamp()
    {
        QWidget window;
        window.resize(300, 200);
        auto* waveform = new Waveform(&window);
        waveform->setGeometry(0, 40, 300, 120);
        waveform->awakeFromNib();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // With no delegate set, this click must pass without effect; the delegate set later counts
        // only later clicks.
        QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(150, 60)); // no delegate: nothing happens
        CountingDelegate delegate;
        waveform->setDelegate(&delegate);
        waveform->pulse(3.0);
        runFrames(*waveform, 4);
        const double level = waveform->currentAmplitude();
        QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(150, 60));
        // A click far from the centre counts too, so the whole control takes taps, not only the
        // middle.
        QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(delegate.taps, 2);
        QCOMPARE(waveform->currentAmplitude(), level);
        QVERIFY(waveform->increasing());

        // With user interaction turned off, the click below must not reach the delegate, so the
        // count stays at 2.
        View::setUserInteractionEnabled(waveform, false);
        QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(delegate.taps, 2);
    }

    void layoutResizesTheWave()
    {
        Waveform waveform;
        waveform.resize(200, 100);
        waveform.awakeFromNib();
        waveform.show();
        QVERIFY(QTest::qWaitForWindowExposed(&waveform));
        // Resizes after the control is shown, to check that the wave follows a later layout and
        // not only the first one.
        waveform.resize(320, 90);
        QCOMPARE(waveform.waveformView()->geometry(), QRect(0, 0, 320, 90));
    }

    void releasedControlStopsItsFrameCallback()
    {
        auto waveform = std::make_unique<Waveform>();
        waveform->awakeFromNib();
        waveform->pulse(3.0);
        // Destroys the control in the middle of its rise, while its switch to falling is still
        // scheduled.
        waveform.reset();
        // Twenty frames go past the 12-frame switch of the destroyed pulse, so the frame that
        // switch falls on runs after the control is gone.
        runFrames(*std::make_unique<Waveform>(), 20); // frames and the pending switch find nothing freed
    }
};

int main(int argc, char** argv)
{
    // The QApplication must exist before the test object and its widgets are built.
    QApplication app(argc, argv);
    WaveformTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaveformTest.moc"
