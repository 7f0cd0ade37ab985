/*
 * Checks SoundGenerator against a RecordingSampler that records each load, note-on and note-off,
 * with the main Scheduler on a virtual clock so that timed stops fire only when a test advances
 * it. init gives every test fresh settings, a virtual clock and a new sampler, and cleanup
 * destroys the generator and clears the testing factory, so no test inherits another's state.
 * Tests build generators through makeGenerator, which writes the sound setting before
 * constructing. initTestCase leaves the machine with no audio output, so the tests can check that
 * the engine stays stopped while the sampler still receives every note.
 */
#include "sound/SoundGenerator.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "platform/Scheduler.h"

#include <QTemporaryFile>
#include <QTest>

#include <optional>

namespace {

// Marks a row that leaves the transposition setting unwritten, so setTransposition skips it and
// the default applies.
constexpr int unset = -1;

// Builds the question a data row describes: for "interval" and "chord", `item` is the raw interval
// or chord. Any other kind gives a SolvaneQuestion whose reference pitch is Note::none, so it
// sounds only its root when played with reference false.
QuestionPtr makeQuestion(const QString& kind, int note, int octave, int item)
{
    const Pitch root { Note::fromRawValue(note).value(), octave };
    if (kind == QLatin1String("interval"))
        return std::make_shared<IntervalQuestion>(TrainingMode::intervals, root, Interval::fromRawValue(item).value());
    if (kind == QLatin1String("chord"))
        return std::make_shared<ChordQuestion>(TrainingMode::chords, root, Chord::fromRawValue(item).value());
    return std::make_shared<SolvaneQuestion>(root, Pitch { Note::none, 4 });
}

}

class SoundGeneratorTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;
    // Stays open for the whole test case, because ALSA is pointed at its path and QTemporaryFile
    // removes the file when it is destroyed.
    QTemporaryFile emptyAlsaConfiguration;
    std::shared_ptr<RecordingSampler> sampler;
    // Optional so that each test can construct the generator with its own sound after init, and
    // cleanup can destroy it; emplace replaces any earlier generator.
    std::optional<SoundGenerator> generator;

    void setTransposition(int rawValue)
    {
        if (rawValue != unset)
            settings.defaults().set(QStringLiteral("transposition"), rawValue);
    }

    // The sound setting and the generator's sound agree, as when a screen creates the generator.
    SoundGenerator& makeGenerator(Sound sound = Sound::piano)
    {
        settings.defaults().set(QStringLiteral("sound"), sound.rawValue());
        generator.emplace(sound, sampler);
        return *generator;
    }

