/*
 * Builds and refreshes a mode's per-day best scores, which DataManager computes and stores.
 */
#include "persistence/OverallMastery.h"

#include "persistence/DataManager.h"

TrainingMode OverallMastery::trainingMode() const
{
    switch (_trainingMode) {
    case 1:
        return TrainingMode::intervals;
    case 2:
        return TrainingMode::chords;
    default:
        return TrainingMode::solvane;
    }
}

OverallMastery OverallMastery::make(TrainingMode trainingMode, const QDateTime& date)
{
    OverallMastery mastery;
    // The list starts with one zero per curriculum day, since updateDayPercentages takes its
    // length as the number of days.
    mastery._dayPercentages = QList<float>(DataManager::learningDayCount(trainingMode), 0.0f);
    mastery._trainingMode = trainingMode.rawValue();
    // Any moment of a day maps to that day's start, so all results of the day share one mastery
    // date.
    mastery.date = startOfDay(date);
    mastery.updateDayPercentages();
    return mastery;
}

void OverallMastery::updateDayPercentages()
{
    _dayPercentages = DataManager::dayPercentages(trainingMode(), _dayPercentages.size(), date);
    DataManager::storeDayPercentages(*this);
}
