#include "model/LearningDay.h"
#include "model/Question.h"
#include "TemporarySettings.h"

#include <QTest>

class QuestionTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void init() { settings.reset(); }

    void noteQuestionNamesFollowTheStyle()
    {
        const SolvaneQuestion question({ Note::asharp, 4 }, { Note::none, 4 });
        QCOMPARE(question.description(), QString("B♭"));
        QCOMPARE(question.answerName(), QString("B♭"));
        settings.defaults().set("displayMode", 0);
        QCOMPARE(question.description(), QString("A♯"));
        QCOMPARE(question.answerName(), QString("A♯"));
    }

    void rootQuestionsNameTheirItem()
    {
        const IntervalQuestion fifth(TrainingMode::intervals, { Note::c, 4 }, Interval::perf5);
        QCOMPARE(fifth.description(), QString("Perfect 5th"));
        QCOMPARE(fifth.answerName(), QString("P5"));
        const ChordQuestion minor(TrainingMode::chords, { Note::c, 4 }, Chord::min7);
        QCOMPARE(minor.description(), QString("Minor 7th"));
        QCOMPARE(minor.answerName(), QString("min7"));
    }

    void equalityFollowsTheFields()
    {
        const SolvaneQuestion c4({ Note::c, 4 }, { Note::none, 4 });
        QVERIFY(c4 == SolvaneQuestion({ Note::c, 4 }, { Note::none, 4 }));
        QVERIFY(!(c4 == SolvaneQuestion({ Note::c, 5 }, { Note::none, 4 })));
        QVERIFY(!(c4 == SolvaneQuestion({ Note::d, 4 }, { Note::none, 4 })));
        QVERIFY(!(c4 == SolvaneQuestion({ Note::c, 4 }, { Note::a, 4 })));

        const IntervalQuestion third(TrainingMode::intervals, { Note::d, 3 }, Interval::maj3);
        QVERIFY(third == IntervalQuestion(TrainingMode::intervals, { Note::d, 3 }, Interval::maj3));
        QVERIFY(!(third == IntervalQuestion(TrainingMode::intervals, { Note::d, 3 }, Interval::min3)));
        QVERIFY(!(third == IntervalQuestion(TrainingMode::intervals, { Note::e, 3 }, Interval::maj3)));
        // The field kinds differ, so equal numbers in a note and an octave do not cancel out.
        QVERIFY(!(SolvaneQuestion({ Note::asharp, 4 }, { Note::none, 4 })
            == SolvaneQuestion({ Note::c, 4 }, { Note::none, 4 })));
    }

    void randomRootIsDrawnAndStaysRandom()
    {
        IntervalQuestion question(TrainingMode::intervals, { Note::none, 3 }, Interval::min3);
        QVERIFY(question.randomRoot);
        QSet<int> roots;
        for (int i = 0; i < 200; ++i) {
            question.randomizeRootIfNeeded();
            QVERIFY(question.root.note != Note::none);
            QCOMPARE(question.root.octave, 3);
            QVERIFY(question.randomRoot);
            roots << question.root.note.rawValue();
        }
        QVERIFY(roots.size() > 1);
    }

    void fixedRootNeverChanges()
    {
        ChordQuestion question(TrainingMode::chords, { Note::d, 3 }, Chord::maj);
        QVERIFY(!question.randomRoot);
        for (int i = 0; i < 50; ++i)
            question.randomizeRootIfNeeded();
        QCOMPARE(question.root, (Pitch { Note::d, 3 }));
    }

    void dayModeComesFromItsFirstQuestion()
    {
        LearningDay empty;
        QCOMPARE(empty.trainingMode(), TrainingMode(TrainingMode::solvane));
        LearningDay chords { 1, 15, { std::make_shared<ChordQuestion>(TrainingMode::chords, Pitch { Note::none, 4 }, Chord::maj) }, 25 };
        QCOMPARE(chords.trainingMode(), TrainingMode(TrainingMode::chords));
    }
};

QTEST_GUILESS_MAIN(QuestionTest)
#include "QuestionTest.moc"
