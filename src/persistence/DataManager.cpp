/*
 * Keeps game results, per-day question progress and overall mastery in one SQL database, and keeps
 * the derived tables in step with the results. save inserts a result and its question results in
 * one write, gives a result of this machine a planned record name, and hands that result to the
 * uploader. It also queues updateProgress, which runs applyProgress in one background write that
 * adds the tallies to QuestionProgress, recomputes OverallMastery and marks the result counted.
 * The progressCounted flag links these steps: applyProgress skips counted rows, and
 * resumeInterruptedUpdates recounts the uncounted ones at start-up. The cloud code reads and
 * writes record names and the sync date through setRecord, recordNames, adoptUploadedRecord and
 * the CloudSync row.
 */
#include "persistence/DataManager.h"

#include "model/LearningDataProvider.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Nothing is ever deleted; the indexes serve the progress update and the screens' lookups. The
// unique ones hold the rule of one progress record per label and day and one mastery per mode
// and day, whatever the writers do.
const DatabaseSchema recordSchema {
    4,
    {
        "CREATE TABLE IF NOT EXISTS GameResult ("
        " id INTEGER PRIMARY KEY,"
        " learningDayNumber INTEGER,"
        " trainingMode INTEGER NOT NULL,"
        " overallPercentage REAL NOT NULL,"
        " recordId TEXT,"
        " serverCreationDate INTEGER,"
        " localCreationDate INTEGER NOT NULL,"
        " progressCounted INTEGER NOT NULL DEFAULT 0,"
        " plannedRecordId TEXT)",
        "CREATE TABLE IF NOT EXISTS QuestionResult ("
        " owner INTEGER NOT NULL REFERENCES GameResult(id),"
        " position INTEGER NOT NULL,"
        " questionDescription TEXT NOT NULL,"
        " numQuestionsAsked INTEGER NOT NULL,"
        " numQuestionsCorrect INTEGER NOT NULL,"
        " PRIMARY KEY (owner, position)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS QuestionProgress ("
        " id INTEGER PRIMARY KEY,"
        " date INTEGER,"
        " question TEXT NOT NULL,"
        " numQuestionsAsked INTEGER NOT NULL,"
        " numQuestionsCorrect INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS OverallMastery ("
        " id INTEGER PRIMARY KEY,"
        " trainingMode INTEGER NOT NULL,"
        " dayPercentages BLOB NOT NULL,"
        " date INTEGER)",
        "CREATE INDEX IF NOT EXISTS GameResultByModeAndDay ON GameResult (trainingMode, learningDayNumber)",
        "CREATE INDEX IF NOT EXISTS GameResultByRecordId ON GameResult (recordId) WHERE recordId IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS GameResultUnsynced ON GameResult (id) WHERE recordId IS NULL",
        "CREATE INDEX IF NOT EXISTS GameResultUncounted ON GameResult (id) WHERE progressCounted = 0",
        "CREATE UNIQUE INDEX IF NOT EXISTS QuestionProgressByDay ON QuestionProgress (date, question)",
        "CREATE UNIQUE INDEX IF NOT EXISTS OverallMasteryByDay ON OverallMastery (trainingMode, date)",
        "CREATE UNIQUE INDEX IF NOT EXISTS GameResultByPlannedRecordId ON GameResult (plannedRecordId)"
        " WHERE plannedRecordId IS NOT NULL",
        // A fetched record is looked up by the moment its game was created, to know a copy of one held.
        "CREATE INDEX IF NOT EXISTS GameResultByCreation ON GameResult (COALESCE(serverCreationDate, "
        "localCreationDate))",
        // What this file knows of the cloud folder lives in the file itself: a new, replaced or
        // restored database is judged only by the fetches that filled it.
        "CREATE TABLE IF NOT EXISTS CloudSync ("
        " id INTEGER PRIMARY KEY CHECK (id = 1),"
        " lastFetchStarted INTEGER)",
    },
    {
        // Results stored before record names were chosen ahead of the upload get theirs now.
        { 2,
            {
                "ALTER TABLE GameResult ADD COLUMN plannedRecordId TEXT",
                "UPDATE GameResult SET plannedRecordId = lower(hex(randomblob(16))) WHERE recordId IS NULL",
            } },
    },
};

