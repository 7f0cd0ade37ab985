/*
 * Day-bucketed answer tallies and the local day start that both masteries and progress use.
 */
#include "persistence/QuestionProgress.h"

// A moment at 23:30 local time maps to 00:00 of that same local day.
QDateTime startOfDay(const QDateTime& date) { return date.toLocalTime().date().startOfDay(); }

QuestionProgress QuestionProgress::make(const QString& question, const QDateTime& date)
{
    QuestionProgress progress;
    progress.question = question;
    progress.date = startOfDay(date);
    return progress;
}

float QuestionProgress::score() const
{
    return static_cast<float>(numQuestionsAsked) / static_cast<float>(numQuestionsCorrect);
}
