/*
 * Checks the shadow of RoundShadowButton, which shows up as a RoundShadowView among the button's
 * siblings. The first test gives the button a widget below it and one above it, then paints it
 * several times. It expects exactly one shadow, with the button's frame and a rounded path of its
 * corner radius, stacked directly under the button and letting mouse events through. The second
 * test moves the button once the shadow exists, then samples the parent's pixels to check that the
 * shadow stayed at the old frame and is faint.
 */
#include "controls/RoundShadowButton.h"
#include "HangGuard.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QTest>

// The theme buttons' soft shadow: placed once, directly below its button.
class RoundShadowButtonTest final : public QObject {
    Q_OBJECT

private slots:
    void drawnTwiceCastsOneShadowBelowTheButton()
    {
        QWidget superview;
        superview.resize(300, 300);
        auto* behind = new QWidget(&superview);
        behind->setGeometry(0, 0, 300, 300);
        auto* button = new RoundShadowButton(&superview);
        button->setGeometry(40, 60, 80, 80);
        View::layer(button).setCornerRadius(40);
        auto* above = new QWidget(&superview);
        above->setGeometry(200, 200, 20, 20);
        superview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&superview));

        (void)button->grab();
        (void)button->grab();
        // Two grabs and a repaint paint the button three times; a shadow added on every paint
        // would show up as more than one RoundShadowView below.
        button->repaint();
        QCoreApplication::processEvents();

        QVERIFY(button->shadowAdded());
        const QList<RoundShadowView*> shadows = superview.findChildren<RoundShadowView*>();
        QCOMPARE(shadows.size(), 1);
        const RoundShadowView* shadow = shadows.first();
        // The frame is in the parent's coordinates and equals the button's geometry, while the
        // path starts at 0,0 in the shadow's own coordinates; radius 40 on an 80-point square
        // makes the path a circle.
        QCOMPARE(shadow->frame(), QRectF(40, 60, 80, 80));
        QPainterPath expected;
        expected.addRoundedRect(QRectF(0, 0, 80, 80), 40, 40);
        QCOMPARE(shadow->shadowPath(), expected);

        // The button on top, its shadow directly below it, above every other subview.
        const auto widgets = superview.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Direct children come in stacking order, bottom first: behind, above, shadow, button, so
        // the shadow went below the button even though above was created after it.
        QCOMPARE(widgets.size(), 4);
        QCOMPARE(widgets.at(3), button);
        QCOMPARE(widgets.at(2), shadow);
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void shadowIsSoftAndStaysWhereTheButtonWas()
    {
        QWidget superview;
        superview.resize(200, 200);
        QPalette colors = superview.palette();
        colors.setColor(QPalette::Window, Qt::white);
        superview.setPalette(colors);
        superview.setAutoFillBackground(true);
        auto* button = new RoundShadowButton(&superview);
        button->setGeometry(60, 60, 60, 60);
        superview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&superview));
        // The shadow is not there right after show, so the test polls for it, bounded by the
        // hang-guard timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!superview.findChildren<RoundShadowView*>().isEmpty(), hangGuardMilliseconds);

        button->move(0, 0);
        QCoreApplication::processEvents();
        const RoundShadowView* shadow = superview.findChildren<RoundShadowView*>().first();
        QCOMPARE(shadow->frame(), QRectF(60, 60, 60, 60));

        // Just outside the old frame the shadow darkens the background a little, and not at all far off.
        const QImage picture = superview.grab().toImage();
        // Sample points scale the 200-point layout to the grabbed image's size: x 56 is four
        // points left of the old frame's edge at 60, and y 90 lies below the moved button's 0 to
        // 60 range; 180,180 is far from both frames.
        const QColor near = picture.pixelColor(picture.width() * 56 / 200, picture.height() * 90 / 200);
        const QColor far = picture.pixelColor(picture.width() * 180 / 200, picture.height() * 180 / 200);
        // Lightness 255 is the white background; below it but above 220 means a slight darkening,
        // not an opaque shadow.
        QVERIFY2(near.lightness() < 255 && near.lightness() > 220, qPrintable(QString::number(near.lightness())));
        QCOMPARE(far.lightness(), 255);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RoundShadowButtonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RoundShadowButtonTest.moc"
