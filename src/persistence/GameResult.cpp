/*
 * Builds stored game results from a game's tallies: the constructor turns each tally into a
 * question result and takes their mean score, creationDate prefers the server's date, and
 * threadSafeReference demands a saved row.
 */
#include "persistence/GameResult.h"

#include <cstdio>
#include <cstdlib>

GameResult::GameResult()
    : localCreationDate(QDateTime::currentDateTime())
{
}

// Delegating to the default constructor stamps localCreationDate with the present moment.
GameResult::GameResult(
    const CorrectFractions& correctFractions, TrainingMode trainingMode, std::optional<qint64> learningDayNumber)
    : GameResult()
{
    _learningDayNumber = learningDayNumber;
    _trainingMode = trainingMode.rawValue();
    _questionResults.append(makeQuestionResults(correctFractions));
    // Scores 1.0 and 0.5 give 0.5 + 0.25 = 0.75; no tallies give 0.0.
    overallPercentage = averageScore(_questionResults);
}

QDateTime GameResult::creationDate() const { return serverCreationDate.value_or(localCreationDate); }

float GameResult::averageScore(const QList<QuestionResult>& questionResults)
{
    const auto count = static_cast<float>(questionResults.size());
    float total = 0.0f;
    for (const QuestionResult& result : questionResults)
        total += result.score() / count;
    return total;
}

ThreadSafeReference<GameResult> GameResult::threadSafeReference() const
{
    // A result with no row stops the program here rather than hand out a reference to nothing.
    if (!rowId_) {
        std::fprintf(stderr, "velk: a game result that was never saved has no thread-safe reference\n");
        std::abort();
    }
    return ThreadSafeReference<GameResult>(*rowId_);
}
