#pragma once

#include "platform/CloudDatabase.h"
#include "persistence/GameResult.h"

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

// Why a fetched record cannot become a game result.
struct MalformedRecord {
    QString reason;
};

// A new, unstored result read from a fetched record, or why the record is no game result of ours.
[[nodiscard]] std::variant<GameResult, MalformedRecord> gameResult(const CloudRecord& record);

}
