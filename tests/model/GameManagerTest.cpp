/*
 * Unit tests that drive GameManager only through answer() and check its public state:
 * questionNumber, currentQuestion, previousQuestion, numCorrect and correctFractions, a map from
 * an answer name to a (correct, asked) pair. Each game is built from a GameConfig whose last field
 * is the question count, where -1 means endless practice. The shared TemporarySettings is reset
 * before every test, so a displayMode set in one test never reaches the next.
 */
#include "model/GameManager.h"
#include "TemporarySettings.h"

#include <QTest>

namespace {

QuestionPtr note(Note n, int octave = 4)
{
    return std::make_shared<SolvaneQuestion>(Pitch { n, octave }, Pitch { Note::none, 4 });
}

QuestionPtr interval(Interval i, Note root = Note::c)
{
    return std::make_shared<IntervalQuestion>(TrainingMode::intervals, Pitch { root, 4 }, i);
}

QuestionPtr chord(Chord c)
{
    return std::make_shared<ChordQuestion>(TrainingMode::chords, Pitch { Note::c, 4 }, c);
}

// The count goes last; the tests below pass 3, 5, 10, 25 or -1.
GameConfig config(TrainingMode mode, QList<QuestionPtr> questions, int count)
{
    return GameConfig { mode, std::nullopt, 15, std::move(questions), count };
}

}

class GameManagerTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    // Runs before each test function, which clears any displayMode set earlier.
    void init() { settings.reset(); }

    void gameOfThreeQuestionsEndsAfterTheThirdAnswer()
    {
        GameManager game(config(TrainingMode::solvane, { note(Note::c), note(Note::d) }, 3));
        QCOMPARE(game.questionNumber, 1);
        QVERIFY(game.currentQuestion);
        QVERIFY(!game.previousQuestion);

        game.answer("C");
        game.answer("C");
        // Two answers have moved the game to its third and final question.
        QCOMPARE(game.questionNumber, 3);
        const QuestionPtr third = game.currentQuestion;
        game.answer("C");
        // After the last answer, currentQuestion is cleared while questionNumber stays at the
        // count and previousQuestion keeps the last question.
        QVERIFY(!game.currentQuestion);
        QVERIFY(game.isOver());
        QCOMPARE(game.questionNumber, 3);
        QCOMPARE(game.previousQuestion, third);

        // The tallies are copied so the test can show that answers after the end return false and
        // change nothing.
        const auto tallies = game.correctFractions;
        const int correct = game.numCorrect;
        QVERIFY(!game.answer("C"));
        QVERIFY(!game.answer("D"));
        QCOMPARE(game.correctFractions, tallies);
        QCOMPARE(game.numCorrect, correct);
    }

    void answersAreJudged_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("key");
        // The current question is C♯4, a minor third, or a minor chord; the style is sharps.
        QTest::newRow("flat name") << 0 << "D♭" << true << "C♯";
        QTest::newRow("solfege flat name") << 0 << "Re♭" << true << "C♯";
        QTest::newRow("sharp name") << 0 << "C♯" << true << "C♯";
        QTest::newRow("other note") << 0 << "D" << false << "C♯";
        QTest::newRow("note timeout") << 0 << "incorrect" << false << "C♯";
        QTest::newRow("interval code") << 1 << "m3" << true << "m3";
        QTest::newRow("interval case matters") << 1 << "M3" << false << "m3";
        QTest::newRow("interval full name") << 1 << "Minor 3rd" << false << "m3";
        QTest::newRow("interval timeout") << 1 << "incorrect" << false << "m3";
        QTest::newRow("chord code") << 2 << "min" << true << "min";
        QTest::newRow("chord of another kind") << 2 << "maj" << false << "min";
        QTest::newRow("chord timeout") << 2 << "incorrect" << false << "min";
    }

    void answersAreJudged()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QFETCH(QString, key);
        // displayMode 0 gives the sharp style, so a right "D♭" is still tallied under "C♯".
        settings.defaults().set("displayMode", 0);
        const TrainingMode trainingMode = *TrainingMode::fromRawValue(mode);
        const QuestionPtr question = mode == 0 ? note(Note::csharp) : mode == 1 ? interval(Interval::min3) : chord(Chord::min);
        GameManager game(config(trainingMode, { question }, 5));
        QCOMPARE(game.answer(answer), right);
        QCOMPARE(game.numCorrect, right ? 1 : 0);
        QCOMPARE(game.correctFractions.size(), 1);
        // The tally is keyed by the question's name in the current style, not by the answer given:
        // right gives (1, 1) and wrong gives (0, 1).
        QCOMPARE(game.correctFractions.value(key), std::make_pair(right ? 1 : 0, 1));
    }

    void talliesAddUpPerAnswerName()
    {
        GameManager game(config(TrainingMode::intervals, { interval(Interval::min3) }, 10));
        QVERIFY(game.answer("m3"));
        QVERIFY(!game.answer("P5"));
        // The wrong "P5" counts under "m3", the question's name, so one right and one wrong give
        // (1, 2).
        QCOMPARE(game.correctFractions.value("m3"), std::make_pair(1, 2));
        QCOMPARE(game.numCorrect, 1);
    }

    void noteTalliesUseTheStyleCurrentWhenAnswered()
    {
        GameManager game(config(TrainingMode::solvane, { note(Note::asharp) }, 10));
        game.answer("B♭");
        // With the default style the A♯ question was named "B♭"; after the switch the same
        // question is tallied under "A♯", so each tally uses the style at the moment of answering.
        settings.defaults().set("displayMode", 0);
        game.answer("A♯");
        QCOMPARE(game.correctFractions.value("B♭"), std::make_pair(1, 1));
        QCOMPARE(game.correctFractions.value("A♯"), std::make_pair(1, 1));
    }

    void endlessPracticeKeepsDrawing()
    {
        GameManager game(config(TrainingMode::chords, { chord(Chord::maj), chord(Chord::dim) }, -1));
        // With a count of -1 the game never ends: 500 answers lead to question 501 with a question
        // still current.
        for (int i = 0; i < 500; ++i)
            game.answer("maj");
        QVERIFY(game.currentQuestion);
        QCOMPARE(game.questionNumber, 501);
    }

    void drawsAreUniformWithRepetition()
    {
        const QList<QuestionPtr> questions { chord(Chord::maj), chord(Chord::min), chord(Chord::aug) };
        GameManager game(config(TrainingMode::chords, questions, -1));
        QMap<Question*, int> counts;
        bool repeated = false;
        // Over 3000 draws from three questions each should appear about 1000 times; the 850 to
        // 1150 bounds allow for chance, and at least one draw must repeat the question just asked.
        for (int i = 0; i < 3000; ++i) {
            ++counts[game.currentQuestion.get()];
            const QuestionPtr before = game.currentQuestion;
            game.answer("maj");
            repeated = repeated || game.currentQuestion == before;
        }
        QVERIFY(repeated);
        for (const QuestionPtr& question : questions)
            QVERIFY2(counts.value(question.get()) > 850 && counts.value(question.get()) < 1150, "about a third each");
    }

    void emptyListIsOverFromTheStart()
    {
        // An empty list leaves no current question, yet questionNumber still starts at 1 and
        // answers are refused without tallies.
        GameManager game(config(TrainingMode::solvane, {}, 25));
        QVERIFY(!game.currentQuestion);
        QCOMPARE(game.questionNumber, 1);
        QVERIFY(!game.answer("C"));
        QVERIFY(game.correctFractions.isEmpty());
    }

    void drawingGivesARandomRootItsOwnNote()
    {
        // A root of Note::none with octave 5 asks the draw to pick a root note while keeping the
        // octave.
        const auto question = std::make_shared<IntervalQuestion>(TrainingMode::intervals, Pitch { Note::none, 5 }, Interval::maj3);
        GameManager game(config(TrainingMode::intervals, { question }, -1));
        QSet<int> roots;
        for (int i = 0; i < 200; ++i) {
            // The list holds only this IntervalQuestion, so every drawn question is one; over 200
            // draws more than one root must appear.
            const auto* current = static_cast<IntervalQuestion*>(game.currentQuestion.get());
            QVERIFY(current->root.note != Note::none);
            QCOMPARE(current->root.octave, 5);
            roots << current->root.note.rawValue();
            game.answer("M3");
        }
        QVERIFY(roots.size() > 1);
    }
};

QTEST_GUILESS_MAIN(GameManagerTest)
#include "GameManagerTest.moc"
