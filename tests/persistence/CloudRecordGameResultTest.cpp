/*
 * Checks conversion between game results and cloud records. questionResultsText writes tallies as
 * comma-separated "label correct asked" text sorted by score, and readQuestionResults reads such
 * text strictly or gives nothing. ckRecord builds a record's fields from a result, and gameResult
 * reads a fetched record into a GameResult or a MalformedRecord with a reason. The helpers build a
 * fetched record from a field map, starting from valid fields that a test changes one at a time.
 */
#include "persistence/CloudRecordGameResult.h"

#include <QTest>

#include <limits>

using namespace CloudRecordGameResult;

// These declarations let QTest keep these types in data columns and fetch them with QFETCH.
Q_DECLARE_METATYPE(QList<QuestionResult>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds a record as a fetch would return it, with type, name and creation date set, which
// ckRecord leaves empty.
CloudRecord fetched(std::map<QString, CloudValue> fields)
{
    CloudRecord record;
    record.recordType = QStringLiteral("GameResult");
    record.recordName = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // A creation date in 2024, inside the range gameResult accepts.
    record.creationDate = QDateTime(QDate(2024, 3, 20), QTime(7, 30), Qt::UTC);
    record.fields = std::move(fields);
    return record;
}

// These fields are consistent: mode 1, and a percentage of 0.375, which is (3 + 0) / (4 + 2) from
// the two tallies.
std::map<QString, CloudValue> validFields()
{
    return {
        { QStringLiteral("trainingMode"), qint64(1) },
        { QStringLiteral("overallPercentage"), 0.375 },
        { QStringLiteral("questionResults"), QStringLiteral("C♯ 3 4,E 0 2") },
    };
}

}

class CloudRecordGameResultTest final : public QObject {
    Q_OBJECT

private slots:
    void writtenText_data()
    {
        QTest::addColumn<QList<QuestionResult>>("results");
        QTest::addColumn<QString>("text");
        // Already in score order: C♯ scores 0.75 and E scores 0, so the order is kept.
        QTest::newRow("two entries, counter order kept")
            << QList<QuestionResult> { { "C♯", 3, 4 }, { "E", 0, 2 } } << QStringLiteral("C♯ 3 4,E 0 2");
        // B scores 2/2 = 1 and goes first; A and C both score 0.5, and A stays before C because
        // the sort is stable.
        QTest::newRow("highest score first, stable") << QList<QuestionResult> { { "A", 1, 2 }, { "B", 2, 2 },
            { "C", 2, 4 } } << QStringLiteral("B 2 2,A 1 2,C 2 4");
        QTest::newRow("no question results") << QList<QuestionResult> {} << QString();
        // Counts are written as plain decimal numbers, even a count that gameResult would reject
        // as a tally.
        QTest::newRow("plain decimal forms")
            << QList<QuestionResult> { { "m3", 0, 10 }, { "maj", 5, std::numeric_limits<qint64>::min() } }
            << QStringLiteral("m3 0 10,maj 5 -9223372036854775808");
    }

    void writtenText()
    {
        QFETCH(QList<QuestionResult>, results);
        QFETCH(QString, text);
        QCOMPARE(questionResultsText(results), text);
    }

