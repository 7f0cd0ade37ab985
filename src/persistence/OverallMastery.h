#pragma once

#include "model/TrainingMode.h"

#include <QDateTime>
#include <QList>

#include <optional>

class DataManager;

// One training mode's best score per curriculum day, as it stood on one calendar day.
class OverallMastery final {
public:
    // TrainingMode raw value; read through trainingMode().
    qint64 _trainingMode = 0;
    // Entry i: the best overallPercentage of learning day i + 1 among the mode's results created
    // on or before `date`; 0.0 when there is none.
    QList<float> _dayPercentages;
    // Start of the Gregorian day, in the current time zone.
    std::optional<QDateTime> date;

    // 1 reads as intervals, 2 as chords, every other value as solvane.
    [[nodiscard]] TrainingMode trainingMode() const;

    // A new, unstored mastery with one entry per learning day of the mode's curriculum, filled in.
    [[nodiscard]] static OverallMastery make(TrainingMode trainingMode, const QDateTime& date);

    // Recomputes every entry from the stored results; a stored mastery is written back, which
    // needs an open write transaction on the calling thread.
    void updateDayPercentages();

    [[nodiscard]] bool isStored() const { return rowId_.has_value(); }

private:
    friend class DataManager;
    std::optional<qint64> rowId_;
};
