/*
 * Checks how DatePicker shows and reports a time on its wheels. Each case sets a locale and a
 * time, then reads back the label on each wheel's selected row through shown(). Every test runs on
 * the main scheduler's virtual clock, so the waits after a wheel is turned pass only when a test
 * calls advance.
 */
#include "ui_kit/DatePicker.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the text of the selected row's label, or an empty string when that row's view is not a
// QLabel, so a wrong view fails the comparison instead of crashing.
QString shown(PickerView* wheel)
{
    auto* label = qobject_cast<QLabel*>(wheel->viewForRow(wheel->selectedRow()));
    return label ? label->text() : QString();
}

}

class DatePickerTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so no test waits on real time.
    void init() { Scheduler::main().useVirtualClock(); }

    void theWheelsShowTheTimeOnTheLocalesClock_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QStringList>("wheels");
        // On de_DE, 19:05 reads "19", "05"; on en_US the same time reads "7", "05", "PM", and hour
        // 0 reads "12" with "AM".
        QTest::newRow("24 hours, evening") << "de_DE" << QTime(19, 5) << QStringList { "19", "05" };
        QTest::newRow("24 hours, midnight") << "de_DE" << QTime(0, 0) << QStringList { "00", "00" };
        QTest::newRow("12 hours, evening") << "en_US" << QTime(19, 5) << QStringList { "7", "05", "PM" };
        QTest::newRow("12 hours, noon") << "en_US" << QTime(12, 30) << QStringList { "12", "30", "PM" };
        QTest::newRow("12 hours, just after midnight") << "en_US" << QTime(0, 59) << QStringList { "12", "59", "AM" };
    }
    void theWheelsShowTheTimeOnTheLocalesClock()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QStringList, wheels);
        DatePicker picker;
        picker.setLocale(QLocale(locale));
        // Shown before the checks because the isVisible comparison below is true only when the
        // picker itself is visible.
        picker.resize(picker.sizeHint());
        picker.show();
        picker.setTime(time);
        QCOMPARE(picker.time(), time);
        QStringList texts { shown(picker.hourWheel()), shown(picker.minuteWheel()) };
        // The period wheel is read only on a 12-hour clock, which is exactly when a row lists
        // three texts.
        if (!picker.uses24HourClock())
            texts << shown(picker.periodWheel());
        QCOMPARE(texts, wheels);
        QCOMPARE(picker.periodWheel()->isVisible(), wheels.size() == 3);
        QCOMPARE(picker.date().time(), time);
    }

    void turningAWheelChangesTheTimeAndTellsOnce()
    {
        DatePicker picker;
        picker.setLocale(QLocale(QStringLiteral("en_US")));
        picker.resize(picker.sizeHint());
        picker.show();
        // Waits for the window to be exposed so the key and mouse events below reach the wheels.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy changes(&picker, &DatePicker::valueChanged);
        picker.setTime(QTime(8, 15));
        // Setting the time from code emits no valueChanged.
        QCOMPARE(changes.count(), 0);

        // Two rows down on the minutes, by the keyboard.
        QTest::keyClick(picker.minuteWheel(), Qt::Key_Down);
        QTest::keyClick(picker.minuteWheel(), Qt::Key_Down);
        // Two key presses, but after 1.5 virtual seconds only one change is reported, carrying the
        // final 8:17.
        Scheduler::main().advance(1.5);
        QCOMPARE(picker.time(), QTime(8, 17));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toTime(), QTime(8, 17));

        // A click on the row below AM makes it PM.
        PickerView* period = picker.periodWheel();
        // Clicks 36 pixels below the wheel's middle, on the row under the selected AM row, which
        // turns 8:17 into 20:17.
        QTest::mouseClick(period, Qt::LeftButton, {}, QPoint(period->width() / 2, period->height() / 2 + 36));
        Scheduler::main().advance(1.5);
        QCOMPARE(picker.time(), QTime(20, 17));
        QCOMPARE(changes.count(), 2);
    }

    void theTextColourReachesEveryRow()
    {
        DatePicker picker;
        picker.resize(picker.sizeHint());
        picker.setTextColor(Qt::white);
        // Switching the mode away and back must keep the colour on the time wheels' rows.
        picker.setMode(DatePicker::Mode::countDownTimer);
        picker.setMode(DatePicker::Mode::time);
        auto* label = qobject_cast<QLabel*>(picker.minuteWheel()->viewForRow(0));
        QVERIFY(label);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
};

QTEST_MAIN(DatePickerTest)
#include "DatePickerTest.moc"
