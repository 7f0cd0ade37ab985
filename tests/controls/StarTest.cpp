// The award stars: the summary's large star with its mode-coloured fill, and the tiny star of a
// day row, which takes its row's tint.

#include "controls/Star.h"
#include "controls/ColoredButton.h"
#include "controls/TinyStar.h"
#include "platform/Scheduler.h"
#include "ui_kit/ImageHelpers.h"

#include <QTest>

namespace {

// A star counts as empty when it is fully transparent and scaled to a fifth of its size.
bool empty(QWidget* star)
{
    return View::alpha(star) == 0.0 && View::transform(star) == QTransform::fromScale(0.2, 0.2);
}
// Filled means opaque at natural size; both helpers read model values, not what is drawn
// mid-animation.
bool filled(QWidget* star) { return View::alpha(star) == 1.0 && View::transform(star).isIdentity(); }

// The colour drawn in the middle of a shown star.
QColor middleColour(QWidget* star)
{
    // The grab is taken at the screen's scale, so the middle is found from the image's size rather
    // than the widget's.
    const QImage picture = star->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

}

class StarTest final : public QObject {
    Q_OBJECT

private slots:
    // Each test runs on the virtual clock, so animations advance only through advance, by exact
    // amounts.
    void init() { Scheduler::main().useVirtualClock(); }

    void starShowsOnlyItsOwnImageUntilFilled()
    {
        Star star;
        star.setImage(imageNamed(QStringLiteral("star_empty")));
        star.resize(80, 80);
        star.awakeFromNib();
        // The coloured star is a separate image view that starts empty with the solvane picture;
        // only it changes when the mode changes or the star fills.
        ImageView* coloured = star.coloredStarImageView();
        QVERIFY(coloured);
        QVERIFY(empty(coloured));
        QCOMPARE(coloured->image(), imageNamed(QStringLiteral("star_solvane")));

        star.setTrainingMode(TrainingMode::intervals);
        star.updateImage();
        QCOMPARE(coloured->image(), imageNamed(QStringLiteral("star_intervals")));
        QVERIFY(empty(coloured));
        QCOMPARE(star.image(), imageNamed(QStringLiteral("star_empty")));
        // The filled star keeps its picture's own size, in the middle of the star.
        QCOMPARE(coloured->geometry(), QRect(10, 10, 60, 60));

        star.fill();
        QVERIFY(filled(coloured)); // the model value at once; the picture springs
        Scheduler::main().advance(0.1);
        // At 0.1 seconds the shown alpha is between 0 and 1, so the fill is animated; 0.6 seconds
        // in all lets it settle at full opacity with no transform.
        QVERIFY(View::presentationAlpha(coloured) > 0 && View::presentationAlpha(coloured) < 1);
        Scheduler::main().advance(0.5);
        QCOMPARE(View::presentationAlpha(coloured), 1.0);
        QVERIFY(View::presentationTransform(coloured).isIdentity());
        // Filling changes only the coloured overlay; the star's own image stays the empty one.
        QCOMPARE(star.image(), imageNamed(QStringLiteral("star_empty")));
    }

    void tinyStarTakesItsTintAtOnce_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::newRow("empty") << false;
        QTest::newRow("filled") << true;
    }
    void tinyStarTakesItsTintAtOnce()
    {
        QFETCH(bool, fill);
        View box;
        box.resize(40, 40);
        auto* star = new TinyStar(&box);
        star->setGeometry(0, 0, 40, 40);
        star->awakeFromNib();
        // A tiny star starts with the same empty look and is drawn as a template, so its tint
        // alone decides its colour.
        QVERIFY(empty(star));
        QCOMPARE(star->image(), imageNamed(TinyStar::imageName));
        QCOMPARE(star->renderingMode(), ImageView::RenderingMode::alwaysTemplate);
        if (fill) {
            star->fill();
            // One virtual second lets the fill finish before the tint changes.
            Scheduler::main().advance(1);
        }
        const QColor chords = qColor(TrainingMode(TrainingMode::chords).color());
        star->setTintColor(chords);
        QCOMPARE(star->tintColor(), chords);
        // Changing the tint leaves the star filled or empty as it was.
        QCOMPARE(fill, filled(star));
        // Drawn in the new tint (looked at at full opacity).
        View::setAlpha(star, 1);
        View::setTransform(star, QTransform());
        // Comparing rgb leaves out the alpha channel; the middle pixel must be the tint itself.
        QCOMPARE(middleColour(star).rgb(), chords.rgb());
    }

    void fillingAFilledTinyStarChangesNothingVisible()
    {
        TinyStar star;
        star.awakeFromNib();
        star.fill();
        Scheduler::main().advance(1);
        QVERIFY(filled(&star));
        star.fill();
        // Forty frames at 60 per second cover two thirds of a second, and at every frame the shown
        // values stay filled, so a second fill does not restart from empty.
        for (int frame = 0; frame < 40; ++frame) {
            Scheduler::main().advance(1.0 / 60);
            QCOMPARE(View::presentationAlpha(&star), 1.0);
            QVERIFY(View::presentationTransform(&star).isIdentity());
        }
    }
};

QTEST_MAIN(StarTest)
#include "StarTest.moc"