// A record name of our own choosing, as the cloud database would choose it.
QString newRecordName() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The trailing space lets readGameResults append "WHERE ..." directly, and readGameResults reads
// the columns by their positions in this list.
constexpr std::string_view gameResultColumns
    = "SELECT id, learningDayNumber, trainingMode, overallPercentage, recordId, serverCreationDate, localCreationDate,"
      " plannedRecordId FROM GameResult ";

// Dates are stored as integer milliseconds since the epoch, so SQL comparisons, equality lookups
// and COALESCE work on plain numbers.
qint64 milliseconds(const QDateTime& date) { return date.toMSecsSinceEpoch(); }

QDateTime dateFromMilliseconds(qint64 value) { return QDateTime::fromMSecsSinceEpoch(value); }

// A NULL column becomes no date rather than the epoch.
std::optional<QDateTime> optionalDate(const DatabaseStatement& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return dateFromMilliseconds(row.int64(column));
}

// The counterpart of optionalDate: no date binds NULL.
void bindDate(DatabaseStatement& statement, int index, const std::optional<QDateTime>& date)
{
    if (date)
        statement.bind(index, milliseconds(*date));
    else
        statement.bindNull(index);
}

// The server's creation date wins when known, otherwise the local one. This matches the COALESCE
// in the queries and in the GameResultByCreation index.
qint64 creationOf(const DatabaseStatement& row, int serverColumn, int localColumn)
{
    return row.isNull(serverColumn) ? row.int64(localColumn) : row.int64(serverColumn);
}

// Start of the local day of a moment. Asking the system for a local day costs a look at the zone
// file, and a history of years holds thousands of moments on a few hundred days, so each day is
// worked out once and kept for as long as the system's time zone stays the same.
class DayStarts final {
public:
    // The lock is taken in the initialiser and held for the object's whole life, so the zone check
    // and every call to of() run under the one shared mutex. A thread must not hold two DayStarts
    // at once, because the mutex is not recursive.
    DayStarts()
        : lock_(mutex())
    {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        // After a zone change every cached day is dropped, since the same moment falls between
        // other day bounds.
        if (zone != this->zone()) {
            days().clear();
            this->zone() = zone;
        }
    }

    [[nodiscard]] qint64 of(qint64 moment)
    {
        std::map<qint64, qint64>& known = days();
        // The day before upper_bound is the last known day that starts at or before the moment; it
        // holds the moment if the moment lies before its end. Example: with {1000 → 87401000}
        // cached, moment 5000 returns 1000, while moment 90000000 misses and its day is worked
        // out.
        auto next = known.upper_bound(moment);
        if (next != known.begin() && moment < std::prev(next)->second)
            return std::prev(next)->first;
        const QDateTime start = startOfDay(dateFromMilliseconds(moment));
        // Days are not all 24 hours long; the next day's start says where this one ends.
        const qint64 end = milliseconds(start.date().addDays(1).startOfDay());
        // The cache only grows while the zone stays the same; each day is added once, when a
        // moment first falls on it.
        known.emplace(milliseconds(start), end);
        return milliseconds(start);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static QByteArray& zone()
    {
        static QByteArray shared;
        return shared;
    }
    static std::map<qint64, qint64>& days() // start -> end
    {
        static std::map<qint64, qint64> shared;
        return shared;
    }

    std::lock_guard<std::mutex> lock_;
};

// Counts from elsewhere may be anything a 64-bit integer holds; a sum pins at the ends of the range.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // On overflow, the sign of b tells which end was passed: a positive b past the maximum pins to
    // the maximum, a negative b to the minimum.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

TrainingMode resultMode(qint64 rawValue)
{
    // Raw values that match no TrainingMode fall back to solvane, the same mapping masteriesOfMode
    // makes in SQL.
    return TrainingMode::fromRawValue(rawValue).value_or(TrainingMode::solvane);
}

// The best overallPercentage per learning day of one mode, as it stood at the end of any day,
// from one read of the mode's curriculum results.
class BestScores final {
public:
    // Groups every result of the mode that has a learning day by that day, each with the start of
    // its local creation day. It then sorts each group by day start and carries a running maximum,
    // so entry i holds the best score of entries 0 to i; scores 0.5, 0.8, 0.6 on three days become
    // 0.5, 0.8, 0.8.
    BestScores(Database& database, TrainingMode trainingMode)
    {
        auto rows = database.query("SELECT learningDayNumber, serverCreationDate, localCreationDate, overallPercentage"
                                   " FROM GameResult WHERE trainingMode = ? AND learningDayNumber IS NOT NULL");
        rows->bind(1, trainingMode.rawValue());
        DayStarts dayStarts;
        while (rows->step()) {
            const qint64 day = rows->int64(0);
            days_[day].push_back({ dayStarts.of(creationOf(*rows, 1, 2)), static_cast<float>(rows->real(3)) });
        }
        for (auto& [day, entries] : days_) {
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.day < b.day; });
            for (std::size_t i = 1; i < entries.size(); ++i)
                entries[i].best = std::max(entries[i].best, entries[i - 1].best);
        }
    }

    // The best score of the learning day among results created on or before `upTo` (all without).
    [[nodiscard]] float best(qint64 learningDay, std::optional<qint64> upTo) const
    {
        // A learning day with no results scores 0.
        const auto found = days_.find(learningDay);
        if (found == days_.end())
            return 0.0f;
        const std::vector<Entry>& entries = found->second;
        // Without a limit, the last entry holds the best of all.
        if (!upTo)
            return entries.back().best;
        // upper_bound finds the first entry whose day starts after upTo. The entry before it is
        // the last one on or before upTo, and after the running maximum it carries the best of
        // them all, entries of the same day included.
        const auto after = std::upper_bound(
            entries.begin(), entries.end(), *upTo, [](qint64 date, const Entry& entry) { return date < entry.day; });
        return after == entries.begin() ? 0.0f : std::prev(after)->best;
    }

    // Index i holds learning day i + 1, since learning days start at 1.
    [[nodiscard]] QList<float> dayPercentages(qsizetype count, std::optional<qint64> upTo) const
    {
        QList<float> percentages(count, 0.0f);
        for (qsizetype i = 0; i < count; ++i)
            percentages[i] = best(i + 1, upTo);
        return percentages;
    }

    [[nodiscard]] QList<float> dayPercentages(qsizetype count, const std::optional<QDateTime>& date) const
    {
        return dayPercentages(count, date ? std::optional(milliseconds(*date)) : std::nullopt);
    }

