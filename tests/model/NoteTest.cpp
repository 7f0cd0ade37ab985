/*
 * Tests Note's naming: parsing text written in any of the four display styles, round-tripping
 * every name, the description picked by the stored "displayMode" setting, the accidental signs,
 * and the raw-value and list order. init() resets the settings before each slot, so a style set by
 * one slot does not carry into the next.
 */
#include "model/Note.h"
#include "TemporarySettings.h"
#include "model/VelkUserDefaults.h"

#include <QTest>

Q_DECLARE_METATYPE(Note)
Q_DECLARE_METATYPE(std::optional<Note>)

class NoteTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void init() { settings.reset(); }

    void textNamesNoteInAnyStyle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Note>>("named");
        // Names must use the Unicode accidentals in letter or solfege form; ASCII "#" and "b",
        // lower case, empty or padded text are rejected.
        QTest::newRow("flat name") << "D♭" << std::optional<Note>(Note::csharp);
        QTest::newRow("solfege flat name") << "Re♭" << std::optional<Note>(Note::csharp);
        QTest::newRow("sharp name") << "C♯" << std::optional<Note>(Note::csharp);
        QTest::newRow("Sol is G") << "Sol" << std::optional<Note>(Note::g);
        QTest::newRow("Sol flat is F sharp") << "Sol♭" << std::optional<Note>(Note::fsharp);
        QTest::newRow("Ti flat is A sharp") << "Ti♭" << std::optional<Note>(Note::asharp);
        // "None" names Note::none, so parsing covers the no-note value too.
        QTest::newRow("None") << "None" << std::optional<Note>(Note::none);
        QTest::newRow("ASCII number sign") << "C#" << std::optional<Note>();
        QTest::newRow("ASCII letter b") << "Db" << std::optional<Note>();
        QTest::newRow("lower case") << "c" << std::optional<Note>();
        QTest::newRow("empty") << "" << std::optional<Note>();
        QTest::newRow("surrounding space") << " C" << std::optional<Note>();
    }

    void textNamesNoteInAnyStyle()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Note>, named);
        // Whatever style is current, every style is understood.
        for (int style = 0; style < 4; ++style) {
            // Styles 0 to 3 are every DisplayMode raw value; 4 is rejected in displayModeLabels.
            settings.defaults().set("displayMode", style);
            QCOMPARE(Note::named(text), named);
        }
    }

    void everyNameOfEveryNoteFindsItsNote()
    {
        // 13 notes times 4 styles: each generated name must parse back to its note.
        for (Note note : Note::allWithNone()) {
            for (int style = 0; style < 4; ++style) {
                const QString name = note.name(*DisplayMode::fromRawValue(style));
                QCOMPARE(Note::named(name), std::optional<Note>(note));
            }
        }
    }

    void descriptionFollowsTheCurrentStyle_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("description");
        // Unset falls back to flats, and a stored string "0" also reads as flats, so only a
        // numeric value selects a style.
        QTest::newRow("unset is flats") << QVariant() << "B♭";
        QTest::newRow("sharps") << QVariant(0) << "A♯";
        QTest::newRow("flats") << QVariant(1) << "B♭";
        QTest::newRow("solfege sharps") << QVariant(2) << "La♯";
        QTest::newRow("solfege flats") << QVariant(3) << "Ti♭";
        QTest::newRow("text reads as flats") << QVariant(QString("0")) << "B♭";
    }

    void descriptionFollowsTheCurrentStyle()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, description);
        if (stored.isValid())
            settings.defaults().set("displayMode", stored);
        QCOMPARE(Note(Note::asharp).description(), description);
    }

    void accidentalsAreTheMusicSigns()
    {
        QCOMPARE(Note(Note::fsharp).sharpName(), QString::fromUtf8("F\u266F"));
        QCOMPARE(Note(Note::fsharp).flatName(), QString::fromUtf8("G\u266D"));
    }

    void rawValuesStartAtFSharp()
    {
        // Raw values are not in semitone order: they start at F♯ (0), reach C at 6 and end with
        // none at 12.
        QCOMPARE(Note::fromRawValue(6), std::optional<Note>(Note::c));
        QCOMPARE(Note::fromRawValue(0), std::optional<Note>(Note::fsharp));
        QCOMPARE(Note::fromRawValue(12), std::optional<Note>(Note::none));
        QCOMPARE(Note::fromRawValue(13), std::nullopt);
        QCOMPARE(Note::fromRawValue(-1), std::nullopt);
    }

    void listsRunFromCUpwards()
    {
        QCOMPARE(Note::all().size(), size_t(12));
        QCOMPARE(Note::all().front(), Note(Note::c));
        QCOMPARE(Note::all().back(), Note(Note::b));
        QCOMPARE(Note::allWithNone().size(), size_t(13));
        QCOMPARE(Note::allWithNone().back(), Note(Note::none));
        // The index in allWithNone equals semitones above C, with none at 12.
        for (size_t i = 0; i < Note::allWithNone().size(); ++i)
            QCOMPARE(Note::allWithNone()[i].semitonesAboveC(), int(i));
    }

    void displayModeLabels()
    {
        QCOMPARE(DisplayMode(DisplayMode::sharps).description(), QString("♯"));
        QCOMPARE(DisplayMode(DisplayMode::solfegeFlats).description(), QString("Solfege (♭)"));
        QCOMPARE(DisplayMode::fromRawValue(4), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(NoteTest)
#include "NoteTest.moc"
