#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// One question's tally inside a stored game result. Stored counter order: `numQuestionsAsked`
// holds the correct answers and `numQuestionsCorrect` the times asked; the score divides the first
// by the second.
class QuestionResult final {
public:
    QuestionResult() = default;
    QuestionResult(QString questionDescription, qint64 numQuestionsAsked, qint64 numQuestionsCorrect)
        : questionDescription(std::move(questionDescription))
        , numQuestionsAsked(numQuestionsAsked)
        , numQuestionsCorrect(numQuestionsCorrect)
    {
    }

    QString questionDescription;
    qint64 numQuestionsAsked = 0;
    qint64 numQuestionsCorrect = 0;

    // numQuestionsAsked / numQuestionsCorrect in single precision.
    [[nodiscard]] float score() const;

    friend bool operator==(const QuestionResult&, const QuestionResult&) = default;
};

// A game's tallies: per answer label, (number correct, number asked).
using CorrectFractions = QMap<QString, std::pair<int, int>>;

// One new, unstored question result per tally entry, in the map's order.
[[nodiscard]] QList<QuestionResult> makeQuestionResults(const CorrectFractions& correctFractions);

// Highest score first; entries with equal scores keep their relative order.
void sortQuestionResultsByScore(QList<QuestionResult>& results);