private:
    struct Entry {
        qint64 day;
        // The creation day's percentage, then after the prefix pass the best up to this entry.
        float best;
    };
    // Keyed by learning day; after construction each vector is sorted by day start.
    std::map<qint64, std::vector<Entry>> days_;
};

// Readers take 1 as intervals, 2 as chords and every other stored value as solvane.
constexpr std::string_view masteriesOfMode
    = "SELECT id, trainingMode, dayPercentages, date FROM OverallMastery"
      " WHERE CASE WHEN trainingMode IN (1, 2) THEN trainingMode ELSE 0 END = ? ORDER BY id";

// The row id goes out through the parameter, and the caller stores it in rowId_ itself.
OverallMastery masteryFromRow(const DatabaseStatement& row, std::optional<qint64>& rowId)
{
    OverallMastery mastery;
    rowId = row.int64(0);
    mastery._trainingMode = row.int64(1);
    mastery._dayPercentages = row.floatList(2);
    mastery.date = optionalDate(row, 3);
    return mastery;
}

}

// Created on the first call. Its constructor queues resumeInterruptedUpdates, so the first call to
// shared() also starts the recount of uncounted results.
DataManager& DataManager::shared()
{
    static DataManager manager;
    return manager;
}

DataManager::DataManager() { resumeInterruptedUpdates(); }

const DatabaseSchema& DataManager::schema() { return recordSchema; }

// Every method asks for the default database anew rather than keeping a handle, so each operation
// works on whatever file is the default at that moment.
std::shared_ptr<Database> DataManager::database() { return Database::openDefault(recordSchema); }

// A missing CloudSync row and a NULL date both mean no sync date.
std::optional<QDateTime> DataManager::cloudSyncDate() const
{
    const std::shared_ptr<Database> handle = database();
    auto row = handle->query("SELECT lastFetchStarted FROM CloudSync WHERE id = 1");
    if (!row->step())
        return std::nullopt;
    return optionalDate(*row, 0);
}

void DataManager::setCloudSyncDate(const std::optional<QDateTime>& date)
{
    const std::shared_ptr<Database> handle = database();
    handle->write([&] {
        // The CHECK on id = 1 allows a single row. The upsert creates it on first use and
        // overwrites it afterwards; no date stores NULL.
        auto store = handle->query("INSERT INTO CloudSync (id, lastFetchStarted) VALUES (1, ?)"
                                   " ON CONFLICT (id) DO UPDATE SET lastFetchStarted = excluded.lastFetchStarted");
        bindDate(*store, 1, date);
        store->run();
    });
}

