/*
 * Checks the model enums against fixed tables: the answer names of each training mode under the
 * stored display mode, a mode's names, image, title and colour, the two instrument lists, and the
 * sound presets. Every test function and data row starts from an emptied temporary settings store,
 * so a display mode set by one row never reaches the next.
 */
#include "model/Instrument.h"
#include "model/Sound.h"
#include "TemporarySettings.h"
#include "model/TrainingMode.h"

#include <QTest>

class TrainingModeTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void init() { settings.reset(); }

    void answerNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("displayMode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("notes in solfege sharps")
            << 0 << QVariant(2)
            << QStringList { "Do", "Do♯", "Re", "Re♯", "Mi", "Fa", "Fa♯", "Sol", "Sol♯", "La", "La♯", "Ti" };
        QTest::newRow("notes unset are flats")
            << 0 << QVariant() << QStringList { "C", "D♭", "D", "E♭", "E", "F", "G♭", "G", "A♭", "A", "B♭", "B" };
        QTest::newRow("interval codes")
            << 1 << QVariant(0) << QStringList { "m2", "M2", "m3", "M3", "P4", "A4", "P5", "m6", "M6", "m7", "M7", "O" };
        QTest::newRow("chord codes") << 2 << QVariant(3)
                                     << QStringList { "maj", "min", "aug", "dim", "maj7", "min7", "dom7", "hdim7",
                                            "dim7" };
    }

    void answerNames()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, displayMode);
        QFETCH(QStringList, names);
        // An invalid QVariant leaves the key unset, so that row checks what an empty store gives:
        // the flat names.
        if (displayMode.isValid())
            settings.defaults().set("displayMode", displayMode);
        // The result of fromRawValue is dereferenced without a check; only raw 0 to 2 are valid
        // modes, since raw 3 is nullopt and all() holds three.
        QCOMPARE(TrainingMode::fromRawValue(mode)->answerNames(), names);
    }

    void modeProperties()
    {
        const TrainingMode intervals = TrainingMode::intervals;
        QCOMPARE(intervals.printedName(), QString("intervals"));
        // The prefix goes before the printed name and "_bg" after it: "learn_" gives
        // "learn_intervals_bg".
        QCOMPARE(intervals.imageName("learn_"), QString("learn_intervals_bg"));
        QCOMPARE(intervals.title(), QString("Interval Recognition"));
        QCOMPARE(intervals.color(), (RgbColor { 16, 47, 92 }));
        QCOMPARE(TrainingMode::fromRawValue(3), std::nullopt);
        QCOMPARE(TrainingMode::all().size(), size_t(3));
    }

    void selectableInstruments()
    {
        const auto& rows = Instrument::selectable();
        QCOMPARE(rows.size(), size_t(31));
        QCOMPARE(rows.front(), Instrument(Instrument::voice));
        QCOMPARE(rows.back(), Instrument(Instrument::timpani));
        // Bagpipes stand at both index 10 and 16, so the selectable list may hold one instrument
        // twice; with other left out it has 31 rows against 32 listed.
        QCOMPARE(rows[10], Instrument(Instrument::bagpipes));
        QCOMPARE(rows[16], Instrument(Instrument::bagpipes));
        QVERIFY(std::find(rows.begin(), rows.end(), Instrument(Instrument::other)) == rows.end());
        QCOMPARE(Instrument::listed().size(), size_t(32));
    }

    void instrumentDisplayNames()
    {
        QCOMPARE(Instrument(Instrument::voice).displayName(), QString("Singer"));
        QCOMPARE(Instrument(Instrument::eFlatClarinet).displayName(), QString("E♭ Clarinet player"));
        QCOMPARE(Instrument(Instrument::bariSax).displayName(), QString("Baritone Sax player"));
        QCOMPARE(Instrument::fromRawValue(31), std::nullopt);
    }

    void sounds()
    {
        QCOMPARE(Sound::fromRawValue(6), std::nullopt);
        const Sound synth = *Sound::fromRawValue(4);
        QCOMPARE(synth, Sound(Sound::synth));
        QCOMPARE(synth.soundFontName(), QString("synth"));
        QCOMPARE(synth.preset(), 3);
        // Only synth, raw 4, carries preset 3; each other valid sound among raw 0 to 5 uses preset
        // 0, and raw 6 is out of range.
        for (int raw : { 0, 1, 2, 3, 5 })
            QCOMPARE(Sound::fromRawValue(raw)->preset(), 0);
        QCOMPARE(Sound(Sound::sine).displayName(), QString("Sine Wave"));
    }
};

QTEST_GUILESS_MAIN(TrainingModeTest)
#include "TrainingModeTest.moc"
