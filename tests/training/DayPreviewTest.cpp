// The day preview: what it shows of a day in each mode and naming style, the game it starts, and
// the swipe from the left edge that takes it back to the day list.

#include "MenuFixture.h"

#include "training/GameViewController.h"
#include "ui_kit/ScreenEdgePanGestureRecognizer.h"

#include <QLabel>

namespace {

// Every day built here has 15 for its time and 25 questions, which is why showsTheDay expects the
// labels "15" and "25" in each row.
LearningDay day(int number, QList<QuestionPtr> questions)
{
    return LearningDay { number, 15.0, std::move(questions), 25 };
}

QuestionPtr note(Note::Value value, int octave = 4)
{
    // The reference pitch is Note::none, so the question carries only the note to name, at octave
    // 4 unless another is given.
    return std::make_shared<SolvaneQuestion>(Pitch { value, octave }, Pitch { Note::none, 4 });
}

QuestionPtr interval(Interval::Value value)
{
    // Interval and chord questions are built on Note::none; the preview names them by their kind,
    // as in "Minor 3rd".
    return std::make_shared<IntervalQuestion>(TrainingMode::intervals, Pitch { Note::none, 4 }, value);
}

QuestionPtr chord(Chord::Value value)
{
    return std::make_shared<ChordQuestion>(TrainingMode::chords, Pitch { Note::none, 4 }, value);
}

}

// Registers LearningDay with Qt's meta-type system, which QTest::addColumn and QFETCH need for a
// column of that type.
Q_DECLARE_METATYPE(LearningDay)

class DayPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    void showsTheDay_data()
    {
        QTest::addColumn<LearningDay>("shown");
        QTest::addColumn<int>("displayMode"); // -1: none stored
        QTest::addColumn<QString>("dayText");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("explained");
        QTest::newRow("intervals") << day(2, { interval(Interval::min3), interval(Interval::maj3) }) << -1 << "Day Two"
                                   << "Minor 3rd, Major 3rd"
                                   << "Today's Intervals"
                                   << "interval";
        QTest::newRow("chords") << day(25, { chord(Chord::dom7) }) << -1 << "Day Twenty-Five"
                                << "Dominant 7th"
                                << "Today's Chords"
                                << "chord";
        // displayMode 2 names notes in solfège with sharps, so D sharp reads Re♯; the next row
        // leaves the setting unset and the same note reads E♭.
        QTest::newRow("notes in solfège with sharps")
            << day(7, { note(Note::c), note(Note::dsharp) }) << 2 << "Day Seven"
            << "Do, Re♯"
            << "Today's Notes"
            << "note";
        QTest::newRow("notes with no style stored read as flats")
            << day(7, { note(Note::c), note(Note::dsharp) }) << -1 << "Day Seven"
            << "C, E♭"
            << "Today's Notes"
            << "note";
        // Items are listed once per question, not once per distinct note, so A3 and A5 both
        // appear.
        QTest::newRow("one note in two octaves is named twice")
            << day(1, { note(Note::a, 3), note(Note::a, 5) }) << 0 << "Day One"
            << "A, A"
            << "Today's Notes"
            << "note";
        // An empty day still reads as a notes day, with an empty item list.
        QTest::newRow("a day without items") << day(3, {}) << -1 << "Day Three"
                                             << ""
                                             << "Today's Notes"
                                             << "note";
    }
    void showsTheDay()
    {
        QFETCH(LearningDay, shown);
        QFETCH(int, displayMode);
        QFETCH(QString, dayText);
        QFETCH(QString, items);
        QFETCH(QString, kind);
        QFETCH(QString, explained);
        MenuFixture menus;
        // Only non-negative modes are stored, so the -1 rows test the default naming.
        if (displayMode >= 0)
            menus.settings.defaults().set(QStringLiteral("displayMode"), displayMode);
        DayPreviewViewController preview;
        // The day is set before the view loads, and the labels are read only after
        // loadViewIfNeeded.
        preview.setDay(shown);
        preview.loadViewIfNeeded();
        QCOMPARE(preview.dayLabel()->text(), dayText);
        QCOMPARE(preview.questionsLabel()->text(), items);
        QCOMPARE(preview.questionTypeLabel()->text(), kind);
        QCOMPARE(preview.timeLabel()->text(), QStringLiteral("15"));
        QCOMPARE(preview.numQuestionsLabel()->text(), QStringLiteral("25"));
        QVERIFY(preview.explanationLabel()->text().contains(explained));
        // The explanation must name the day's kind and must never mention pitch, in any mode.
        QVERIFY(!preview.explanationLabel()->text().contains(QStringLiteral("pitch")));
        QCOMPARE(preview.startButton()->trainingMode(), shown.trainingMode());
    }

    void startHandsTheGameTheDay()
    {
        MenuFixture menus;
        // Index 3 of chordDays is expected to carry day number 4, as the learningDayNumber check
        // below requires.
        const LearningDay chords = LearningDataProvider::chordDays().at(3);
        DayPreviewViewController preview;
        preview.setDay(chords);
        auto* game = new GameViewController;
        StoryboardSegue segue(DayPreviewViewController::gameSegueIdentifier, &preview, game);
        // Preparing the game segue by hand, with no sender, is enough for the preview to fill the
        // game's config, leave practice off and become its transitioning delegate.
        preview.prepare(segue, {});
        QVERIFY(game->gameConfig());
        const GameConfig& config = *game->gameConfig();
        QCOMPARE(config.trainingMode, TrainingMode(TrainingMode::chords));
        QCOMPARE(config.learningDayNumber, std::optional<int>(4));
        QCOMPARE(config.timeToAnswer, 15.0);
        QCOMPARE(config.numQuestions, 25);
        QCOMPARE(config.possibleQuestions, chords.possibleQuestions);
        QVERIFY(!game->practiceModeOn());
        QCOMPARE(game->transitioningDelegate(), &preview);
        // The game was made with new and never presented, so the test deletes it.
        delete game;
    }

    void edgeSwipeBackToTheList_data()
    {
        QTest::addColumn<double>("drag");
        QTest::addColumn<bool>("dismissed");
        // The dismissal threshold lies between these two rows: a drag of 120 returns the preview,
        // one of 121 dismisses it.
        QTest::newRow("120 points snap back") << 120.0 << false;
        QTest::newRow("121 points dismiss") << 121.0 << true;
        QTest::newRow("to the left snaps back") << -50.0 << false;
    }
    void edgeSwipeBackToTheList()
    {
        QFETCH(double, drag);
        QFETCH(bool, dismissed);
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        MenuFixture::tapRow(list, 1);
        auto* preview = qobject_cast<DayPreviewViewController*>(menus.top());
        QVERIFY(preview);
        QCOMPARE(preview->transitioningDelegate(), list);
        auto* pan = preview->view()->findChild<ScreenEdgePanGestureRecognizer*>();
        QVERIFY(pan);

        // Began carries an empty point, then changed and ended report the same drag, so the
        // release happens at the final offset.
        pan->deliver(ScreenEdgePanGestureRecognizer::State::began, {});
        QVERIFY(preview->swipeInteractionController()->interactionInProgress());
        pan->deliver(ScreenEdgePanGestureRecognizer::State::changed, QPointF(drag, 10));
        pan->deliver(ScreenEdgePanGestureRecognizer::State::ended, QPointF(drag, 10));
        // 1.5 seconds on the clock lets either the snap-back or the dismissal animation finish
        // before the checks.
        MenuFixture::advance(1.5);
        QCOMPARE(list->presentedViewController() == nullptr, dismissed);
        // Both the list's presented controller and the fixture's top must agree with the expected
        // outcome.
        QCOMPARE(menus.top() == list, dismissed);
    }

    // Each appearance (also the one after a game) brings a new swipe, and only the newest drives.
    void swipeIsReplacedAtEveryAppearance()
    {
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::intervals);
        MenuFixture::tapRow(list, 1);
        auto* preview = qobject_cast<DayPreviewViewController*>(menus.top());
        const std::shared_ptr<SwipeInteractionController> first = preview->swipeInteractionController();
        QVERIFY(first);
        preview->present(new ColoredViewController, false);
        // Presenting a screen over the preview and dismissing it makes the preview appear again,
        // and that appearance must replace the swipe controller.
        preview->dismiss(false);
        QVERIFY(preview->swipeInteractionController() != first);
        // The old edge recognizer must be gone, leaving exactly one on the view.
        QCOMPARE(preview->view()->findChildren<ScreenEdgePanGestureRecognizer*>().size(), 1);

        auto* pan = preview->view()->findChild<ScreenEdgePanGestureRecognizer*>();
        pan->deliver(ScreenEdgePanGestureRecognizer::State::began, {});
        // A 300 point drag, well past the threshold, dismisses only if the newest swipe is the one
        // wired to the recognizer.
        pan->deliver(ScreenEdgePanGestureRecognizer::State::changed, QPointF(300, 0));
        pan->deliver(ScreenEdgePanGestureRecognizer::State::ended, QPointF(300, 0));
        MenuFixture::advance(1.5);
        QCOMPARE(menus.top(), list);
    }

    void backButtonSlidesBackOnItsOwn()
    {
        MenuFixture menus;
        SelectDayViewController* list = menus.openDays(TrainingMode::chords);
        MenuFixture::tapRow(list, 1);
        auto* preview = qobject_cast<DayPreviewViewController*>(menus.top());
        menus.tap(preview->closeButton());
        // At 0.3 seconds the preview has moved right but is not yet gone; by 0.8 seconds the list
        // is on top again, with no gesture involved.
        MenuFixture::advance(0.3);
        QVERIFY(preview->view()->x() > 0);
        MenuFixture::advance(0.5);
        QCOMPARE(menus.top(), list);
    }
};

QTEST_MAIN(DayPreviewTest)
#include "DayPreviewTest.moc"
