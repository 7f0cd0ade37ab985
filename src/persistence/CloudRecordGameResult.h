#pragma once

#include "persistence/GameResult.h"
#include "platform/CloudDatabase.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// The cloud form of a game result: a record of type "GameResult" whose question results
// travel as one text, "label correct asked" per question, joined by commas.
namespace CloudRecordGameResult {

inline const QString recordType = QStringLiteral("GameResult");
inline const QString learningDayNumberKey = QStringLiteral("learningDayNumber");
inline const QString trainingModeKey = QStringLiteral("trainingMode");
inline const QString overallPercentageKey = QStringLiteral("overallPercentage");
inline const QString questionResultsKey = QStringLiteral("questionResults");

// The question results sorted by score, highest first, as one text.
[[nodiscard]] QString questionResultsText(QList<QuestionResult> questionResults);

// The question results a text holds, in text order; nothing when a part has fewer than three
// pieces or a count that is no 64-bit decimal integer.
[[nodiscard]] std::optional<QList<QuestionResult>> readQuestionResults(const QString& text);

// A new record of type "GameResult" built from the result; the store names it when it is saved.
[[nodiscard]] CloudRecord ckRecord(const GameResult& result);

// What a fetched record must hold to be stored, beyond the kinds of its fields: a mode of 0 to 2,
// a score from 0 to 1, a learning day from 1 to maximumLearningDay, question results that each
// have a label and were asked 1 to maximumTimesAsked times with no more right answers than that,
// and a creation date from minimumCreationDate to a day after the time of reading.
inline constexpr qint64 maximumLearningDay = 1000;
inline constexpr qint64 maximumTimesAsked = 10000;
inline const QDateTime minimumCreationDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

// Why a fetched record cannot become a game result.
struct MalformedRecord {
    QString reason;
};

// A new, unstored result read from a fetched record, or why the record is no game result of ours
// or holds values that make no sense (see above).
[[nodiscard]] std::variant<GameResult, MalformedRecord> gameResult(const CloudRecord& record);

}
