/*
 * Drives a Switch by click, drag, keyboard and code on a virtual clock, and checks isOn, the
 * animated thumbPosition and how many valueChanged signals arrive. init gives each test a fresh,
 * shown switch and a spy on its signal. Scheduler::main().advance moves the thumb animation
 * forward by exact amounts, so positions part-way through a toggle can be asserted.
 */
#include "ui_kit/Switch.h"
#include "platform/Scheduler.h"

#include <QSignalSpy>
#include <QTest>

class SwitchTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The clock is switched before the switch exists, so every animation it starts runs only
        // when advance is called.
        Scheduler::main().useVirtualClock();
        control_ = std::make_unique<Switch>();
        control_->resize(Switch::naturalSize);
        control_->show();
        QVERIFY(QTest::qWaitForWindowExposed(control_.get()));
        // The spy is attached after the window is exposed, so it counts only the changes made in
        // the test body.
        spy_ = std::make_unique<QSignalSpy>(control_.get(), &Switch::valueChanged);
    }
    void cleanup()
    {
        // The spy is tied to the switch's signal, so it goes before the switch does.
        spy_.reset();
        control_.reset();
    }

    void aClickTogglesItWithASlidingThumb()
    {
        // A click toggles the switch wherever it lands. Here it lands on the left part while the
        // switch is off, and the later click at x 40 toggles it back.
        QTest::mouseClick(control_.get(), Qt::LeftButton, {}, QPoint(10, 15));
        QVERIFY(control_->isOn());
        QCOMPARE(spy_->count(), 1);
        QCOMPARE(spy_->at(0).at(0).toBool(), true);
        // Half of toggleDuration leaves the thumb mid-slide, strictly between 0.2 and 0.8.
        Scheduler::main().advance(Switch::toggleDuration / 2);
        QVERIFY(control_->thumbPosition() > 0.2 && control_->thumbPosition() < 0.8);
        // By now one and a half durations have passed, so the slide has ended exactly at 1.0.
        Scheduler::main().advance(Switch::toggleDuration);
        QCOMPARE(control_->thumbPosition(), 1.0);
        QTest::mouseClick(control_.get(), Qt::LeftButton, {}, QPoint(40, 15));
        QVERIFY(!control_->isOn());
        QCOMPARE(spy_->count(), 2);
    }

    void changesInCodeSendNothing()
    {
        // With false as the second argument the thumb jumps at once. With true it slides. Neither
        // call emits valueChanged.
        control_->setOn(true, false);
        QCOMPARE(control_->thumbPosition(), 1.0);
        control_->setOn(false, true);
        QVERIFY(!control_->isOn());
        // The extra 0.05 s makes sure the animation has ended before the end position is read.
        Scheduler::main().advance(Switch::toggleDuration + 0.05);
        QCOMPARE(control_->thumbPosition(), 0.0);
        QCOMPARE(spy_->count(), 0);
    }

    void draggingTheThumbEndsAtTheNearerEnd_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("changes");
        // Ending at 45 passes the middle, so the switch turns on and reports once. Ending at 15
        // does not pass it, so the switch stays off and reports nothing.
        QTest::newRow("across: on") << 45 << true << 1;
        QTest::newRow("not past the middle: stays off") << 15 << false << 0;
    }
    void draggingTheThumbEndsAtTheNearerEnd()
    {
        QFETCH(int, to);
        QFETCH(bool, on);
        QFETCH(int, changes);
        QTest::mousePress(control_.get(), Qt::LeftButton, {}, QPoint(8, 15));
        // The pointer moves in 4-pixel steps, one 1/60 s frame apart, so the press is followed as
        // a drag.
        for (int x = 8; x <= to; x += 4) {
            Scheduler::main().advance(1.0 / 60);
            QTest::mouseMove(control_.get(), QPoint(x, 15));
        }
        // The loop can stop short of the target. For to = 15 it ends at 12, so this last move
        // reaches the target exactly.
        QTest::mouseMove(control_.get(), QPoint(to, 15));
        // The thumb follows the pointer while it is held.
        QVERIFY(control_->thumbPosition() > 0);
        QTest::mouseRelease(control_.get(), Qt::LeftButton, {}, QPoint(to, 15));
        Scheduler::main().advance(Switch::toggleDuration + 0.05);
        QCOMPARE(control_->isOn(), on);
        QCOMPARE(control_->thumbPosition(), on ? 1.0 : 0.0);
        QCOMPARE(spy_->count(), changes);
    }

    void spaceAndReturnToggleIt()
    {
        // Each key toggles the switch: off, on, off, on. That leaves it on after three signals.
        for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
            QTest::keyClick(control_.get(), key);
        QVERIFY(control_->isOn());
        QCOMPARE(spy_->count(), 3);
        // Tab focus is what lets these keys reach the switch without a click.
        QVERIFY(control_->focusPolicy() & Qt::TabFocus);
    }

    void theTrackShowsTheOnTint()
    {
        const QColor blue(88, 212, 254);
        control_->setOnTintColor(blue);
        control_->setOn(true);
        const QImage picture = control_->grab().toImage();
        // Left of the thumb (which sits at the right end) the track shows the tint.
        QCOMPARE(picture.pixelColor(8, 15).rgb(), blue.rgb());
        control_->setOn(false);
        // Once the switch is off, the point at x 44 no longer shows the tint.
        QVERIFY(control_->grab().toImage().pixelColor(44, 15).rgb() != blue.rgb());
    }

private:
    std::unique_ptr<Switch> control_;
    std::unique_ptr<QSignalSpy> spy_;
};

QTEST_MAIN(SwitchTest)
#include "SwitchTest.moc"
