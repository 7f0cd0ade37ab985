/*
 * Tests Pitch: the sorted table of all pitches, transposition clamped to that table, MIDI numbers
 * that depend on the "sound" setting, ordering, octave-free names and the map encoding. init()
 * resets settings before each slot, so each MIDI row sets its own sound.
 */
#include "model/Pitch.h"
#include "TemporarySettings.h"

#include <QTest>

Q_DECLARE_METATYPE(Pitch)

class PitchTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void init() { settings.reset(); }

    void tableHoldsC0ToB8()
    {
        const auto& table = Pitch::allPitches();
        // 108 pitches are 9 octaves of 12; the index is octave*12 plus semitones above C, e.g. A4
        // is 4*12+9 = 57.
        QCOMPARE(table.size(), size_t(108));
        QCOMPARE(table[0], (Pitch { Note::c, 0 }));
        QCOMPARE(table[12], (Pitch { Note::c, 1 }));
        QCOMPARE(table[57], (Pitch { Note::a, 4 }));
        QCOMPARE(table[107], (Pitch { Note::b, 8 }));
        QVERIFY(std::is_sorted(table.begin(), table.end()));
    }

    void transposed_data()
    {
        QTest::addColumn<Pitch>("from");
        QTest::addColumn<int>("semitones");
        QTest::addColumn<Pitch>("expected");
        QTest::newRow("C4 +2") << Pitch { Note::c, 4 } << 2 << Pitch { Note::d, 4 };
        // A4 is 9 semitones above C, so +3 reaches 12 and rolls into octave 5.
        QTest::newRow("A4 +3 crosses the octave") << Pitch { Note::a, 4 } << 3 << Pitch { Note::c, 5 };
        QTest::newRow("B4 +1") << Pitch { Note::b, 4 } << 1 << Pitch { Note::c, 5 };
        QTest::newRow("C4 -1") << Pitch { Note::c, 4 } << -1 << Pitch { Note::b, 3 };
        // Results are clamped to C0..B8: F8+12 would be F9 and stops at B8.
        QTest::newRow("B8 +1 stays") << Pitch { Note::b, 8 } << 1 << Pitch { Note::b, 8 };
        QTest::newRow("C0 -3 stays") << Pitch { Note::c, 0 } << -3 << Pitch { Note::c, 0 };
        QTest::newRow("F8 +12 stops at B8") << Pitch { Note::f, 8 } << 12 << Pitch { Note::b, 8 };
        // Pitches outside the table, Note::none or octave 9, come back unchanged.
        QTest::newRow("no note is unchanged") << Pitch { Note::none, 4 } << 5 << Pitch { Note::none, 4 };
        QTest::newRow("C9 is unchanged") << Pitch { Note::c, 9 } << -2 << Pitch { Note::c, 9 };
        QTest::newRow("by zero") << Pitch { Note::fsharp, 2 } << 0 << Pitch { Note::fsharp, 2 };
    }

    void transposed()
    {
        QFETCH(Pitch, from);
        QFETCH(int, semitones);
        QFETCH(Pitch, expected);
        QCOMPARE(from.transposed(semitones), expected);
    }

    void midiNoteNumber_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<Pitch>("pitch");
        QTest::addColumn<int>("midi");
        // Piano gives (octave+1)*12 plus semitones above C: C4 is 60, A4 69, and none, counted as
        // 12 above C, gives 72 in octave 4.
        QTest::newRow("piano C4") << 0 << Pitch { Note::c, 4 } << 60;
        QTest::newRow("piano C#4") << 0 << Pitch { Note::csharp, 4 } << 61;
        QTest::newRow("piano B3") << 0 << Pitch { Note::b, 3 } << 59;
        QTest::newRow("piano A4") << 0 << Pitch { Note::a, 4 } << 69;
        QTest::newRow("piano C0") << 0 << Pitch { Note::c, 0 } << 12;
        QTest::newRow("piano B8") << 0 << Pitch { Note::b, 8 } << 119;
        QTest::newRow("piano none in octave 4") << 0 << Pitch { Note::none, 4 } << 72;
        // Sound 2 drops 24 semitones: C4 60 becomes 36. Results under 12 are raised to 12 (B1
        // would give 11, C1 0), while a pitch already under 24 is not lowered, so B0 stays 23.
        QTest::newRow("cello C4 two octaves down") << 2 << Pitch { Note::c, 4 } << 36;
        QTest::newRow("cello C2 to the floor") << 2 << Pitch { Note::c, 2 } << 12;
        QTest::newRow("cello B1 raised to 12") << 2 << Pitch { Note::b, 1 } << 12;
        QTest::newRow("cello C1 raised to 12") << 2 << Pitch { Note::c, 1 } << 12;
        QTest::newRow("cello B0 below 24 kept") << 2 << Pitch { Note::b, 0 } << 23;
        // Sound 1 is expected to give the same numbers as piano.
        QTest::newRow("guitar as piano") << 1 << Pitch { Note::c, 4 } << 60;
    }

    void midiNoteNumber()
    {
        QFETCH(int, sound);
        QFETCH(Pitch, pitch);
        QFETCH(int, midi);
        settings.defaults().set("sound", sound);
        QCOMPARE(int(pitch.midiNoteNumber()), midi);
    }

    void midiNumberFollowsTheSettingAtEachCall()
    {
        const Pitch c4 { Note::c, 4 };
        QCOMPARE(int(c4.midiNoteNumber()), 60);
        // The setting is read at each call, not kept in the pitch.
        settings.defaults().set("sound", 2);
        QCOMPARE(int(c4.midiNoteNumber()), 36);
    }

    void order()
    {
        const Pitch c4 { Note::c, 4 }, cs4 { Note::csharp, 4 }, b4 { Note::b, 4 }, c5 { Note::c, 5 };
        QVERIFY(c4 < cs4 && cs4 < b4 && b4 < c5);
        QVERIFY(c5 > b4);
        QVERIFY(c4 <= c4 && c4 >= c4);
        // none sorts as 12 semitones above C, after B4 and before C5.
        QVERIFY((Pitch { Note::none, 4 }) > b4);
        QVERIFY((Pitch { Note::none, 4 }) < c5);
    }

    void noteNameLeavesOutTheOctave()
    {
        // Names follow the default flats style and carry no octave.
        QCOMPARE((Pitch { Note::asharp, 3 }).noteName(), QString("B♭"));
        QCOMPARE((Pitch { Note::c, 4 }).noteName(), (Pitch { Note::c, 5 }).noteName());
    }

    void encodingRoundTrip()
    {
        const Pitch pitch { Note::gsharp, 7 };
        const QVariantMap encoded = pitch.encoded();
        // The note is stored by raw value (G♯ is 2, counting from F♯ at 0) and the octave as
        // given.
        QCOMPARE(encoded.value("note").toInt(), 2);
        QCOMPARE(encoded.value("octave").toInt(), 7);
        QCOMPARE(Pitch::decoded(encoded), std::optional<Pitch>(pitch));
        // Out-of-range note values and missing keys decode to nullopt.
        QCOMPARE(Pitch::decoded({ { "note", 13 }, { "octave", 4 } }), std::nullopt);
        QCOMPARE(Pitch::decoded({ { "octave", 4 } }), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(PitchTest)
#include "PitchTest.moc"
