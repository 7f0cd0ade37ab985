/*
 * Tests the question types: names per display style, equality and hashing by fields, random-root
 * drawing, and how a learning day takes its mode. makeQuestion() builds a fresh question for each
 * named case, so equality rows compare separate objects picked by name. Equality is checked both
 * ways and, when equal, the hashes must match, while a separate sweep checks that note-question
 * hashes never collide over the full range of pitch and reference. init() resets settings before
 * each slot.
 */
#include "model/Question.h"
#include "TemporarySettings.h"
#include "model/LearningDay.h"

#include <QSet>
#include <QTest>

#include <functional>
#include <map>

namespace {

// The factory map is static and built once, but each lookup calls its lambda, so every call
// returns a new object; at() throws for a name not listed, so rows must use these keys.
QuestionPtr makeQuestion(const QString& name)
{
    static const std::map<QString, std::function<QuestionPtr()>> questions {
        { "C4",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 4 }, Pitch { Note::none, 4 });
            } },
        { "C4 again",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 4 }, Pitch { Note::none, 4 });
            } },
        // No reference, its octave following the pitch's: a comparison that lets the two octaves cancel out
        // takes it for C4.
        { "C5",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 5 }, Pitch { Note::none, 5 });
            } },
        { "A#4",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::asharp, 4 }, Pitch { Note::none, 4 });
            } },
        { "C4 after A4",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 4 }, Pitch { Note::a, 4 });
            } },
        { "A4 after C4",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::a, 4 }, Pitch { Note::c, 4 });
            } },
        { "C4 after C5",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 4 }, Pitch { Note::c, 5 });
            } },
        { "C5 after C4",
            [] {
                return std::make_shared<SolvaneQuestion>(Pitch { Note::c, 5 }, Pitch { Note::c, 4 });
            } },
        { "M3 on D3",
            [] {
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::d, 3 }, Interval::maj3);
            } },
        { "M3 on D3 again",
            [] {
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::d, 3 }, Interval::maj3);
            } },
        { "m3 on D3",
            [] {
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::d, 3 }, Interval::min3);
            } },
        { "M3 on E3",
            [] {
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::e, 3 }, Interval::maj3);
            } },
        { "M3 on D4",
            [] {
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::d, 4 }, Interval::maj3);
            } },
        { "M3 on a root drawn as D3",
            [] {
                // Built with a random root, then given D as if drawn, so it should compare like
                // the fixed D3 question.
                auto question = std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::none, 3 }, Interval::maj3);
                question->root.note = Note::d;
                return question;
            } },
        { "interval 4 on C4",
            [] {
                // Interval and chord raw value 4 are the same number, so only the question kind
                // can tell them apart.
                return std::make_shared<IntervalQuestion>(
                    TrainingMode::intervals, Pitch { Note::c, 4 }, *Interval::fromRawValue(4));
            } },
        { "chord 4 on C4",
            [] {
                return std::make_shared<ChordQuestion>(
                    TrainingMode::chords, Pitch { Note::c, 4 }, *Chord::fromRawValue(4));
            } },
    };
    return questions.at(name)();
}

}

class QuestionTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void init() { settings.reset(); }

    void noteQuestionNamesFollowTheStyle()
    {
        // The default style is flats, so A♯ reads B♭ until displayMode is set to 0 (sharps).
        const SolvaneQuestion question({ Note::asharp, 4 }, { Note::none, 4 });
        QCOMPARE(question.description(), QString("B♭"));
        QCOMPARE(question.answerName(), QString("B♭"));
        // Both names read the setting at each call, so the same object changes its text.
        settings.defaults().set("displayMode", 0);
        QCOMPARE(question.description(), QString("A♯"));
        QCOMPARE(question.answerName(), QString("A♯"));
    }

    void rootQuestionsNameTheirItem()
    {
        // description() gives the full name and answerName() the short code.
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
        // Each field alone, pitch octave, pitch note or reference, breaks equality.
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

    // Pairs of questions by name (see makeQuestion) and whether they are equal.
    void questionEquality_data()
    {
        // Names are looked up in makeQuestion; "equal" is the expected result of comparing both
        // ways.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same note question") << "C4"
                                            << "C4 again" << true;
        QTest::newRow("C4 and C5 without a reference") << "C4"
                                                       << "C5" << false;
        QTest::newRow("pitch and reference swapped") << "C4 after A4"
                                                     << "A4 after C4" << false;
        QTest::newRow("octaves of pitch and reference swapped") << "C4 after C5"
                                                                << "C5 after C4" << false;
        QTest::newRow("with and without a reference") << "C4"
                                                      << "C4 after A4" << false;
        QTest::newRow("note and octave with equal numbers") << "A#4"
                                                            << "C4" << false;
        QTest::newRow("same interval question") << "M3 on D3"
                                                << "M3 on D3 again" << true;
        QTest::newRow("another interval") << "M3 on D3"
                                          << "m3 on D3" << false;
        QTest::newRow("interval and root note swapped") << "M3 on D3"
                                                        << "M3 on E3" << false;
        QTest::newRow("interval one octave up") << "M3 on D3"
                                                << "M3 on D4" << false;
        QTest::newRow("a drawn root is no part of it") << "M3 on a root drawn as D3"
                                                       << "M3 on D3" << true;
        QTest::newRow("interval and chord with equal numbers") << "interval 4 on C4"
                                                               << "chord 4 on C4" << false;
        QTest::newRow("note question and interval question") << "C4"
                                                             << "M3 on D3" << false;
    }
    void questionEquality()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, equal);
        const QuestionPtr a = makeQuestion(first);
        const QuestionPtr b = makeQuestion(second);
        // Checked both ways so a comparison between different kinds must fail from either side.
        QCOMPARE(*a == *b, equal);
        QCOMPARE(*b == *a, equal);
        // Equal questions must hash equal, so they meet in hashed sets.
        if (equal)
            QCOMPARE(a->hashValue(), b->hashValue());
    }

    // Hash values tell apart every note question the curriculum and the practice options can make.
    void noteQuestionHashesDiffer()
    {
        // 12 notes x 9 octaves x 13 references (none included) x 9 octaves = 12636 questions, each
        // needing its own hash.
        QSet<size_t> hashes;
        int count = 0;
        for (Note note : Note::all()) {
            for (int octave = 0; octave <= 8; ++octave) {
                for (Note reference : Note::allWithNone()) {
                    for (int referenceOctave = 0; referenceOctave <= 8; ++referenceOctave) {
                        hashes.insert(SolvaneQuestion({ note, octave }, { reference, referenceOctave }).hashValue());
                        ++count;
                    }
                }
            }
        }
        QCOMPARE(hashes.size(), count);
    }

    void randomRootIsDrawnAndStaysRandom()
    {
        // A Note::none root marks the question random; each randomizeRootIfNeeded draws a note,
        // keeps octave 3 and keeps the flag, so the next call draws again.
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
        // Only more than one distinct root over 200 draws is required, not all 12.
        QVERIFY(roots.size() > 1);
    }

    void fixedRootNeverChanges()
    {
        // A given root leaves the random flag off, so randomizing never touches it.
        ChordQuestion question(TrainingMode::chords, { Note::d, 3 }, Chord::maj);
        QVERIFY(!question.randomRoot);
        for (int i = 0; i < 50; ++i)
            question.randomizeRootIfNeeded();
        QCOMPARE(question.root, (Pitch { Note::d, 3 }));
    }

    void dayModeComesFromItsFirstQuestion()
    {
        LearningDay empty;
        // An empty day has no first question and reports solvane.
        QCOMPARE(empty.trainingMode(), TrainingMode(TrainingMode::solvane));
        // Fields run number, timeToAnswer, questions, numQuestions; one chord question makes the
        // day's mode chords.
        LearningDay chords { 1, 15,
            { std::make_shared<ChordQuestion>(TrainingMode::chords, Pitch { Note::none, 4 }, Chord::maj) }, 25 };
        QCOMPARE(chords.trainingMode(), TrainingMode(TrainingMode::chords));
    }
};

QTEST_GUILESS_MAIN(QuestionTest)
#include "QuestionTest.moc"
