#pragma once

#include "model/TrainingMode.h"
#include "persistence/GameResult.h"
#include "persistence/OverallMastery.h"
#include "persistence/QuestionProgress.h"
#include "platform/Database.h"
#include "platform/ThreadSafeReference.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Names of the data-changed events, posted on NotificationCenter::defaultCenter().
namespace NotificationName {
// Main queue, once per label of a stored game, the label as the object.
inline const QString questionProgressUpdated = QStringLiteral("questionProgressUpdated");
// Main queue, after the labels, for a curriculum game only; no object.
inline const QString overallMasteryUpdated = QStringLiteral("overallMasteryUpdated");
// Cloud sync, after each fetched record is stored, from its callback thread; no object.
inline const QString newCloudKitRecordFound = QStringLiteral("newCloudKitRecordFound");
}

// The one access point to the stored results, progress and mastery. It holds no database
// handle: every operation opens the default database on the calling thread and lets it go when
// it returns, so records it returns belong to the calling thread. After each stored game a
// background update adds the game's counts to the day's progress and refreshes the mode's
// mastery, then announces the change on the main queue.
class DataManager final {
public:
    // Starts the upload of a stored result that has no cloud record yet.
    using Uploader = std::function<void(const GameResult&)>;

    [[nodiscard]] static DataManager& shared();

    // Stores a new result. Outside a write transaction of the calling thread it commits its own
    // and then starts the progress update; inside one it joins it and starts no update. A result
    // without a record name gets the name its cloud record will take and is then handed to the
    // uploader. A fetched result is not stored again (returns false) when a stored result carries
    // or will take its record name (a record fetched again, our own upload coming back) or is the
    // same game: the same creation moment, mode, day, score and question results (a copy of a record
    // under another name, such as a sync tool's conflict copy).
    bool save(GameResult& result);

    // Stores the cloud record name and creation date on a stored result (absent values store
    // absent), inside the calling thread's open write transaction when there is one.
    void setRecord(
        GameResult& result, const std::optional<QString>& recordId, const std::optional<QDateTime>& serverCreationDate);

    // Every cloud record name that a stored result carries or will take.
    [[nodiscard]] QSet<QString> recordNames() const;
    // A fetched record that one of our own results was uploaded as: stores its name and creation
    // date on that result if the upload has not done so yet, and returns true; false when the
    // record is none of ours.
    bool adoptUploadedRecord(const QString& recordName, const std::optional<QDateTime>& serverCreationDate);

    // When the last fetch that went through every page of the cloud folder began, as this database
    // records it; absent before its first such fetch and after a failed one. It is stored with the
    // results it vouches for, so a database that is new, kept aside and replaced, or restored from a
    // copy is never judged by fetches that filled another one.
    [[nodiscard]] std::optional<QDateTime> cloudSyncDate() const;
    void setCloudSyncDate(const std::optional<QDateTime>& date);

    // Cloud sync installs itself here when it is created; until then nothing is uploaded.
    void setUploader(Uploader uploader);

    // Hands the stored result to the global background queue and returns at once.
    void updateProgress(const GameResult& result);
    // Adds the result's counts to the day's progress and, for a curriculum game, refreshes the
    // mode's masteries, in one write transaction; a result already counted is not counted again.
    void updateProgressInBackground(ThreadSafeReference<GameResult> reference);
    // Main queue: "questionProgressUpdated" per label in order, then "overallMasteryUpdated" if set.
    void postProgressNotifications(const QStringList& labels, bool masteryUpdated);
    // Runs the progress update of every stored result whose update never committed (the program
    // stopped first, or it was stored inside a caller's transaction). Called once at creation.
    void resumeInterruptedUpdates();

    // All results of the mode, in store order.
    [[nodiscard]] QList<GameResult> gameResults(TrainingMode trainingMode) const;
    // The best overallPercentage of the mode's results of the learning day, counting with a date
    // only those whose creation day is on or before it; absent when there is none.
    [[nodiscard]] std::optional<float> bestScore(
        qint64 day, TrainingMode trainingMode, const std::optional<QDateTime>& upTo = std::nullopt) const;
    // Results without a cloud record name, in store order.
    [[nodiscard]] QList<GameResult> unsyncedResults() const;
    [[nodiscard]] QList<QuestionProgress> questionProgresses() const;
    // Masteries whose mode, read as TrainingMode (1, 2, anything else solvane), is the given one.
    [[nodiscard]] QList<OverallMastery> overallMasteries(TrainingMode trainingMode) const;
    // The first mastery of the mode dated at the start of the date's Gregorian day.
    [[nodiscard]] std::optional<OverallMastery> overallMastery(const QDateTime& date, TrainingMode trainingMode) const;
    // The first record of the list with that label.
    [[nodiscard]] static std::optional<QuestionProgress> progress(
        const QString& question, const QList<QuestionProgress>& progresses);

    // The result a reference names, read through the calling thread's handle.
    [[nodiscard]] std::optional<GameResult> resolve(ThreadSafeReference<GameResult> reference) const;

    // The calling thread's handle on the default database, with the records' schema.
    [[nodiscard]] static std::shared_ptr<Database> database();
    [[nodiscard]] static const DatabaseSchema& schema();

private:
    DataManager();

    friend class OverallMastery;
    // Writes the day percentages of a stored mastery into the open write transaction.
    static void storeDayPercentages(const OverallMastery& mastery);
    // The number of learning days of the mode's curriculum.
    static qsizetype learningDayCount(TrainingMode trainingMode);
    // The day percentages of a mastery of the mode with that many entries as of `date`.
    static QList<float> dayPercentages(
        TrainingMode trainingMode, qsizetype count, const std::optional<QDateTime>& date);
    // Whether a stored result is the game that the fetched result holds.
    [[nodiscard]] static bool holdsSameGame(Database& database, const GameResult& result);
    // The results that `condition` (SQL after WHERE, with at most one parameter) selects, in store order.
    static QList<GameResult> readGameResults(
        Database& database, std::string_view condition, std::optional<qint64> parameter);

    struct ProgressOutcome {
        QStringList labels;
        bool masteryUpdated = false;
    };
    [[nodiscard]] static std::optional<ProgressOutcome> applyProgress(Database& database, qint64 rowId);

    mutable std::mutex uploaderMutex_;
    Uploader uploader_;
};
