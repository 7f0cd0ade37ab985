#pragma once

#include "model/Question.h"

// One day of a mode's curriculum.
struct LearningDay {
    int number = 0;
    double timeToAnswer = 0;
    QList<QuestionPtr> possibleQuestions;
    int numQuestions = 0;

    // The mode of the first question; a day without questions counts as the note mode.
    [[nodiscard]] TrainingMode trainingMode() const
    {
        return possibleQuestions.isEmpty() ? TrainingMode::solvane : possibleQuestions.first()->trainingMode;
    }
};
