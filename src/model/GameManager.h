#pragma once

#include "model/GameConfig.h"

#include <QMap>

#include <utility>

// The state and rules of one game: draws questions, judges answers and keeps the tallies.
class GameManager final {
public:
    explicit GameManager(const GameConfig& config);

    int numQuestions;
    TrainingMode trainingMode;
    QList<QuestionPtr> possibleQuestions;
    int questionNumber = 0;
    int numCorrect = 0;
    QuestionPtr currentQuestion;
    QuestionPtr previousQuestion;
    // Per answer name: (right answers, times asked).
    QMap<QString, std::pair<int, int>> correctFractions;

    // Draws the next question, or ends the game when all have been asked.
    void nextQuestion();
    // Judges the answer text against the current question, tallies it and moves on.
    bool answer(const QString& text);

    [[nodiscard]] bool isOver() const { return !currentQuestion; }

private:
    [[nodiscard]] bool isRight(const QString& text) const;
};
