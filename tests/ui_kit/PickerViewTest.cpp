/*
 * Drives a PickerView through a one-component data source and delegate that counts the row labels
 * it builds and records every row the delegate is told about. Each test gets a fresh picker from
 * init, running on the scheduler's virtual clock, so turning and settling move only when a test
 * calls advance. The tests select rows in code and by wheel, drag, flick, click and keys. They
 * then check the selected row, where its label sits and how faint its neighbours are, label reuse,
 * and when and how often the delegate hears of a selection.
 */
#include "ui_kit/PickerView.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

namespace {

// Thirty-one rows of labels, as the time-to-answer picker has.
class Seconds final : public PickerViewDataSource, public PickerViewDelegate {
public:
    // Read on each reloadAllComponents; the reload test lowers it to shrink the wheel and then to
    // empty it.
    int rows = 31;
    // Counts labels built new rather than handed back for reuse, so a test can see that turning
    // the wheel recycles views.
    int made = 0;
    // Lets a test check that the picker asked for the component count at least once.
    int componentQuestions = 0;
    // Every row reported through didSelectRow, in order; selections made in code are expected to
    // leave it empty.
    std::vector<int> selected;

    int numberOfComponents(PickerView&) override
    {
        ++componentQuestions;
        return 1;
    }
    int numberOfRows(PickerView&) override { return rows; }
    // Reuses the view the picker hands back when it is a label and builds one only otherwise. Row
    // r reads "r+1 s", so row 14 shows "15 s", and the last of the 31 rows, row 30, reads
    // "Unlimited".
    QWidget* viewForRow(PickerView&, int row, QWidget* reusing) override
    {
        auto* label = qobject_cast<QLabel*>(reusing);
        if (!label) {
            label = new QLabel;
            ++made;
        }
        label->setAlignment(Qt::AlignCenter);
        label->setText(row == 30 ? QStringLiteral("Unlimited") : QStringLiteral("%1 s").arg(row + 1));
        return label;
    }
    void didSelectRow(PickerView&, int row) override { selected.push_back(row); }
};

// Returns an empty string when the picker has no view for that row or its view is not a label.
QString textOf(const PickerView& picker, int row)
{
    auto* label = qobject_cast<QLabel*>(picker.viewForRow(row));
    return label ? label->text() : QString();
}

}

class PickerViewTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The virtual clock is set before the picker is built, so its animations advance only when
        // a test advances the clock.
        Scheduler::main().useVirtualClock();
        rows_ = std::make_unique<Seconds>();
        picker_ = std::make_unique<PickerView>();
        picker_->resize(160, 216);
        picker_->setDataSource(rows_.get());
        picker_->setDelegate(rows_.get());
        picker_->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker_.get()));
        // Rows are loaded once the picker is shown at 160 by 216, which puts its middle line at y
        // 108.
        picker_->reloadAllComponents();
    }
    void cleanup()
    {
        // The picker is destroyed before the object serving as its data source and delegate.
        picker_.reset();
        rows_.reset();
    }

    void theSelectedRowSitsInTheMiddleBandAndRowsAreReused()
    {
        picker_->selectRow(14, false);
        QCOMPARE(picker_->selectedRow(), 14);
        QCOMPARE(textOf(*picker_, 14), QStringLiteral("15 s"));
        // With a height of 216, the selected row's centre is expected at 107, one pixel above the
        // middle.
        QCOMPARE(picker_->viewForRow(14)->geometry().center().y(), picker_->height() / 2 - 1);
        // Rows further out are fainter.
        QVERIFY(View::alpha(picker_->viewForRow(16)) < View::alpha(picker_->viewForRow(15)));
        QCOMPARE(View::alpha(picker_->viewForRow(14)), 1.0);
        // The count after one screenful of rows; jumping to row 30 must reuse those labels and
        // build none.
        const int madeForOneSight = rows_->made;
        picker_->selectRow(30, false);
        QCOMPARE(textOf(*picker_, 30), QStringLiteral("Unlimited"));
        QCOMPARE(rows_->made, madeForOneSight);
        // Selecting in code tells the delegate nothing.
        QVERIFY(rows_->selected.empty());
        QVERIFY(rows_->componentQuestions >= 1);
    }

    void anAnimatedSelectionTurnsTheWheel()
    {
        // selectedRow reports the target at once, even though the wheel is still turning toward
        // it.
        picker_->selectRow(10, true);
        QCOMPARE(picker_->selectedRow(), 10);
        Scheduler::main().advance(0.1);
        // After 0.1 s, row 10 either has no laid-out view yet or still sits below the middle, so
        // the wheel is still moving.
        QVERIFY(!picker_->viewForRow(10) || picker_->viewForRow(10)->geometry().center().y() > 108);
        Scheduler::main().advance(1);
        QCOMPARE(picker_->viewForRow(10)->geometry().center().y(), 107);
        QVERIFY(rows_->selected.empty());
    }

    void aWheelNotchTurnsOneRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("row");
        // One notch is a delta of 120: negative turns down one row, positive turns up. Two halves
        // of 60 add up to one notch, and the first and last rows stop the wheel.
        QTest::newRow("down a notch") << 5 << QList<int> { -120 } << 6;
        QTest::newRow("up two notches") << 5 << QList<int> { 120, 120 } << 3;
        QTest::newRow("half notches add up") << 5 << QList<int> { -60, -60 } << 6;
        QTest::newRow("not past the first row") << 0 << QList<int> { 120 } << 0;
        QTest::newRow("not past the last row") << 30 << QList<int> { -120 } << 30;
    }
    void aWheelNotchTurnsOneRow()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, deltas);
        QFETCH(int, row);
        picker_->selectRow(from, false);
        for (int delta : deltas) {
            // Sent at the picker's middle point, with the notch in the vertical part of the angle
            // delta.
            QWheelEvent wheel(QPointF(80, 108), picker_->mapToGlobal(QPointF(80, 108)), {}, QPoint(0, delta),
                Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(picker_.get(), &wheel);
        }
        Scheduler::main().advance(1);
        QCOMPARE(picker_->selectedRow(), row);
        // The delegate hears once, when the wheel comes to rest.
        QCOMPARE(rows_->selected, std::vector<int> { row });
    }

    void aDragTurnsTheWheelAndSettlesOnARow()
    {
        picker_->selectRow(5, false);
        // A slow drag up by three rows and a bit.
        QTest::mousePress(picker_.get(), Qt::LeftButton, {}, QPoint(80, 180));
        // Moves from 175 up to 65 in 5-pixel steps, each 0.05 s apart, and releases at 62, which
        // is 180 - 3*36 - 10. At 36 pixels a row, that is three rows and ten pixels.
        for (int y = 175; y >= 180 - 3 * 36 - 10; y -= 5) {
            Scheduler::main().advance(0.05);
            QTest::mouseMove(picker_.get(), QPoint(80, y));
        }
        // A 0.2 s pause before release, so the drag ends slowly.
        Scheduler::main().advance(0.2);
        QTest::mouseRelease(picker_.get(), Qt::LeftButton, {}, QPoint(80, 180 - 3 * 36 - 10));
        QVERIFY(rows_->selected.empty());
        Scheduler::main().advance(1.5);
        // From row 5, moving the content three rows up brings row 8 to the middle.
        QCOMPARE(picker_->selectedRow(), 8);
        QCOMPARE(rows_->selected, std::vector<int> { 8 });
        QCOMPARE(picker_->viewForRow(8)->geometry().center().y(), 107);

        // A quick flick carries it further than the drag itself.
        QTest::mousePress(picker_.get(), Qt::LeftButton, {}, QPoint(80, 180));
        // Six 10-pixel moves at 1/60 s each cover 60 pixels in a tenth of a second; that speed is
        // expected to carry the wheel past row 10.
        for (int y = 170; y >= 120; y -= 10) {
            Scheduler::main().advance(1.0 / 60);
            QTest::mouseMove(picker_.get(), QPoint(80, y));
        }
        QTest::mouseRelease(picker_.get(), Qt::LeftButton, {}, QPoint(80, 120));
        Scheduler::main().advance(2);
        QVERIFY2(picker_->selectedRow() > 8 + 2, qPrintable(QString::number(picker_->selectedRow())));
        // One report from the slow drag (row 8) and one from the flick.
        QCOMPARE(rows_->selected.size(), std::size_t(2));
    }

    void aClickOnARowBringsItToTheMiddle()
    {
        picker_->selectRow(5, false);
        // A click 36 pixels below the middle picks the next row, 6. The later click on the middle
        // row adds no second report.
        QTest::mouseClick(picker_.get(), Qt::LeftButton, {}, QPoint(80, 108 + 36));
        Scheduler::main().advance(1);
        QCOMPARE(picker_->selectedRow(), 6);
        QTest::mouseClick(picker_.get(), Qt::LeftButton, {}, QPoint(80, 108));
        Scheduler::main().advance(1);
        QCOMPARE(rows_->selected, std::vector<int> { 6 });
    }

    void theKeysTurnTheWheel()
    {
        picker_->selectRow(5, false);
        QTest::keyClick(picker_.get(), Qt::Key_Down);
        QTest::keyClick(picker_.get(), Qt::Key_Down);
        Scheduler::main().advance(1.5);
        QCOMPARE(picker_->selectedRow(), 7);
        QTest::keyClick(picker_.get(), Qt::Key_End);
        Scheduler::main().advance(1.5);
        QCOMPARE(picker_->selectedRow(), 30);
        QTest::keyClick(picker_.get(), Qt::Key_Home);
        Scheduler::main().advance(1.5);
        QCOMPARE(picker_->selectedRow(), 0);
        // Each key press is reported once the wheel settles: Down twice gives 7, End gives the
        // last row, Home gives row 0.
        QCOMPARE(rows_->selected, (std::vector<int> { 7, 30, 0 }));
    }

    void hidingTheSubviewsUnderAPointHighHidesTheSelectionLines()
    {
        QVERIFY(picker_->showsSelectionIndicator());
        int hidden = 0;
        // The selection lines are taken to be the subviews less than one pixel high. There must be
        // at least two, and hiding them turns showsSelectionIndicator off.
        for (QWidget* subview : View::subviews(picker_.get())) {
            if (subview->height() < 1) {
                subview->hide();
                ++hidden;
            }
        }
        QVERIFY(hidden >= 2);
        QVERIFY(!picker_->showsSelectionIndicator());
        // The rows stay.
        QVERIFY(picker_->viewForRow(0)->isVisible());
    }

    void aReloadKeepsTheSelectionWithinTheRows()
    {
        // Reloading with 13 rows pulls the selection from row 30 back to 12, the last row left;
        // with no rows it becomes -1.
        picker_->selectRow(30, false);
        rows_->rows = 13;
        picker_->reloadAllComponents();
        QCOMPARE(picker_->selectedRow(), 12);
        rows_->rows = 0;
        picker_->reloadAllComponents();
        QCOMPARE(picker_->selectedRow(), -1);
    }

private:
    std::unique_ptr<Seconds> rows_;
    std::unique_ptr<PickerView> picker_;
};

QTEST_MAIN(PickerViewTest)
#include "PickerViewTest.moc"