private slots:
    void initTestCase()
    {
        // No sound device, whatever the machine has: PulseAudio finds no server and ALSA no card.
        QVERIFY(emptyAlsaConfiguration.open());
        qputenv("PULSE_SERVER", "unix:/nonexistent/velk-test");
        // The file is opened first so that fileName() names a file that exists.
        qputenv("ALSA_CONFIG_PATH", emptyAlsaConfiguration.fileName().toLocal8Bit());
    }

    void init()
    {
        settings.reset();
        // On a virtual clock, a timed stop waits for Scheduler::advance, so the tests can look
        // just before and exactly at the stop time.
        Scheduler::main().useVirtualClock();
        sampler = std::make_shared<RecordingSampler>();
    }

    void cleanup()
    {
        generator.reset();
        SoundGenerator::setSamplerFactoryForTesting({});
    }

    // One row per constructor: the factory must win even when the caller passes a sampler of its
    // own.
    void testingFactoryGivesEveryGeneratorItsSampler_data()
    {
        QTest::addColumn<bool>("callerSampler");
        QTest::addColumn<int>("sound");
        QTest::newRow("made from the sound alone, as screens do") << false << int(Sound::cello);
        QTest::newRow("made with a sampler of the caller's") << true << int(Sound::synth);
    }

    void testingFactoryGivesEveryGeneratorItsSampler()
    {
        QFETCH(bool, callerSampler);
        QFETCH(int, sound);
        std::vector<Sound> asked;
        // Records every sound the generator asks for and always hands back the test's sampler.
        SoundGenerator::setSamplerFactoryForTesting([&](Sound wanted) {
            asked.push_back(wanted);
            return sampler;
        });

        const Sound chosen = Sound::fromRawValue(sound).value();
        if (callerSampler)
            generator.emplace(chosen, std::make_shared<RecordingSampler>());
        else
            generator.emplace(chosen);
        generator->play(Note::c, 4, 3.0);

        // Exactly one request, for the chosen sound, so in the second row the caller's sampler is
        // replaced rather than used alongside the factory's.
        QCOMPARE(asked, std::vector { chosen });
        QCOMPARE(generator->sampler(), sampler.get());
        QCOMPARE(sampler->loadedName, chosen.soundFontName());
        // The factory's sampler is loaded once, with the font of the chosen sound, and it is the
        // one that receives the played note.
        QCOMPARE(sampler->loadCount, 1);
        QCOMPARE(sampler->noteOns.size(), size_t(1));
    }

    void emptyTestingFactoryRestoresTheUsualSampler()
    {
        int made = 0;
        SoundGenerator::setSamplerFactoryForTesting([&](Sound) {
            ++made;
            return std::make_shared<RecordingSampler>();
        });
        // An empty function clears the factory, so the generator made next must use the sampler it
        // was given and never call the first lambda.
        SoundGenerator::setSamplerFactoryForTesting({});

        auto& soundGenerator = makeGenerator();
        QCOMPARE(made, 0);
        QCOMPARE(soundGenerator.sampler(), sampler.get());
    }

    void questionSoundsTogetherAndStopsAfterThreeSeconds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("note");
        QTest::addColumn<int>("octave");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("transposition");
        QTest::addColumn<int>("sound");
        QTest::addColumn<QList<int>>("noteOns");
        QTest::addColumn<QList<int>>("noteOffs");

        // Held as int so that the rows can stream it into the int column.
        const int c = Note::c;
        // With the note columns: C4 sounds as 60. The rows imply a shift of raw transposition
        // minus 6: 6 gives 0, 8 gives +2 (62), 0 gives −6 (54) and 11 gives +5 (65). Raw 40 is out
        // of range, so C4 stays 60.
        QTest::newRow("note C4, transposition unset")
            << "note" << c << 4 << 0 << unset << 0 << QList { 60 } << QList { 60 };
        QTest::newRow("note C4, transposition C") << "note" << c << 4 << 0 << 6 << 0 << QList { 60 } << QList { 60 };
        QTest::newRow("note C4, transposition D") << "note" << c << 4 << 0 << 8 << 0 << QList { 62 } << QList { 62 };
        QTest::newRow("note C4, transposition F# goes down to F#3")
            << "note" << c << 4 << 0 << 0 << 0 << QList { 54 } << QList { 54 };
        QTest::newRow("note C4, transposition F goes up")
            << "note" << c << 4 << 0 << 11 << 0 << QList { 65 } << QList { 65 };
        QTest::newRow("note C4, invalid transposition")
            << "note" << c << 4 << 0 << 40 << 0 << QList { 60 } << QList { 60 };
        // Cello drops 24, so C4 becomes 36. C1 would drop below the floor and stays at 12.
        QTest::newRow("cello note C4") << "note" << c << 4 << 0 << unset << 2 << QList { 36 } << QList { 36 };
        QTest::newRow("cello note C1 stays at the floor")
            << "note" << c << 1 << 0 << unset << 2 << QList { 12 } << QList { 12 };
        QTest::newRow("major chord C4") << "chord" << c << 4 << int(Chord::maj) << unset << 0 << QList { 60, 64, 67 }
                                        << QList { 60, 64, 67 };
        QTest::newRow("major chord C4, transposition D")
            << "chord" << c << 4 << int(Chord::maj) << 8 << 0 << QList { 62, 66, 69 } << QList { 62, 66, 69 };
        // G3 is 55; the cello drop gives 31, and the seventh chord adds 4, 7 and 10 to give 31,
        // 35, 38, 41. For the fifth, A3 (57) shifted −6 gives 51, plus 7 gives 58.
        QTest::newRow("dominant seventh G3, cello") << "chord" << int(Note::g) << 3 << int(Chord::dom7) << unset << 2
                                                    << QList { 31, 35, 38, 41 } << QList { 31, 35, 38, 41 };
        QTest::newRow("perfect fifth A3, transposition F#") << "interval" << int(Note::a) << 3 << int(Interval::perf5)
                                                            << 0 << 0 << QList { 51, 58 } << QList { 51, 58 };
        // The third above B8 (119) is played as 119 again. The two strikes share one pitch, so the
        // timed stop releases it once.
        QTest::newRow("major third on B8 sounds B8 twice, stops it once")
            << "interval" << int(Note::b) << 8 << int(Interval::maj3) << unset << 0 << QList { 119, 119 }
            << QList { 119 };
    }

    void questionSoundsTogetherAndStopsAfterThreeSeconds()
    {
        QFETCH(QString, kind);
        QFETCH(int, note);
        QFETCH(int, octave);
        QFETCH(int, item);
        QFETCH(int, transposition);
        QFETCH(int, sound);
        QFETCH(QList<int>, noteOns);
        QFETCH(QList<int>, noteOffs);

        setTransposition(transposition);
        auto& soundGenerator = makeGenerator(Sound::fromRawValue(sound).value());
        const QuestionPtr question = makeQuestion(kind, note, octave, item);
        // With reference false, the question's own pitches sound.
        soundGenerator.play(question.get(), false);

        QCOMPARE(RecordingSampler::numbers(sampler->noteOns), noteOns);
        for (const auto& on : sampler->noteOns) {
            // All notes are struck together: velocity 80, channel 0, at time 0.
            QCOMPARE(on.velocity, 80);
            QCOMPARE(on.channel, 0);
            QCOMPARE(on.time, 0.0);
        }
        // Half a second before the stop is due, nothing has been released yet.
        Scheduler::main().advance(2.5);
        QVERIFY(sampler->noteOffs.empty());
        Scheduler::main().advance(0.5);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), noteOffs);
        for (const auto& off : sampler->noteOffs) {
            QCOMPARE(off.channel, 0);
            // Every release lands at 3.0 on the virtual clock, the question's duration.
            QCOMPARE(off.time, 3.0);
        }
    }

    // The second strike of C4 at time 1 raises the count for 60 to 2. The first strike's timer at
    // 3.0 must not release it; only the second strike's timer at 4.0 does, once.
    void secondStrikeOwnsTheStop()
    {
        auto& soundGenerator = makeGenerator();
        soundGenerator.play(Note::c, 4, 3.0);
        Scheduler::main().advance(1.0);
        soundGenerator.play(Note::c, 4, 3.0);
        QCOMPARE(soundGenerator.noteMap().at(60), 2);

        Scheduler::main().advance(2.5);
        QVERIFY2(sampler->noteOffs.empty(), "the first strike's timer must not cut the second strike short");
        Scheduler::main().advance(1.5);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), QList { 60 });
        QCOMPARE(sampler->noteOffs.front().time, 4.0);
    }

    void stopAllReleasesEveryPitchOfTheTable_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<QList<int>>("noteOffs");
        QList<int> piano;
        for (int number = 12; number <= 119; ++number)
            piano.append(number);
        // Octave 0 is below the cello's lowering, octave 1 falls to the floor, the rest drop 24.
        QList<int> cello;
        for (int number = 12; number <= 23; ++number)
            cello.append(number);
        // Twelve entries of 12, one for each note of octave 1 pressed against the floor.
        cello.append(QList<int>(12, 12));
        for (int number = 12; number <= 95; ++number)
            cello.append(number);
        QTest::newRow("piano: 12 to 119") << 0 << piano;
        QTest::newRow("cello: two octaves lower, floor of 12") << 2 << cello;
    }

    void stopAllReleasesEveryPitchOfTheTable()
    {
        QFETCH(int, sound);
        QFETCH(QList<int>, noteOffs);
        // Transposition D is set even though the piano list stays 12 to 119 unshifted: stopAll
        // releases the raw table.
        setTransposition(8);
        auto& soundGenerator = makeGenerator(Sound::fromRawValue(sound).value());
        // The table runs from 12 to 119, so 108 pitches.
        soundGenerator.stopAll();

        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), noteOffs);
        // stopAll also empties the count of sounding notes.
        QVERIFY(soundGenerator.noteMap().empty());
    }

    void pendingTimedStopStillFiresAfterStopAll()
    {
        auto& soundGenerator = makeGenerator();
        soundGenerator.play(Note::e, 4, 3.0);
        soundGenerator.stopAll();
        // stopAll released all 108 pitches, but the count of one strike on E4 (64) survives it.
        QCOMPARE(sampler->noteOffs.size(), size_t(108));
        QCOMPARE(soundGenerator.noteMap().at(64), 1);

        Scheduler::main().advance(3.0);
        // The pending timer still fires after stopAll and adds one more release, for 64.
        QCOMPARE(sampler->noteOffs.size(), size_t(109));
        QCOMPARE(sampler->noteOffs.back().number, 64);
    }

    void referenceFlagChoosesThePitch_data()
    {
        QTest::addColumn<bool>("reference");
        QTest::addColumn<int>("expected");
        QTest::newRow("reference: C4") << true << 60;
        QTest::newRow("question: E4") << false << 64;
    }

    void referenceFlagChoosesThePitch()
    {
        QFETCH(bool, reference);
        QFETCH(int, expected);
        auto& soundGenerator = makeGenerator();
        // The first pitch is the question (E4, 64) and the second the reference (C4, 60).
        const SolvaneQuestion question(Pitch { Note::e, 4 }, Pitch { Note::c, 4 });
        soundGenerator.play(&question, reference);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOns), QList { expected });
    }

    void referenceFlagIsIgnoredByIntervals()
    {
        auto& soundGenerator = makeGenerator();
        const IntervalQuestion question(TrainingMode::intervals, Pitch { Note::c, 4 }, Interval::perf4);
        soundGenerator.play(&question, true);
        // An interval sounds both its notes, C4 and the fourth above (65), whatever the flag says.
        QCOMPARE(RecordingSampler::numbers(sampler->noteOns), (QList { 60, 65 }));
    }

    void noQuestionPlaysNothing()
    {
        auto& soundGenerator = makeGenerator();
        soundGenerator.play(nullptr, true);
        // A null question sounds nothing and leaves no timer behind, even five seconds on.
        Scheduler::main().advance(5.0);
        QVERIFY(sampler->noteOns.empty());
        QVERIFY(sampler->noteOffs.empty());
    }

    void soundLoadsItsFontAndPreset_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preset");
        QTest::newRow("piano") << 0 << "piano" << 0;
        QTest::newRow("guitar") << 1 << "guitar" << 0;
        QTest::newRow("cello") << 2 << "cello" << 0;
        QTest::newRow("flute") << 3 << "flute" << 0;
        // Raw sounds 0 to 5 in order; only the synth loads a preset other than 0.
        QTest::newRow("synth at preset 3") << 4 << "synth" << 3;
        QTest::newRow("sine") << 5 << "sine" << 0;
    }

    void soundLoadsItsFontAndPreset()
    {
        QFETCH(int, sound);
        QFETCH(QString, name);
        QFETCH(int, preset);
        auto& soundGenerator = makeGenerator(Sound::fromRawValue(sound).value());
        QCOMPARE(sampler->loadCount, 1);
        QCOMPARE(sampler->loadedName, name);
        QCOMPARE(sampler->loadedPreset, preset);
        QCOMPARE(soundGenerator.sound(), Sound::fromRawValue(sound).value());
        // Constructing a generator loads its sampler but does not start the engine.
        QVERIFY(!soundGenerator.engine()->isRunning());
    }

    void keyReleaseStopsTheKeyInThreeOctaves_data()
    {
        QTest::addColumn<int>("transposition");
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("note");
        QTest::addColumn<QList<int>>("noteOffs");
        // The key is played at octave 6 and then stopped at octaves 4, 5 and 6. G gives 67, 79,
        // 91. B shifted +5 gives 76, 88, 100. Cello C drops 24 to give 36, 48, 60.
        QTest::newRow("G, transposition unset") << unset << 0 << int(Note::g) << QList { 67, 79, 91 };
        QTest::newRow("B, transposition F crosses into the next octave")
            << 11 << 0 << int(Note::b) << QList { 76, 88, 100 };
        QTest::newRow("C, cello") << unset << 2 << int(Note::c) << QList { 36, 48, 60 };
    }

    void keyReleaseStopsTheKeyInThreeOctaves()
    {
        QFETCH(int, transposition);
        QFETCH(int, sound);
        QFETCH(int, note);
        QFETCH(QList<int>, noteOffs);
        setTransposition(transposition);
        auto& soundGenerator = makeGenerator(Sound::fromRawValue(sound).value());
        const Note key = Note::fromRawValue(note).value();

        soundGenerator.play(key, 6, 1000.0);
        for (int octave : { 4, 5, 6 })
            soundGenerator.stopNote(key, octave);

        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), noteOffs);
        // The last release is the octave-6 note that was actually played, so the stop reaches the
        // sounding pitch.
        QCOMPARE(sampler->noteOffs.back().number, sampler->noteOns.front().number);
        for (const auto& off : sampler->noteOffs)
            QCOMPARE(off.time, 0.0);
    }

    // A4 (69) is stopped by hand at 0 and struck again at 10, so its two timers fall due at 1000
    // and 1010. At 1005, only the manual stop has happened, because the first timer gave way to
    // the second strike. By 1015, the second timer has released it.
    void heldKeyStruckAgainKeepsSoundingPastTheFirstStop()
    {
        auto& soundGenerator = makeGenerator();
        soundGenerator.play(Note::a, 4, 1000.0);
        soundGenerator.stopNote(Note::a, 4);
        Scheduler::main().advance(10.0);
        soundGenerator.play(Note::a, 4, 1000.0);
        Scheduler::main().advance(995.0);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), QList { 69 });
        Scheduler::main().advance(10.0);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), (QList { 69, 69 }));
    }

    void failedEngineStartIsIgnored()
    {
        auto& soundGenerator = makeGenerator();
        // With no output device, start fails quietly: the engine stays stopped while notes still
        // reach the sampler and their timed stops still fire.
        soundGenerator.start();
        QVERIFY(!soundGenerator.engine()->isRunning());

        soundGenerator.play(Note::c, 4, 3.0);
        Scheduler::main().advance(3.0);
        QCOMPARE(RecordingSampler::numbers(sampler->noteOns), QList { 60 });
        QCOMPARE(RecordingSampler::numbers(sampler->noteOffs), QList { 60 });
    }

    void timedStopAfterTheGeneratorIsGoneDoesNothing()
    {
        auto& soundGenerator = makeGenerator();
        soundGenerator.play(Note::c, 4, 3.0);
        // The generator is destroyed while its timed stop is still scheduled.
        generator.reset();
        // The timed stop is still due (with, perhaps, the end of an output still being opened).
        QVERIFY(Scheduler::main().pendingTaskCount() >= 1);

        Scheduler::main().advance(3.0);
        QVERIFY(sampler->noteOffs.empty());
        // Running the orphaned timer releases nothing and leaves no task behind.
        QCOMPARE(Scheduler::main().pendingTaskCount(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(SoundGeneratorTest)
#include "SoundGeneratorTest.moc"
