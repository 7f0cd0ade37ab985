/*
 * Tests ColoredProgressView: which picture it takes for each training mode, and that its fill
 * frame follows setProgress at the next layout, whether immediate, animated or deferred. init puts
 * the shared Scheduler on its virtual clock, so advance() moves animations a known amount of time.
 */
#include "controls/ColoredProgressView.h"
#include "ui_kit/ImageHelpers.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QTest>

// The progress bar of the game and summary screens: the mode's picture fills the reached share.
class ColoredProgressViewTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void takesTheModesPicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("image");
        // Raw values 0, 1 and 2 go through TrainingMode::fromRawValue, and each expects
        // progressbar_ followed by that mode's key.
        QTest::newRow("solvane") << 0 << QStringLiteral("progressbar_solvane");
        QTest::newRow("intervals") << 1 << QStringLiteral("progressbar_intervals");
        QTest::newRow("chords") << 2 << QStringLiteral("progressbar_chords");
    }

    void takesTheModesPicture()
    {
        QFETCH(int, mode);
        QFETCH(QString, image);
        ColoredProgressView bar;
        QVERIFY(bar.progressImage().isNull());
        bar.setTrainingMode(*TrainingMode::fromRawValue(mode));
        QVERIFY(bar.progressImage().isNull()); // only updateProgressImage() changes the picture
        bar.updateProgressImage();
        // Two null images would compare equal, so the expected image is first shown to exist.
        QVERIFY(!imageNamed(image).isNull());
        QCOMPARE(bar.progressImage(), imageNamed(image));
    }

    void fillFollowsTheProgressAtTheNextLayout()
    {
        ColoredProgressView bar;
        bar.resize(200, 8);
        bar.setProgress(0.25f);
        View::layoutIfNeeded(&bar);
        // 0.25 of the 200-wide bar is 50 wide, at the full height of 8.
        QCOMPARE(View::frame(bar.progressBar()), QRectF(0, 0, 50, 8));

        // Animating the layout moves the fill over the animation's time.
        bar.setProgress(0.75f);
        View::animate(0.3, [&] { View::layoutIfNeeded(&bar); });
        // The frame reports the animation's target at once, while the widget geometry reaches it
        // over time.
        QCOMPARE(View::frame(bar.progressBar()), QRectF(0, 0, 150, 8));
        Scheduler::main().advance(0.15);
        const double halfway = bar.progressBar()->geometry().width();
        // Halfway through the 0.3 s animation, the width must lie strictly between 50 and 150. The
        // loose bounds allow for any easing curve.
        QVERIFY2(halfway > 55 && halfway < 145, qPrintable(QString::number(halfway)));
        // At 0.35 s in total, the animation is over and the geometry sits at its end.
        Scheduler::main().advance(0.2);
        QCOMPARE(bar.progressBar()->geometry(), QRect(0, 0, 150, 8));

        // Progress above 1 fills only the full 200 width.
        bar.setProgress(2.0f);
        // No explicit layout call here: processing events lets the pending layout run.
        QCoreApplication::processEvents();
        QCOMPARE(View::frame(bar.progressBar()), QRectF(0, 0, 200, 8));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ColoredProgressViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ColoredProgressViewTest.moc"
