/*
 * Checks the music theory tables: the pitches that intervals and chords build above a root, how
 * short codes map to intervals and chords, names and raw-value bounds, and the notes of each
 * scale. Each data slot fills a table of rows that its matching slot fetches and compares, while
 * the other slots loop over every interval and chord. Passing Note::none as the root makes the
 * builders draw a random root, so those checks compare semitone shapes rather than fixed pitches.
 */
#include "model/Chord.h"
#include "model/Interval.h"
#include "model/Scale.h"
#include "TemporarySettings.h"

#include <QTest>

// Registers the vector types with QMetaType so QTest data columns can hold them.
Q_DECLARE_METATYPE(std::vector<Pitch>)
Q_DECLARE_METATYPE(std::vector<Note>)

namespace {

// Turns pitches into semitone distances from the first, counting each as octave*12 plus semitones
// above C; e.g. G3, B3, D4, F4 give 43, 47, 50, 53 and so 0, 4, 7, 10. Empty input yields an empty
// vector, since pitches[0] is only read inside the loop.
std::vector<int> semitoneSteps(const std::vector<Pitch>& pitches)
{
    std::vector<int> steps;
    for (const Pitch& p : pitches)
        steps.push_back(p.octave * 12 + p.note.semitonesAboveC() - (pitches[0].octave * 12 + pitches[0].note.semitonesAboveC()));
    return steps;
}

}

class IntervalChordScaleTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void pitchesAboveARoot_data()
    {
        QTest::addColumn<std::vector<Pitch>>("pitches");
        QTest::addColumn<std::vector<Pitch>>("expected");
        QTest::newRow("major third on D4") << Interval(Interval::maj3).pitches(Note::d, 4)
                                           << std::vector<Pitch> { { Note::d, 4 }, { Note::fsharp, 4 } };
        QTest::newRow("octave on B3") << Interval(Interval::octave).pitches(Note::b, 3)
                                      << std::vector<Pitch> { { Note::b, 3 }, { Note::b, 4 } };
        QTest::newRow("tritone on F4") << Interval(Interval::aug4).pitches(Note::f, 4)
                                       << std::vector<Pitch> { { Note::f, 4 }, { Note::b, 4 } };
        // B8 plus an octave would leave the range, so both expected pitches stay at B8.
        QTest::newRow("octave on B8 is cut") << Interval(Interval::octave).pitches(Note::b, 8)
                                             << std::vector<Pitch> { { Note::b, 8 }, { Note::b, 8 } };
        QTest::newRow("dominant 7th on G3")
            << Chord(Chord::dom7).pitches(Note::g, 3)
            << std::vector<Pitch> { { Note::g, 3 }, { Note::b, 3 }, { Note::d, 4 }, { Note::f, 4 } };
        QTest::newRow("diminished 7th on C4")
            << Chord(Chord::dim7).pitches(Note::c, 4)
            << std::vector<Pitch> { { Note::c, 4 }, { Note::dsharp, 4 }, { Note::fsharp, 4 }, { Note::a, 4 } };
        QTest::newRow("major triad on C4") << Chord(Chord::maj).pitches(Note::c, 4)
                                           << std::vector<Pitch> { { Note::c, 4 }, { Note::e, 4 }, { Note::g, 4 } };
    }

    void pitchesAboveARoot()
    {
        QFETCH(std::vector<Pitch>, pitches);
        QFETCH(std::vector<Pitch>, expected);
        QCOMPARE(pitches, expected);
    }

    void everyChordAndIntervalKeepsItsShapeOverARandomRoot()
    {
        for (Interval interval : Interval::all()) {
            // With Note::none as root a random root is drawn in the given octave, so only its
            // octave, that a real note was drawn, and the shape 0 and semitones() are checked.
            const auto pitches = interval.pitches(Note::none, 3);
            QCOMPARE(pitches[0].octave, 3);
            QVERIFY(pitches[0].note != Note::none);
            QCOMPARE(semitoneSteps(pitches), (std::vector<int> { 0, interval.semitones() }));
        }
        for (Chord chord : Chord::all()) {
            const auto pitches = chord.pitches(Note::none, 4);
            // semitoneOffsets() leaves out the root, so 0 is put in front before comparing.
            std::vector<int> expected { 0 };
            for (int offset : chord.semitoneOffsets())
                expected.push_back(offset);
            QCOMPARE(semitoneSteps(pitches), expected);
        }
    }

    void randomRootsVary()
    {
        QSet<int> roots;
        // 200 draws of a random major-triad root are expected to reach all 12 notes.
        for (int i = 0; i < 200; ++i)
            roots << Chord(Chord::maj).pitches(Note::none, 4)[0].note.rawValue();
        QCOMPARE(roots.size(), 12);
    }

    void codesName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("chord");
        // Codes match exactly and by case: "maj" is a chord but "Maj", "major" and "o" name
        // nothing, and each code names at most one of an interval or a chord; -1 means no match.
        QTest::newRow("maj") << "maj" << -1 << int(Chord::maj);
        QTest::newRow("Maj") << "Maj" << -1 << -1;
        QTest::newRow("major") << "major" << -1 << -1;
        QTest::newRow("Major") << "Major" << -1 << -1;
        QTest::newRow("hdim7") << "hdim7" << -1 << int(Chord::hdim7);
        QTest::newRow("O") << "O" << int(Interval::octave) << -1;
        QTest::newRow("o") << "o" << -1 << -1;
        QTest::newRow("m2") << "m2" << int(Interval::min2) << -1;
        QTest::newRow("M2") << "M2" << int(Interval::maj2) << -1;
        QTest::newRow("A4") << "A4" << int(Interval::aug4) << -1;
    }

    void codesName()
    {
        QFETCH(QString, text);
        QFETCH(int, interval);
        QFETCH(int, chord);
        const auto namedInterval = Interval::withCode(text);
        const auto namedChord = Chord::withCode(text);
        QCOMPARE(namedInterval ? namedInterval->rawValue() : -1, interval);
        QCOMPARE(namedChord ? namedChord->rawValue() : -1, chord);
    }

    void namesAndCodes()
    {
        QCOMPARE(Interval(Interval::perf5).description(), QString("Perfect 5th"));
        QCOMPARE(Interval(Interval::perf5).code(), QString("P5"));
        QCOMPARE(Chord(Chord::hdim7).description(), QString("Half-Diminished 7th"));
        // Raw values just past the end of each list give nullopt.
        QCOMPARE(Interval::fromRawValue(12), std::nullopt);
        QCOMPARE(Chord::fromRawValue(9), std::nullopt);
        QCOMPARE(Scale::fromRawValue(10), std::nullopt);
    }

    void scales_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<std::vector<Note>>("notes");
        // The custom scale is expected to hold no notes.
        QTest::newRow("custom") << int(Scale::custom) << std::vector<Note> {};
        QTest::newRow("major") << int(Scale::major)
                               << std::vector<Note> { Note::c, Note::d, Note::e, Note::f, Note::g, Note::a, Note::b };
        // The expected notes come from the natural minor scale itself, so the two scales must
        // agree.
        QTest::newRow("melodic descending is natural minor")
            << int(Scale::melodicMinorDescending) << Scale(Scale::naturalMinor).notes();
        QTest::newRow("blues") << int(Scale::blues)
                               << std::vector<Note> { Note::c, Note::dsharp, Note::f, Note::fsharp, Note::g,
                                      Note::asharp };
        // Chromatic is expected to be all 12 notes in Note::all() order, C upwards.
        QTest::newRow("chromatic") << int(Scale::chromatic)
                                   << std::vector<Note>(Note::all().begin(), Note::all().end());
    }

    void scales()
    {
        QFETCH(int, scale);
        QFETCH(std::vector<Note>, notes);
        // fromRawValue is dereferenced without a check, so every row must use a valid scale value.
        QCOMPARE(Scale::fromRawValue(scale)->notes(), notes);
    }
};

QTEST_GUILESS_MAIN(IntervalChordScaleTest)
#include "IntervalChordScaleTest.moc"