    void readText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<QuestionResult>>("results");
        const QList<QuestionResult> example { { "C♯", 3, 4 }, { "E", 0, 2 } };
        QTest::newRow("example") << "C♯ 3 4,E 0 2" << true << example;
        QTest::newRow("empty text") << "" << true << QList<QuestionResult> {};
        // A tab or a no-break space separates the pieces of a tally as a space does.
        QTest::newRow("tab and no-break space") << "C♯\t3\u00A04,E 0 2" << true << example;
        // Only the first three pieces of each tally are read; a fourth is dropped.
        QTest::newRow("pieces after the third ignored") << "C♯ 3 4 extra,E 0 2 7" << true << example;
        QTest::newRow("signs") << "F +1 -2" << true << QList<QuestionResult> { { "F", 1, -2 } };
        QTest::newRow("largest counts") << "F 9223372036854775807 -9223372036854775808" << true
                                        << QList<QuestionResult> { { "F", std::numeric_limits<qint64>::max(),
                                               std::numeric_limits<qint64>::min() } };
        // The text reader takes an empty label; gameResult rejects the same text under "no label".
        QTest::newRow("empty label") << " 1 2" << true << QList<QuestionResult> { { "", 1, 2 } };
        QTest::newRow("two pieces") << "C 3" << false << QList<QuestionResult> {};
        QTest::newRow("trailing comma") << "C 3 4," << false << QList<QuestionResult> {};
        // A space after the comma makes the label of the second tally empty and puts E where a
        // count must stand.
        QTest::newRow("space after comma") << "C 3 4, E 0 2" << false << QList<QuestionResult> {};
        QTest::newRow("two spaces make an empty piece") << "C  3 4" << false << QList<QuestionResult> {};
        QTest::newRow("count with a fraction") << "C 3.0 4" << false << QList<QuestionResult> {};
        QTest::newRow("hexadecimal count") << "C 0x3 4" << false << QList<QuestionResult> {};
        QTest::newRow("sign alone") << "C - 4" << false << QList<QuestionResult> {};
        QTest::newRow("two signs") << "C +-3 4" << false << QList<QuestionResult> {};
        // One more than the largest 64-bit count.
        QTest::newRow("more than 64 bits") << "C 9223372036854775808 4" << false << QList<QuestionResult> {};
        QTest::newRow("non-ASCII digit") << "C \u0663 4" << false << QList<QuestionResult> {};
        // A trailing line break becomes part of the last count, which then does not read.
        QTest::newRow("line break is no separator") << "C 3 4\n" << false << QList<QuestionResult> {};
        // One bad tally rejects the whole text, not just that tally.
        QTest::newRow("one good part, one bad") << "C 3 4,E x 2" << false << QList<QuestionResult> {};
    }

    void readText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QList<QuestionResult>, results);
        const auto read = readQuestionResults(text);
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, results);
    }

    void writerAndReaderAgree()
    {
        QList<QuestionResult> results { { "D♭", 7, 9 }, { "Fa♯", 0, 1 }, { "P5", 12, 12 }, { "dim7", 1, 3 } };
        const auto read = readQuestionResults(questionResultsText(results));
        QVERIFY(read);
        // The writer sorts by score, so the expected list is sorted the same way before the
        // comparison.
        sortQuestionResultsByScore(results);
        QCOMPARE(*read, results);
    }

    void recordOfAResult_data()
    {
        QTest::addColumn<std::optional<qint64>>("day");
        QTest::newRow("practice") << std::optional<qint64>();
        QTest::newRow("learning day 12") << std::optional<qint64>(12);
    }

    void recordOfAResult()
    {
        QFETCH(std::optional<qint64>, day);
        const GameResult result(CorrectFractions { { "C♯", { 3, 4 } }, { "E", { 0, 2 } } }, TrainingMode::chords, day);
        const CloudRecord record = ckRecord(result);
        QCOMPARE(record.recordType, QStringLiteral("GameResult"));
        QVERIFY(record.recordName.isEmpty());
        // The learning day is a field only when the result has one, which makes four fields
        // instead of three.
        QCOMPARE(record.fields.size(), size_t(day ? 4 : 3));
        if (day)
            QCOMPARE(std::get<qint64>(*record.field("learningDayNumber")), *day);
        // Chords are written as mode 2.
        QCOMPARE(std::get<qint64>(*record.field("trainingMode")), qint64(2));
        // (3 + 0) right out of (4 + 2) asked gives 0.375.
        QCOMPARE(std::get<double>(*record.field("overallPercentage")), 0.375);
        QCOMPARE(std::get<QString>(*record.field("questionResults")), QStringLiteral("C♯ 3 4,E 0 2"));

        CloudRecord saved = record;
        saved.recordName = QStringLiteral("abc");
        saved.creationDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // Read back after naming and dating the record as the store would.
        const GameResult back = std::get<GameResult>(gameResult(saved));
        QCOMPARE(back._learningDayNumber, day);
        QCOMPARE(back._trainingMode, qint64(2));
        QCOMPARE(back.overallPercentage, 0.375f);
        QCOMPARE(back._questionResults, result._questionResults);
        QCOMPARE(back.recordId, std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(back.serverCreationDate, saved.creationDate);
        QCOMPARE(back.creationDate(), *saved.creationDate);
        // A result read from a record is not yet stored in the local database.
        QVERIFY(!back.isStored());
    }

    void learningDayThatIsNoIntegerReadsAsPractice_data()
    {
        QTest::addColumn<QVariant>("day");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral("3"));
        QTest::newRow("floating point") << QVariant(3.0);
    }

    void learningDayThatIsNoIntegerReadsAsPractice()
    {
        QFETCH(QVariant, day);
        auto fields = validFields();
        // The column's type chooses whether the field holds text or a floating-point number; an
        // invalid value leaves the field absent.
        if (day.typeId() == QMetaType::QString)
            fields[QStringLiteral("learningDayNumber")] = day.toString();
        else if (day.isValid())
            fields[QStringLiteral("learningDayNumber")] = day.toDouble();
        const auto read = gameResult(fetched(fields));
        QVERIFY(std::holds_alternative<GameResult>(read));
        QCOMPARE(std::get<GameResult>(read)._learningDayNumber, std::optional<qint64>());
    }

    void recordWithoutCreationDateHasNoServerDate()
    {
        CloudRecord record = fetched(validFields());
        record.creationDate.reset();
        const GameResult result = std::get<GameResult>(gameResult(record));
        // Without a creation date, creationDate() falls back to the local creation date.
        QVERIFY(!result.serverCreationDate);
        QCOMPARE(result.creationDate(), result.localCreationDate);
    }

    void emptyTextReadsAsNoQuestionResults()
    {
        auto fields = validFields();
        fields[QStringLiteral("questionResults")] = QString();
        // Empty text means the result has no question results, not a malformed record.
        QVERIFY(std::get<GameResult>(gameResult(fetched(fields)))._questionResults.isEmpty());
    }

    void malformedRecords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("mode missing") << "trainingMode" << QVariant() << "\"trainingMode\" is missing";
        QTest::newRow("mode as text") << "trainingMode" << QVariant(QStringLiteral("1"))
                                      << "\"trainingMode\" is a text, not an integer";
        QTest::newRow("mode as floating point")
            << "trainingMode" << QVariant(1.0) << "\"trainingMode\" is a floating-point number, not an integer";
        QTest::newRow("mode 3") << "trainingMode" << QVariant(qint64(3)) << "\"trainingMode\" 3 is no training mode";
        QTest::newRow("mode -1") << "trainingMode" << QVariant(qint64(-1)) << "\"trainingMode\" -1 is no training mode";
        QTest::newRow("percentage missing") << "overallPercentage" << QVariant() << "\"overallPercentage\" is missing";
        QTest::newRow("percentage as integer") << "overallPercentage" << QVariant(qint64(1))
                                               << "\"overallPercentage\" is an integer, not a floating-point number";
        QTest::newRow("percentage not a number")
            << "overallPercentage" << QVariant(std::nan("")) << "\"overallPercentage\" nan is not a score from 0 to 1";
        QTest::newRow("percentage beyond float")
            << "overallPercentage" << QVariant(1e300) << "\"overallPercentage\" 1e+300 is not a score from 0 to 1";
        QTest::newRow("negative percentage")
            << "overallPercentage" << QVariant(-0.25) << "\"overallPercentage\" -0.25 is not a score from 0 to 1";
        QTest::newRow("percentage above 1")
            << "overallPercentage" << QVariant(1.5) << "\"overallPercentage\" 1.5 is not a score from 0 to 1";
        QTest::newRow("learning day 0") << "learningDayNumber" << QVariant(qint64(0))
                                        << "\"learningDayNumber\" 0 is no learning day";
        QTest::newRow("negative learning day")
            << "learningDayNumber" << QVariant(qint64(-3)) << "\"learningDayNumber\" -3 is no learning day";
        // Four billion is beyond the last learning day the reader accepts.
        QTest::newRow("absurd learning day") << "learningDayNumber" << QVariant(qint64(4'000'000'000))
                                             << "\"learningDayNumber\" 4000000000 is no learning day";
        QTest::newRow("negative right answers")
            << "questionResults" << QVariant(QStringLiteral("C 3 4,E -1 2"))
            << "\"questionResults\" holds \"E -1 2\", which is no tally of a question";
        QTest::newRow("more right than asked")
            << "questionResults" << QVariant(QStringLiteral("C 5 4"))
            << "\"questionResults\" holds \"C 5 4\", which is no tally of a question";
        QTest::newRow("never asked") << "questionResults" << QVariant(QStringLiteral("C 0 0"))
                                     << "\"questionResults\" holds \"C 0 0\", which is no tally of a question";
        QTest::newRow("asked negatively") << "questionResults" << QVariant(QStringLiteral("C -2 -1"))
                                          << "\"questionResults\" holds \"C -2 -1\", which is no tally of a question";
        QTest::newRow("asked absurdly often")
            << "questionResults" << QVariant(QStringLiteral("C 1 9223372036854775807"))
            << "\"questionResults\" holds \"C 1 9223372036854775807\", which is no tally of a question";
        QTest::newRow("no label") << "questionResults" << QVariant(QStringLiteral(" 1 2"))
                                  << "\"questionResults\" holds \" 1 2\", which is no tally of a question";
        QTest::newRow("results missing") << "questionResults" << QVariant() << "\"questionResults\" is missing";
        QTest::newRow("results as integer")
            << "questionResults" << QVariant(qint64(5)) << "\"questionResults\" is an integer, not a text";
        QTest::newRow("results unreadable") << "questionResults" << QVariant(QStringLiteral("C 3"))
                                            << "\"questionResults\" is not a list of question results";
    }

    void malformedRecords()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        auto fields = validFields();
        fields.erase(field);
        // The value's type chooses the alternative put into the field; an invalid value leaves the
        // field erased, which tests a missing field.
        if (value.typeId() == QMetaType::LongLong)
            fields[field] = value.toLongLong();
        else if (value.typeId() == QMetaType::Double)
            fields[field] = value.toDouble();
        else if (value.typeId() == QMetaType::QString)
            fields[field] = value.toString();
        const auto read = gameResult(fetched(fields));
        QVERIFY(std::holds_alternative<MalformedRecord>(read));
        QCOMPARE(std::get<MalformedRecord>(read).reason, reason);
    }

    void valuesAtTheEdgesOfSenseAreStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("score 0") << "overallPercentage" << QVariant(0.0);
        QTest::newRow("score 1") << "overallPercentage" << QVariant(1.0);
        QTest::newRow("first learning day") << "learningDayNumber" << QVariant(qint64(1));
        // maximumLearningDay is the last day accepted, inclusive.
        QTest::newRow("last learning day") << "learningDayNumber" << QVariant(qint64(maximumLearningDay));
        QTest::newRow("asked once, never right") << "questionResults" << QVariant(QStringLiteral("C 0 1"));
        QTest::newRow("asked most, always right")
            << "questionResults" << QVariant(QStringLiteral("C %1 %1").arg(maximumTimesAsked));
    }

    void valuesAtTheEdgesOfSenseAreStored()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        auto fields = validFields();
        if (value.typeId() == QMetaType::LongLong)
            fields[field] = value.toLongLong();
        else if (value.typeId() == QMetaType::Double)
            fields[field] = value.toDouble();
        else
            fields[field] = value.toString();
        QVERIFY(std::holds_alternative<GameResult>(gameResult(fetched(fields))));
    }

    void creationDateMustBeATimeOfPlay_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("stored");
        QTest::newRow("the start of the epoch") << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) << false;
        QTest::newRow("before the year 2000") << QDateTime(QDate(1999, 12, 31), QTime(23, 0), Qt::UTC) << false;
        // minimumCreationDate itself is accepted.
        QTest::newRow("the year 2000") << minimumCreationDate << true;
        QTest::newRow("hours ahead of this clock") << QDateTime::currentDateTimeUtc().addSecs(6 * 3600) << true;
        // Six hours ahead of this clock is still accepted, but three days ahead is not.
        QTest::newRow("days ahead of this clock") << QDateTime::currentDateTimeUtc().addDays(3) << false;
        QTest::newRow("the far future") << QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::UTC) << false;
    }

    void creationDateMustBeATimeOfPlay()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, stored);
        CloudRecord record = fetched(validFields());
        record.creationDate = date;
        const auto read = gameResult(record);
        QCOMPARE(std::holds_alternative<GameResult>(read), stored);
        if (!stored)
            QVERIFY(std::get<MalformedRecord>(read).reason.startsWith(QStringLiteral("its creation date ")));
    }

    void recordOfAnotherTypeIsNoResult()
    {
        CloudRecord record = fetched(validFields());
        record.recordType = QStringLiteral("Photo");
        // A record of any type other than "GameResult" reads as malformed even when its fields are
        // valid.
        QVERIFY(std::holds_alternative<MalformedRecord>(gameResult(record)));
    }
};

QTEST_GUILESS_MAIN(CloudRecordGameResultTest)
#include "CloudRecordGameResultTest.moc"