void DataManager::setUploader(Uploader uploader)
{
    // Guarded because save reads the uploader on whichever thread stores a result.
    std::lock_guard lock(uploaderMutex_);
    uploader_ = std::move(uploader);
}

// Looks for a stored result with the same creation moment, mode, learning day, score and question
// results. The question lists are compared sorted, so their order does not matter. The moment is
// matched to the millisecond through the COALESCE expression, which the GameResultByCreation index
// serves.
bool DataManager::holdsSameGame(Database& handle, const GameResult& result)
{
    const auto sortedEntries = [](QList<QuestionResult> entries) {
        std::sort(entries.begin(), entries.end(), [](const QuestionResult& a, const QuestionResult& b) {
            return std::tie(a.questionDescription, a.numQuestionsAsked, a.numQuestionsCorrect)
                < std::tie(b.questionDescription, b.numQuestionsAsked, b.numQuestionsCorrect);
        });
        return entries;
    };
    const QList<QuestionResult> entries = sortedEntries(result._questionResults);
    for (const GameResult& stored : readGameResults(
             handle, "COALESCE(serverCreationDate, localCreationDate) = ?", milliseconds(result.creationDate()))) {
        // Both scores are floats here: the stored REAL is narrowed when read, and a fetched score
        // was narrowed from the record.
        if (stored._trainingMode == result._trainingMode && stored._learningDayNumber == result._learningDayNumber
            && stored.overallPercentage == result.overallPercentage
            && sortedEntries(stored._questionResults) == entries)
            return true;
    }
    return false;
}

