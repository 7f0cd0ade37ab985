#pragma once

#include "model/TrainingMode.h"
#include "persistence/QuestionResult.h"
#include "platform/ThreadSafeReference.h"

#include <QDateTime>

#include <optional>

class DataManager;

// One finished game as stored in the database, and the form it takes in the cloud.
class GameResult final {
public:
    // Defaults: practice, solvane, no question results, 1.0, not uploaded, created now.
    GameResult();
    // A new, unstored result of a game from its tallies; practice when no day is given.
    GameResult(
        const CorrectFractions& correctFractions, TrainingMode trainingMode, std::optional<qint64> learningDayNumber);

    std::optional<qint64> _learningDayNumber;
    // TrainingMode raw value: 0 solvane, 1 intervals, 2 chords.
    qint64 _trainingMode = 0;
    QList<QuestionResult> _questionResults;
    float overallPercentage = 1.0f;
    // Name of the cloud record that holds this result; absent until uploaded.
    std::optional<QString> recordId;
    // The name its cloud record takes, chosen when a result made on this machine is stored (absent
    // on fetched results). Every upload of the result, retried or from another process, writes
    // that one record, and a fetch that meets it knows it as this result.
    std::optional<QString> plannedRecordId;
    std::optional<QDateTime> serverCreationDate;
    // Set once when the object is first constructed; stored and never changed.
    QDateTime localCreationDate;

    // serverCreationDate when set, else localCreationDate.
    [[nodiscard]] QDateTime creationDate() const;

    // Sum over the entries of (score / number of entries), in list order, in single precision;
    // 0.0 for an empty list.
    [[nodiscard]] static float averageScore(const QList<QuestionResult>& questionResults);

    // Whether the result has been saved; only a saved result has a reference.
    [[nodiscard]] bool isStored() const { return rowId_.has_value(); }
    [[nodiscard]] std::optional<qint64> rowId() const { return rowId_; }
    [[nodiscard]] ThreadSafeReference<GameResult> threadSafeReference() const;

private:
    friend class DataManager;
    std::optional<qint64> rowId_;
};
