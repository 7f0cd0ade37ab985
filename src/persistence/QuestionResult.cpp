#include "persistence/QuestionResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

float QuestionResult::score() const
{
    return static_cast<float>(numQuestionsAsked) / static_cast<float>(numQuestionsCorrect);
}

QList<QuestionResult> makeQuestionResults(const CorrectFractions& correctFractions)
{
    QList<QuestionResult> results;
    results.reserve(correctFractions.size());
    for (auto it = correctFractions.cbegin(); it != correctFractions.cend(); ++it)
        results.append(QuestionResult(it.key(), it->first, it->second));
    return results;
}

void sortQuestionResultsByScore(QList<QuestionResult>& results)
{
    // A tally that was never asked (0 / 0, possible only in a record from elsewhere) has no score;
    // it sorts last so that the ordering stays well defined.
    const auto key = [](const QuestionResult& result) {
        const float score = result.score();
        return std::isnan(score) ? -std::numeric_limits<float>::infinity() : score;
    };
    std::stable_sort(results.begin(), results.end(),
        [&](const QuestionResult& a, const QuestionResult& b) { return key(a) > key(b); });
}