// Returns true only when this call inserted the result. False means it was already stored, or it
// is a fetched result held already by name or as the same game.
bool DataManager::save(GameResult& result)
{
    // Adding an object that is already stored would count its game twice.
    if (result.isStored())
        return false;
    const std::shared_ptr<Database> handle = database();
    // If the caller already holds a write, this write joins it and no progress update is queued
    // here. The row then keeps progressCounted 0 for a later updateProgress or
    // resumeInterruptedUpdates to count.
    const bool joinsCallersWrite = handle->isInWriteTransaction();
    bool stored = false;
    // Chosen before the result is stored, so that no upload can happen without it.
    std::optional<QString> plannedRecordId = result.plannedRecordId;
    // A fetched result, which has a recordId, gets no planned name. A result of this machine keeps
    // the planned name it carries, or else gets a new UUID.
    if (!result.recordId && !plannedRecordId)
        plannedRecordId = newRecordName();
    handle->write([&] {
        // Checked inside the write, so two threads or processes storing the same fetched record
        // store it once; a record that one of our own results is uploaded as is that result.
        if (result.recordId) {
            // ?1 binds one value to both places, so a fetched name is found whether it is held as
            // a confirmed name or as one of this machine's planned names.
            auto carried
                = handle->query("SELECT 1 FROM GameResult WHERE recordId = ?1 OR plannedRecordId = ?1 LIMIT 1");
            carried->bind(1, *result.recordId);
            if (carried->step())
                return;
            // A copy of a held game under another record name is refused as well.
            if (holdsSameGame(*handle, result))
                return;
        }
        auto insert = handle->query("INSERT INTO GameResult (learningDayNumber, trainingMode, overallPercentage,"
                                    " recordId, serverCreationDate, localCreationDate, plannedRecordId)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert->bind(1, result._learningDayNumber);
        insert->bind(2, result._trainingMode);
        insert->bind(3, static_cast<double>(result.overallPercentage));
        insert->bind(4, result.recordId);
        bindDate(*insert, 5, result.serverCreationDate);
        insert->bind(6, milliseconds(result.localCreationDate));
        // A fetched result stores NULL here; the unique index on plannedRecordId covers only rows
        // that are not NULL.
        insert->bind(7, result.recordId ? std::nullopt : plannedRecordId);
        insert->run();
        const qint64 rowId = handle->lastInsertRowId();
        // Positions 0, 1, 2 and on keep the question results in list order, which readGameResults
        // restores with ORDER BY position.
        qint64 position = 0;
        for (const QuestionResult& questionResult : result._questionResults) {
            auto entry = handle->query("INSERT INTO QuestionResult (owner, position, questionDescription,"
                                       " numQuestionsAsked, numQuestionsCorrect) VALUES (?, ?, ?, ?, ?)");
            entry->bind(1, rowId);
            entry->bind(2, position++);
            entry->bind(3, questionResult.questionDescription);
            entry->bind(4, questionResult.numQuestionsAsked);
            entry->bind(5, questionResult.numQuestionsCorrect);
            entry->run();
        }
        // The caller's object gets its row id and planned name only inside the write that stored
        // it. If either early return fired, the object stays unstored and save returns false.
        result.rowId_ = rowId;
        if (!result.recordId)
            result.plannedRecordId = plannedRecordId;
        stored = true;
    });
    if (!stored)
        return false;
    // Queued only after the write has ended, so the background update finds the committed row.
    if (!joinsCallersWrite)
        updateProgress(result);
    // Only a result of this machine is handed to the uploader. This happens after the commit, and
    // the uploader is called outside the lock, so it finds the row and its planned name stored and
    // may itself take locks.
    if (!result.recordId) {
        Uploader uploader;
        {
            std::lock_guard lock(uploaderMutex_);
            uploader = uploader_;
        }
        if (uploader)
            uploader(result);
    }
    return true;
}

void DataManager::setRecord(
    GameResult& result, const std::optional<QString>& recordId, const std::optional<QDateTime>& serverCreationDate)
{
    // The object's fields change even when it is unstored; the row is written only when the object
    // has a row id.
    result.recordId = recordId;
    result.serverCreationDate = serverCreationDate;
    if (!result.rowId_)
        return;
    const std::shared_ptr<Database> handle = database();
    handle->write([&] {
        auto update = handle->query("UPDATE GameResult SET recordId = ?, serverCreationDate = ? WHERE id = ?");
        update->bind(1, recordId);
        bindDate(*update, 2, serverCreationDate);
        update->bind(3, *result.rowId_);
        update->run();
    });
}

// Collects both the confirmed names and the planned ones, so a fetch passes over this machine's
// own uploads before their names are written back. UNION ALL can repeat a name; the set keeps one
// copy.
QSet<QString> DataManager::recordNames() const
{
    const std::shared_ptr<Database> handle = database();
    QSet<QString> names;
    auto rows = handle->query("SELECT recordId FROM GameResult WHERE recordId IS NOT NULL"
                              " UNION ALL SELECT plannedRecordId FROM GameResult WHERE plannedRecordId IS NOT NULL");
    while (rows->step())
        names.insert(rows->text(0));
    return names;
}

// Returns false only when no row planned this name. A row that has its recordId already answers
// true without a write; otherwise the row takes the name and the server's creation date.
bool DataManager::adoptUploadedRecord(const QString& recordName, const std::optional<QDateTime>& serverCreationDate)
{
    const std::shared_ptr<Database> handle = database();
    std::optional<qint64> rowId;
    {
        auto own = handle->query("SELECT id, recordId IS NULL FROM GameResult WHERE plannedRecordId = ?");
        own->bind(1, recordName);
        if (!own->step())
            return false;
        // The second column is 0 when recordId is already set, that is, when the upload's
        // write-back stored the name first.
        if (own->int64(1) == 0)
            return true;
        rowId = own->int64(0);
    }
    handle->write([&] {
        // Only if the upload's own write-back has not come first.
        auto update = handle->query(
            "UPDATE GameResult SET recordId = ?, serverCreationDate = ? WHERE id = ? AND recordId IS NULL");
        update->bind(1, recordName);
        bindDate(*update, 2, serverCreationDate);
        update->bind(3, *rowId);
        update->run();
    });
    return true;
}

void DataManager::updateProgress(const GameResult& result)
{
    if (!result.isStored())
        return;
    // An unstored result has no row to count. The reference carries only the row id to the
    // background queue, where the row is read afresh.
    const ThreadSafeReference<GameResult> reference = result.threadSafeReference();
    DispatchQueue::global(DispatchQueue::QoS::background, [this, reference] { updateProgressInBackground(reference); });
}

void DataManager::updateProgressInBackground(ThreadSafeReference<GameResult> reference)
{
    const std::shared_ptr<Database> handle = database();
    std::optional<ProgressOutcome> outcome;
    // Everything applyProgress reads and writes happens in one write. Its changes and the
    // progressCounted flag therefore commit together or not at all.
    handle->write([&] { outcome = applyProgress(*handle, reference.rowId()); });
    if (!outcome)
        return;
    // Notifications are posted on the main queue, after the commit, and only when the result was
    // counted in this run.
    DispatchQueue::main(
        [this, outcome = std::move(*outcome)] { postProgressNotifications(outcome.labels, outcome.masteryUpdated); });
}

std::optional<DataManager::ProgressOutcome> DataManager::applyProgress(Database& handle, qint64 rowId)
{
    std::optional<GameResult> result;
    {
        auto row = handle.query("SELECT progressCounted FROM GameResult WHERE id = ?");
        row->bind(1, rowId);
        // Gone, or already counted by an update that committed first: counting again would double it.
        if (!row->step() || row->int64(0) != 0)
            return std::nullopt;
    }
    // Reads the full result, with its question results, for the tallies below.
    result = shared().resolve(ThreadSafeReference<GameResult>(rowId));
    if (!result)
        return std::nullopt;

    ProgressOutcome outcome;
    QList<QuestionResult> sorted = result->_questionResults;
    sortQuestionResultsByScore(sorted);
    // All tallies of a result go to the local day on which its game was created. A game at 23:50
    // and one at 00:10 count on two different days.
    const qint64 day = milliseconds(startOfDay(result->creationDate()));
    for (const QuestionResult& questionResult : sorted) {
        // The unique index QuestionProgressByDay allows one row per day and label. ORDER BY id
        // LIMIT 1 picks the same row each time regardless.
        auto existing = handle.query("SELECT id, numQuestionsAsked, numQuestionsCorrect FROM QuestionProgress"
                                     " WHERE date = ? AND question = ? ORDER BY id LIMIT 1");
        existing->bind(1, day);
        existing->bind(2, questionResult.questionDescription);
        if (existing->step()) {
            auto update = handle.query(
                "UPDATE QuestionProgress SET numQuestionsAsked = ?, numQuestionsCorrect = ? WHERE id = ?");
            // Counts from fetched records can be very large, so the sums pin at the 64-bit limits
            // instead of wrapping.
            update->bind(1, saturatingAdd(existing->int64(1), questionResult.numQuestionsAsked));
            update->bind(2, saturatingAdd(existing->int64(2), questionResult.numQuestionsCorrect));
            update->bind(3, existing->int64(0));
            update->run();
        } else {
            auto insert = handle.query("INSERT INTO QuestionProgress (date, question, numQuestionsAsked,"
                                       " numQuestionsCorrect) VALUES (?, ?, ?, ?)");
            insert->bind(1, day);
            insert->bind(2, questionResult.questionDescription);
            insert->bind(3, questionResult.numQuestionsAsked);
            insert->bind(4, questionResult.numQuestionsCorrect);
            insert->run();
        }
        // Labels are listed in score order, and a label that occurs twice in one result is listed,
        // and posted, twice.
        outcome.labels << questionResult.questionDescription;
    }

    // Only results with a learning day change the mastery.
    if (result->_learningDayNumber) {
        const TrainingMode trainingMode = resultMode(result->_trainingMode);
        const BestScores scores(handle, trainingMode);
        bool hasMasteryOfDay = false;
        {
            auto masteries = handle.query(masteriesOfMode);
            masteries->bind(1, trainingMode.rawValue());
            // Every mastery of the mode is recomputed as of its own date, because a result created
            // on an earlier day (a late fetch, for instance) also raises the best scores seen on
            // later days. Unchanged lists are not written.
            while (masteries->step()) {
                const std::optional<qint64> date = masteries->optionalInt64(3);
                hasMasteryOfDay = hasMasteryOfDay || date == day;
                const QList<float> stored = masteries->floatList(2);
                // The stored list's length is kept, so a mastery keeps the number of days it was
                // made with.
                const QList<float> refreshed = scores.dayPercentages(stored.size(), date);
                if (refreshed == stored)
                    continue;
                auto update = handle.query("UPDATE OverallMastery SET dayPercentages = ? WHERE id = ?");
                update->bind(1, refreshed);
                update->bind(2, masteries->int64(0));
                update->run();
            }
        }
        // When no mastery exists for the game's day, one is added that covers the mode's whole
        // curriculum, as of that day.
        if (!hasMasteryOfDay) {
            auto insert
                = handle.query("INSERT INTO OverallMastery (trainingMode, dayPercentages, date) VALUES (?, ?, ?)");
            insert->bind(1, trainingMode.rawValue());
            insert->bind(2, scores.dayPercentages(learningDayCount(trainingMode), std::optional(day)));
            insert->bind(3, day);
            insert->run();
        }
        outcome.masteryUpdated = true;
    }

    // Set last, inside the same write, so the counts and this flag commit together.
    auto counted = handle.query("UPDATE GameResult SET progressCounted = 1 WHERE id = ?");
    counted->bind(1, rowId);
    counted->run();
    return outcome;
}

void DataManager::postProgressNotifications(const QStringList& labels, bool masteryUpdated)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const QString& label : labels)
        center.post(NotificationName::questionProgressUpdated, label);
    if (masteryUpdated)
        center.post(NotificationName::overallMasteryUpdated);
}

