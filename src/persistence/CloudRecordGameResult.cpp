/*
 * Converts game results to and from their cloud records. ckRecord writes the result's fields and
 * joins its question results into one text. gameResult checks a fetched record field by field and
 * rebuilds an unstored GameResult from it. The helpers in the anonymous namespace serve the
 * reading side: required fetches one field of one kind or else a MalformedRecord that names what
 * is wrong, and readQuestionResults splits the text into comma parts and separator pieces. The
 * first check that fails supplies the reason, so the order of checks in gameResult decides which
 * problem a malformed record reports.
 */
#include "persistence/CloudRecordGameResult.h"

#include <cmath>
#include <limits>

namespace CloudRecordGameResult {

namespace {

    // The horizontal white space that separates the pieces of a part: tab and every space separator.
    bool isSeparator(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

    // An optional sign, then one or more ASCII digits, within 64 bits.
    std::optional<qint64> decimalInteger(QStringView text)
    {
        qsizetype digitsFrom = 0;
        if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
            digitsFrom = 1;
        // An empty text (0 == 0) and a lone sign (1 == 1) both leave no digits, so both are
        // refused here.
        if (digitsFrom == text.size())
            return std::nullopt;
        // Checking each character first lets only ASCII digits through, so the only thing left for
        // toLongLong to judge is the range.
        for (qsizetype i = digitsFrom; i < text.size(); ++i) {
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        // ok is false when the digits do not fit in 64 bits, e.g. "9223372036854775808", which
        // then counts as no integer.
        const qint64 value = text.toLongLong(&ok, 10);
        return ok ? std::optional(value) : std::nullopt;
    }

    // Splits at every single separator, so runs of separators and leading or trailing ones yield
    // empty pieces: "a  3 2" (two spaces) gives "a", "", "3", "2".
    QList<QStringView> pieces(QStringView part)
    {
        QList<QStringView> result;
        qsizetype start = 0;
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (isSeparator(part[i])) {
                result.append(part.sliced(start, i - start));
                start = i + 1;
            }
        }
        // The tail after the last separator is always appended, so the list is never empty; an
        // empty part yields one empty piece.
        result.append(part.sliced(start));
        return result;
    }

    // Names a field's actual kind for the reason text; any value that is neither an integer nor a
    // double is reported as a text.
    QString kindName(const CloudValue& value)
    {
        if (std::holds_alternative<qint64>(value))
            return QStringLiteral("an integer");
        if (std::holds_alternative<double>(value))
            return QStringLiteral("a floating-point number");
        return QStringLiteral("a text");
    }

    // Returns the field's value when it holds a T. A missing field and a field of another kind
    // each become a MalformedRecord that names the key, e.g. "trainingMode" is a text, not an
    // integer.
    template <class T>
    std::variant<T, MalformedRecord> required(const CloudRecord& record, const QString& key, const QString& kind)
    {
        const CloudValue* value = record.field(key);
        if (!value)
            return MalformedRecord { QStringLiteral("\"%1\" is missing").arg(key) };
        if (const T* typed = std::get_if<T>(value))
            return *typed;
        return MalformedRecord { QStringLiteral("\"%1\" is %2, not %3").arg(key, kindName(*value), kind) };
    }

}

// The list is taken by value because sorting reorders it, and the caller's list keeps its own
// order. Each entry is "description asked correct" with single spaces, and entries are joined by
// commas without spaces, e.g. "C 3 2,D 1 0".
QString questionResultsText(QList<QuestionResult> questionResults)
{
    sortQuestionResultsByScore(questionResults);
    QStringList entries;
    entries.reserve(questionResults.size());
    for (const QuestionResult& result : questionResults) {
        entries.append(result.questionDescription + QLatin1Char(' ') + QString::number(result.numQuestionsAsked)
            + QLatin1Char(' ') + QString::number(result.numQuestionsCorrect));
    }
    return entries.join(QLatin1Char(','));
}

std::optional<QList<QuestionResult>> readQuestionResults(const QString& text)
{
    QList<QuestionResult> results;
    // An empty text is an empty list, not a failure: splitting it would give one empty part with
    // fewer than three pieces.
    if (text.isEmpty())
        return results;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const QList<QStringView> fields = pieces(part);
        // Pieces after the third are ignored; only the first three are read.
        if (fields.size() < 3)
            return std::nullopt;
        const auto asked = decimalInteger(fields[1]);
        const auto correct = decimalInteger(fields[2]);
        if (!asked || !correct)
            return std::nullopt;
        results.append(QuestionResult(fields[0].toString(), *asked, *correct));
    }
    return results;
}

CloudRecord ckRecord(const GameResult& result)
{
    CloudRecord record;
    record.recordType = recordType;
    // A result without a learning day leaves the field out. Reading treats a missing day field as
    // no day.
    if (result._learningDayNumber)
        record.fields[learningDayNumberKey] = *result._learningDayNumber;
    record.fields[trainingModeKey] = result._trainingMode;
    // The float score is stored as a double, the record's floating-point kind; gameResult narrows
    // it back to float.
    record.fields[overallPercentageKey] = static_cast<double>(result.overallPercentage);
    record.fields[questionResultsKey] = questionResultsText(result._questionResults);
    return record;
}

std::variant<GameResult, MalformedRecord> gameResult(const CloudRecord& record)
{
    // The type and the name are checked before any field, so a foreign record is reported by its
    // type rather than by a missing field.
    if (record.recordType != recordType)
        return MalformedRecord { QStringLiteral("the record type is \"%1\"").arg(record.recordType) };
    if (record.recordName.isEmpty())
        return MalformedRecord { QStringLiteral("the record has no name") };

    const auto trainingMode = required<qint64>(record, trainingModeKey, QStringLiteral("an integer"));
    if (const auto* malformed = std::get_if<MalformedRecord>(&trainingMode))
        return *malformed;
    const qint64 mode = std::get<qint64>(trainingMode);
    // Only the raw values 0, 1 and 2 are accepted; any other mode refuses the record.
    if (mode < 0 || mode > 2)
        return MalformedRecord { QStringLiteral("\"trainingMode\" %1 is no training mode").arg(mode) };

    const auto percentage = required<double>(record, overallPercentageKey, QStringLiteral("a floating-point number"));
    if (const auto* malformed = std::get_if<MalformedRecord>(&percentage))
        return *malformed;
    // NaN compares as neither better nor worse than any score; NaN fails this test too.
    if (!(std::get<double>(percentage) >= 0.0 && std::get<double>(percentage) <= 1.0))
        return MalformedRecord {
            QStringLiteral("\"overallPercentage\" %1 is not a score from 0 to 1").arg(std::get<double>(percentage))
        };

    std::optional<qint64> learningDay;
    // A learning day field that is missing or not an integer leaves the day absent and does not
    // refuse the record. Only an integer outside 1 to maximumLearningDay refuses it.
    if (const CloudValue* day = record.field(learningDayNumberKey); day && std::holds_alternative<qint64>(*day)) {
        learningDay = std::get<qint64>(*day);
        if (*learningDay < 1 || *learningDay > maximumLearningDay)
            return MalformedRecord { QStringLiteral("\"learningDayNumber\" %1 is no learning day").arg(*learningDay) };
    }

    const auto text = required<QString>(record, questionResultsKey, QStringLiteral("a text"));
    if (const auto* malformed = std::get_if<MalformedRecord>(&text))
        return *malformed;
    auto questionResults = readQuestionResults(std::get<QString>(text));
    if (!questionResults)
        return MalformedRecord { QStringLiteral("\"questionResults\" is not a list of question results") };
    // Stored counter order: numQuestionsAsked holds the right answers, numQuestionsCorrect the times asked.
    for (const QuestionResult& question : *questionResults) {
        const qint64 right = question.numQuestionsAsked;
        const qint64 asked = question.numQuestionsCorrect;
        // Example: "C 3 2" read this way is right 3, asked 2, and is refused because right exceeds
        // asked; "C 0 1" passes.
        if (question.questionDescription.isEmpty() || asked < 1 || asked > maximumTimesAsked || right < 0
            || right > asked) {
            return MalformedRecord { QStringLiteral("\"questionResults\" holds \"%1 %2 %3\", which is no tally of a "
                                                    "question")
                                         .arg(question.questionDescription)
                                         .arg(right)
                                         .arg(asked) };
        }
    }

    // A record without a creation date passes this test. The one day of slack above the current
    // time lets through dates from clocks that run slightly ahead.
    if (record.creationDate
        && (*record.creationDate < minimumCreationDate
            || *record.creationDate > QDateTime::currentDateTimeUtc().addDays(1))) {
        return MalformedRecord { QStringLiteral("its creation date %1 is no time at which a game was played")
                                     .arg(record.creationDate->toUTC().toString(Qt::ISODate)) };
    }

    // recordId is taken from the record's name. DataManager::save therefore treats the result as
    // fetched: it looks the name up before storing and hands nothing to the uploader.
    GameResult result;
    result.recordId = record.recordName;
    result.serverCreationDate = record.creationDate;
    result._learningDayNumber = learningDay;
    result._trainingMode = mode;
    // Narrowed back to the float that GameResult holds. The range test above was made on the
    // double.
    result.overallPercentage = static_cast<float>(std::get<double>(percentage));
    result._questionResults = std::move(*questionResults);
    return result;
}

}
