/*
 * Checks the typed layer VelkUserDefaults puts over the raw UserDefaults store: tests write raw
 * values through store() and read them back typed, or write typed values and inspect the raw form.
 * init empties the store before every test function and data row, so each one starts as a fresh
 * install. The rows pin down the conversion rules: values out of range or of the wrong kind read
 * as the defaults, dates are kept as seconds since the epoch and removed when set to none, lists
 * are kept per mode, and reference roots are written as names in the current display style.
 */
#include "TemporarySettings.h"
#include "model/VelkUserDefaults.h"

#include <QTest>

class VelkUserDefaultsTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

    // store() is the same store the typed layer reads, so a raw write here is seen by any
    // VelkUserDefaults, including one built before the write.
    UserDefaults& store() { return settings.defaults(); }

private slots:
    void init() { settings.reset(); }

    void freshInstallReadsTheDefaults()
    {
        const VelkUserDefaults typed;
        QCOMPARE(typed.displayMode(), DisplayMode(DisplayMode::flats));
        QVERIFY(typed.keyboardNoteNamesOn());
        QCOMPARE(typed.sound(), Sound(Sound::piano));
        QCOMPARE(typed.notificationDate(), std::nullopt);
        QCOMPARE(typed.themeIndex(), 0);
        QCOMPARE(typed.transposition(), Note(Note::c));
        QCOMPARE(typed.lastCloudKitSyncDate(), std::nullopt);
        QCOMPARE(typed.instrument(), std::nullopt);
        QCOMPARE(typed.selectedQuestions(TrainingMode::solvane), QList<int> {});
        QCOMPARE(typed.selectedQuestions(TrainingMode::intervals), (QList<int> { 1, 3, 4, 6 }));
        QCOMPARE(typed.selectedQuestions(TrainingMode::chords), (QList<int> { 0, 1, 2, 3 }));
        for (TrainingMode mode : TrainingMode::all()) {
            QCOMPARE(typed.selectedOctaves(mode), QList<int> { 4 });
            QCOMPARE(typed.referenceRoot(mode), Note(Note::none));
            QCOMPARE(typed.timeToAnswer(mode), 15.0);
        }
        QCOMPARE(typed.scaleForSolvanePractice(), Scale(Scale::major));
    }

    void storedValuesConvert_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        // reads holds the typed result as text so one column serves every key: booleans as true or
        // false, enums by raw value, and a missing instrument as nil.
        QTest::addColumn<QString>("reads");
        QTest::newRow("names off") << "keyboardNoteNamesOn" << QVariant(false) << "false";
        // Text "2" and double 2.0 both read as raw 1, like the out-of-range 9, while the integer 2
        // in TrainingModeTest selects the solfege names.
        QTest::newRow("display mode as text") << "displayMode" << QVariant(QString("2")) << "1";
        QTest::newRow("display mode as double") << "displayMode" << QVariant(2.0) << "1";
        QTest::newRow("display mode sharps") << "displayMode" << QVariant(0) << "0";
        QTest::newRow("display mode out of range") << "displayMode" << QVariant(9) << "1";
        // Transposition 13 is out of range and reads 6, the same value the wrong-kind
        // transposition rows below read.
        QTest::newRow("transposition 13") << "transposition" << QVariant(13) << "6";
        QTest::newRow("transposition F#") << "transposition" << QVariant(0) << "0";
        QTest::newRow("sound cello") << "sound" << QVariant(2) << "2";
        QTest::newRow("sound out of range") << "sound" << QVariant(6) << "0";
        // Theme 11 is the highest index accepted; 42 and -1 both fall back to theme 0.
        QTest::newRow("theme 11, the last") << "themeIndex" << QVariant(11) << "11";
        QTest::newRow("theme without a picture") << "themeIndex" << QVariant(42) << "0";
        QTest::newRow("negative theme") << "themeIndex" << QVariant(-1) << "0";
        QTest::newRow("scale 10") << "scaleForSolvanePractice" << QVariant(10) << "1";
        QTest::newRow("scale custom") << "scaleForSolvanePractice" << QVariant(0) << "0";
        QTest::newRow("instrument 31") << "instrument" << QVariant(31) << "nil";
        QTest::newRow("instrument other") << "instrument" << QVariant(0) << "0";
        // A negative time reads back as stored rather than as the default 15, and so does zero.
        QTest::newRow("time no limit") << "timeToAnswer_chords" << QVariant(-1.0) << "-1";
        QTest::newRow("time zero") << "timeToAnswer_chords" << QVariant(0.0) << "0";
        QTest::newRow("time as whole number") << "timeToAnswer_chords" << QVariant(10) << "10";
        // Values of the wrong kind read as the defaults, not as the 0 they fail to convert to.
        QTest::newRow("transposition as text") << "transposition" << QVariant(QString("D")) << "6";
        QTest::newRow("transposition as list") << "transposition" << QVariant(QVariantList { 8 }) << "6";
        QTest::newRow("scale as text") << "scaleForSolvanePractice" << QVariant(QString("x")) << "1";
        QTest::newRow("instrument as text") << "instrument" << QVariant(QString("x")) << "nil";
        QTest::newRow("time as text") << "timeToAnswer_chords" << QVariant(QString("x")) << "15";
        QTest::newRow("names as list") << "keyboardNoteNamesOn" << QVariant(QVariantList {}) << "true";
    }

    void storedValuesConvert()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, reads);
        // The raw value goes in before the typed reader is built; then one branch per key turns
        // its typed reading into text, and a key with no branch leaves read empty so the compare
        // fails.
        store().set(key, stored);
        const VelkUserDefaults typed;
        QString read;
        if (key == "keyboardNoteNamesOn")
            read = typed.keyboardNoteNamesOn() ? "true" : "false";
        else if (key == "displayMode")
            read = QString::number(typed.displayMode().rawValue());
        else if (key == "transposition")
            read = QString::number(typed.transposition().rawValue());
        else if (key == "sound")
            read = QString::number(typed.sound().rawValue());
        else if (key == "themeIndex")
            read = QString::number(typed.themeIndex());
        else if (key == "scaleForSolvanePractice")
            read = QString::number(typed.scaleForSolvanePractice().rawValue());
        else if (key == "instrument")
            read = typed.instrument() ? QString::number(typed.instrument()->rawValue()) : "nil";
        else if (key == "timeToAnswer_chords")
            read = QString::number(typed.timeToAnswer(TrainingMode::chords));
        QCOMPARE(read, reads);
    }

    void datesRoundTripAndNilRemovesTheKey()
    {
        VelkUserDefaults typed;
        // Adding 250 ms gives a fractional stored value, 1'700'000'000.25, which shows that
        // milliseconds survive the round trip.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC).addMSecs(250);
        typed.setNotificationDate(when);
        typed.setLastCloudKitSyncDate(when);
        // Dates are stored as doubles of seconds since the epoch, not as date objects.
        QCOMPARE(store().object("notificationDate").typeId(), int(QMetaType::Double));
        QCOMPARE(store().doubleValue("notificationDate"), 1'700'000'000.25);
        QCOMPARE(typed.notificationDate(), std::optional<QDateTime>(when));
        // Setting none removes the key instead of storing an empty value.
        typed.setNotificationDate(std::nullopt);
        typed.setLastCloudKitSyncDate(std::nullopt);
        QVERIFY(!store().contains("notificationDate"));
        QVERIFY(!store().contains("lastCloudKitSyncDate"));
        QCOMPARE(typed.lastCloudKitSyncDate(), std::nullopt);
    }

    void dateOfTheWrongKindReadsAsNone()
    {
        store().set("notificationDate", QString("07:30"));
        store().set("lastCloudKitSyncDate", QVariantList { 1.0 });
        const VelkUserDefaults typed;
        QCOMPARE(typed.notificationDate(), std::nullopt);
        QCOMPARE(typed.lastCloudKitSyncDate(), std::nullopt);
        // An integer count of seconds is read as a date, and the reader built before this write
        // sees it, so the value is taken from the store at the time of each call.
        store().set("lastCloudKitSyncDate", 1'700'000'000);
        QCOMPARE(typed.lastCloudKitSyncDate(), std::optional(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)));
    }

    void listsAreKeptPerMode()
    {
        VelkUserDefaults typed;
        typed.setSelectedQuestions({ 11, 0 }, TrainingMode::intervals);
        // The list lands under selectedQuestions_intervals, so each mode keeps its own list and
        // writing one leaves the chords default in place.
        QCOMPARE(store().array("selectedQuestions_intervals").size(), 2);
        QCOMPARE(typed.selectedQuestions(TrainingMode::intervals), (QList<int> { 11, 0 }));
        QCOMPARE(typed.selectedQuestions(TrainingMode::chords), (QList<int> { 0, 1, 2, 3 }));
        // An empty list is stored and read back as empty, not replaced by the default { 4 }.
        typed.setSelectedOctaves({}, TrainingMode::chords);
        QCOMPARE(typed.selectedOctaves(TrainingMode::chords), QList<int> {});
        QCOMPARE(typed.selectedOctaves(TrainingMode::intervals), QList<int> { 4 });
    }

    void listOfTheWrongKindReadsAsTheDefault()
    {
        store().set("selectedOctaves_solvane", QString("5"));
        store().set("selectedQuestions_chords", 7);
        // A string or a lone integer in place of a list reads as the mode's default, but inside a
        // list only the element that is not a number is dropped: { 1, x, 2 } reads as { 1, 2 }.
        store().set("selectedQuestions_solvane", QVariantList { 1, QString("x"), 2 });
        const VelkUserDefaults typed;
        QCOMPARE(typed.selectedOctaves(TrainingMode::solvane), QList<int> { 4 });
        QCOMPARE(typed.selectedQuestions(TrainingMode::chords), (QList<int> { 0, 1, 2, 3 }));
        QCOMPARE(typed.selectedQuestions(TrainingMode::solvane), (QList<int> { 1, 2 }));
    }

    void referenceRootIsWrittenInTheCurrentStyleAndReadInAny()
    {
        VelkUserDefaults typed;
        // With display mode 3, C-sharp is written as Re♭; switching to mode 0 before reading shows
        // that the stored name is understood whatever the current style is.
        store().set("displayMode", 3);
        typed.setReferenceRoot(Note::csharp, TrainingMode::intervals);
        QCOMPARE(store().string("referenceRoot_intervals"), QString("Re♭"));
        store().set("displayMode", 0);
        QCOMPARE(typed.referenceRoot(TrainingMode::intervals), Note(Note::csharp));
        QCOMPARE(typed.referenceRoot(TrainingMode::chords), Note(Note::none));

        // A name that no style knows reads as none, and none itself is written as the word None.
        store().set("referenceRoot_chords", QString("H"));
        QCOMPARE(typed.referenceRoot(TrainingMode::chords), Note(Note::none));
        typed.setReferenceRoot(Note::none, TrainingMode::chords);
        QCOMPARE(store().string("referenceRoot_chords"), QString("None"));
        QCOMPARE(typed.referenceRoot(TrainingMode::chords), Note(Note::none));
    }

    void installDateIsTheDataFolderCreation()
    {
        const VelkUserDefaults typed;
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
        const QDateTime date = typed.installDate();
        QVERIFY(date.isValid());
        // Only bounds are checked: the date must be valid and no more than five seconds in the
        // future.
        QVERIFY(date >= before.addYears(-50));
        QVERIFY(date <= QDateTime::currentDateTimeUtc().addSecs(5));
    }
};

QTEST_GUILESS_MAIN(VelkUserDefaultsTest)
#include "VelkUserDefaultsTest.moc"