// Runs on a background queue when the manager is made. The uncounted ids are listed first and the
// handle is released; each row is then counted in a write of its own.
void DataManager::resumeInterruptedUpdates()
{
    DispatchQueue::global(DispatchQueue::QoS::background, [this] {
        std::vector<qint64> uncounted;
        {
            const std::shared_ptr<Database> handle = database();
            auto rows = handle->query("SELECT id FROM GameResult WHERE progressCounted = 0 ORDER BY id");
            while (rows->step())
                uncounted.push_back(rows->int64(0));
        }
        // applyProgress checks progressCounted again inside its write, so a row that another
        // update counted meanwhile is skipped.
        for (qint64 rowId : uncounted)
            updateProgressInBackground(ThreadSafeReference<GameResult>(rowId));
    });
}

std::optional<GameResult> DataManager::resolve(ThreadSafeReference<GameResult> reference) const
{
    const std::shared_ptr<Database> handle = database();
    QList<GameResult> found = readGameResults(*handle, "id = ?", reference.rowId());
    // An id that no row has gives no result.
    if (found.isEmpty())
        return std::nullopt;
    return std::move(found.first());
}

QList<GameResult> DataManager::readGameResults(
    Database& handle, std::string_view condition, std::optional<qint64> parameter)
{
    QList<GameResult> results;
    {
        // The condition is SQL text joined into the query; its one value, if any, is bound as
        // parameter 1. Every condition in this file is a fixed string.
        auto rows = handle.query(std::string(gameResultColumns) + "WHERE " + std::string(condition) + " ORDER BY id");
        if (parameter)
            rows->bind(1, *parameter);
        while (rows->step()) {
            GameResult result;
            result.rowId_ = rows->int64(0);
            result._learningDayNumber = rows->optionalInt64(1);
            result._trainingMode = rows->int64(2);
            result.overallPercentage = static_cast<float>(rows->real(3));
            result.recordId = rows->optionalText(4);
            result.serverCreationDate = optionalDate(*rows, 5);
            result.localCreationDate = dateFromMilliseconds(rows->int64(6));
            result.plannedRecordId = rows->optionalText(7);
            results.append(std::move(result));
        }
    }
    // Question results are read after the outer statement has finished, with one query per result.
    for (GameResult& result : results) {
        auto entries = handle.query("SELECT questionDescription, numQuestionsAsked, numQuestionsCorrect"
                                    " FROM QuestionResult WHERE owner = ? ORDER BY position");
        entries->bind(1, *result.rowId_);
        while (entries->step())
            result._questionResults.append(QuestionResult(entries->text(0), entries->int64(1), entries->int64(2)));
    }
    return results;
}

