#pragma once

#include "model/LearningDay.h"

// Whether the learning day may not be played yet: day 1 never is; any other day is locked until
// the best score of the day before it, in the same mode and over all dates, reaches 0.6. Computed
// from the stored results each time, so a new result (also one from the cloud) opens a day at once.
[[nodiscard]] bool isLocked(const LearningDay& day);
