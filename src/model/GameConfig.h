#pragma once

#include "model/Question.h"

#include <optional>

// What a screen hands to the game screen to start a game.
struct GameConfig {
    TrainingMode trainingMode = TrainingMode::solvane;
    // Absent in practice.
    std::optional<int> learningDayNumber;
    // Seconds per question; -1 means no limit.
    double timeToAnswer = -1;
    QList<QuestionPtr> possibleQuestions;
    // -1 means endless practice.
    int numQuestions = -1;
};