QList<GameResult> DataManager::gameResults(TrainingMode trainingMode) const
{
    return readGameResults(*database(), "trainingMode = ?", trainingMode.rawValue());
}

QList<GameResult> DataManager::unsyncedResults() const
{
    return readGameResults(*database(), "recordId IS NULL", std::nullopt);
}

std::optional<float> DataManager::bestScore(
    qint64 day, TrainingMode trainingMode, const std::optional<QDateTime>& upTo) const
{
    const std::shared_ptr<Database> handle = database();
    // Without a limit, MAX answers directly; NULL means the day has no result in that mode.
    if (!upTo) {
        auto best = handle->query(
            "SELECT MAX(overallPercentage) FROM GameResult WHERE trainingMode = ? AND learningDayNumber = ?");
        best->bind(1, trainingMode.rawValue());
        best->bind(2, day);
        if (!best->step() || best->isNull(0))
            return std::nullopt;
        return static_cast<float>(best->real(0));
    }
    const qint64 limit = milliseconds(*upTo);
    auto rows = handle->query("SELECT serverCreationDate, localCreationDate, overallPercentage FROM GameResult"
                              " WHERE trainingMode = ? AND learningDayNumber = ?");
    rows->bind(1, trainingMode.rawValue());
    rows->bind(2, day);
    std::optional<float> best;
    DayStarts dayStarts;
    // With a limit, a result counts when its local creation day starts at or before upTo. With
    // upTo at noon, every game of that day counts, including those played after noon.
    while (rows->step()) {
        if (dayStarts.of(creationOf(*rows, 0, 1)) > limit)
            continue;
        const auto percentage = static_cast<float>(rows->real(2));
        if (!best || percentage > *best)
            best = percentage;
    }
    return best;
}

