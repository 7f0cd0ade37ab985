/*
 * Decides day locking from the best stored score of the previous day.
 */
#include "persistence/LearningDayLock.h"

#include "persistence/DataManager.h"

bool isLocked(const LearningDay& day)
{
    if (day.number == 1)
        return false;
    const std::optional<float> best = DataManager::shared().bestScore(day.number - 1, day.trainingMode());
    return !best || *best < 0.6f;
}