QList<QuestionProgress> DataManager::questionProgresses() const
{
    const std::shared_ptr<Database> handle = database();
    auto rows = handle->query(
        "SELECT id, date, question, numQuestionsAsked, numQuestionsCorrect FROM QuestionProgress ORDER BY id");
    QList<QuestionProgress> progresses;
    while (rows->step()) {
        QuestionProgress progress;
        progress.rowId_ = rows->int64(0);
        progress.date = optionalDate(*rows, 1);
        progress.question = rows->text(2);
        progress.numQuestionsAsked = rows->int64(3);
        progress.numQuestionsCorrect = rows->int64(4);
        progresses.append(std::move(progress));
    }
    return progresses;
}

QList<OverallMastery> DataManager::overallMasteries(TrainingMode trainingMode) const
{
    const std::shared_ptr<Database> handle = database();
    auto rows = handle->query(masteriesOfMode);
    rows->bind(1, trainingMode.rawValue());
    QList<OverallMastery> masteries;
    while (rows->step()) {
        std::optional<qint64> rowId;
        OverallMastery mastery = masteryFromRow(*rows, rowId);
        mastery.rowId_ = rowId;
        masteries.append(std::move(mastery));
    }
    return masteries;
}

std::optional<OverallMastery> DataManager::overallMastery(const QDateTime& date, TrainingMode trainingMode) const
{
    // Masteries are matched by the start of the date's local day; the first one in id order wins.
    const QDateTime day = startOfDay(date);
    for (OverallMastery& mastery : overallMasteries(trainingMode)) {
        if (mastery.date == day)
            return std::move(mastery);
    }
    return std::nullopt;
}

std::optional<QuestionProgress> DataManager::progress(
    const QString& question, const QList<QuestionProgress>& progresses)
{
    const auto found = std::find_if(progresses.begin(), progresses.end(),
        [&](const QuestionProgress& progress) { return progress.question == question; });
    if (found == progresses.end())
        return std::nullopt;
    return *found;
}

void DataManager::storeDayPercentages(const OverallMastery& mastery)
{
    if (!mastery.rowId_)
        return;
    const std::shared_ptr<Database> handle = database();
    // Changing a stored mastery outside a write transaction is treated as a programming error: the
    // process prints a message and aborts.
    if (!handle->isInWriteTransaction()) {
        std::fprintf(stderr, "velk: a stored mastery was changed outside a write transaction\n");
        std::abort();
    }
    auto update = handle->query("UPDATE OverallMastery SET dayPercentages = ? WHERE id = ?");
    update->bind(1, mastery._dayPercentages);
    update->bind(2, *mastery.rowId_);
    update->run();
}

QList<float> DataManager::dayPercentages(
    TrainingMode trainingMode, qsizetype count, const std::optional<QDateTime>& date)
{
    return BestScores(*database(), trainingMode).dayPercentages(count, date);
}

qsizetype DataManager::learningDayCount(TrainingMode trainingMode)
{
    // The curriculum is part of the installation and never changes while the program runs.
    static std::mutex mutex;
    // One slot per raw mode value 0 to 2, filled on first use under the lock. counts.at throws
    // std::out_of_range for any other value.
    static std::array<std::optional<qsizetype>, 3> counts;
    std::lock_guard lock(mutex);
    std::optional<qsizetype>& count = counts.at(static_cast<std::size_t>(trainingMode.rawValue()));
    if (!count)
        count = LearningDataProvider::days(trainingMode).size();
    return *count;
}
