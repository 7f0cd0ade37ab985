/*
 * Supplies historyFault, which tests call after a run to check that the shared DataManager's
 * stored history agrees with itself. It walks every training mode once and reads that mode's
 * results a single time. From them it builds the per-day, per-label question totals and the set of
 * days that had curriculum games. In the same pass it checks each mastery entry against the best
 * qualifying result of its learning day. Only after all modes are done does it compare the built
 * totals with the stored progress records. The first mismatch ends the check with a message, and
 * an empty string means the history agrees.
 */
#pragma once

#include "persistence/DataManager.h"

#include <QSet>
#include <QString>

#include <map>
#include <utility>

// Checks that the stored progress and mastery are exactly what the stored results make of them:
// one progress record per label and day holding the sums of that day's results, one mastery per
// mode and curriculum day, each entry the best score of its learning day up to the mastery's day.
// Returns what is wrong, or nothing.
inline QString historyFault()
{
    DataManager& data = DataManager::shared();
    // Keyed by (start of day in ms since epoch, question label) and summed over all modes, with
    // the value (asked, correct); one label played on two days gives two keys.
    std::map<std::pair<qint64, QString>, std::pair<qint64, qint64>> sums;
    // Shared across modes, so one record id stored under two different modes is also reported.
    QSet<QString> recordNames;
    for (TrainingMode mode : TrainingMode::all()) {
        const QList<GameResult> results = data.gameResults(mode);
        QSet<qint64> curriculumDays;
        for (const GameResult& result : results) {
            if (result.recordId) {
                if (recordNames.contains(*result.recordId))
                    return QStringLiteral("record %1 stored twice").arg(*result.recordId);
                recordNames.insert(*result.recordId);
            }
            // Results are grouped by the start of their creation day, so games at 23:59 and at
            // 00:01 count toward two different progress records.
            const qint64 day = startOfDay(result.creationDate()).toMSecsSinceEpoch();
            for (const QuestionResult& question : result._questionResults) {
                auto& sum = sums[{ day, question.questionDescription }];
                sum.first += question.numQuestionsAsked;
                sum.second += question.numQuestionsCorrect;
            }
            // Only a result with a learning day number marks its day as one that needs a mastery.
            if (result._learningDayNumber)
                curriculumDays.insert(day);
        }
        QSet<qint64> masteryDays;
        for (const OverallMastery& mastery : data.overallMasteries(mode)) {
            const qint64 day = mastery.date->toMSecsSinceEpoch();
            if (masteryDays.contains(day))
                return QStringLiteral("two masteries of mode %1 on %2").arg(mode.rawValue()).arg(day);
            masteryDays.insert(day);
            // Entry i belongs to learning day i + 1, so entry 0 holds the best score of day 1.
            for (qsizetype i = 0; i < mastery._dayPercentages.size(); ++i) {
                std::optional<float> best;
                for (const GameResult& result : results) {
                    // A result from the mastery's own day counts, but a later day's result does
                    // not, so a better score played afterwards cannot raise an earlier mastery.
                    if (result._learningDayNumber != i + 1 || startOfDay(result.creationDate()) > *mastery.date)
                        continue;
                    if (!best || result.overallPercentage > *best)
                        best = result.overallPercentage;
                }
                // A learning day without any qualifying result must hold exactly 0, and a played
                // day must hold exactly its best percentage.
                if (mastery._dayPercentages.at(i) != best.value_or(0.0f))
                    return QStringLiteral("mastery of mode %1 on %2, day %3: %4 instead of %5")
                        .arg(mode.rawValue())
                        .arg(day)
                        .arg(i + 1)
                        .arg(mastery._dayPercentages.at(i))
                        .arg(best.value_or(0.0f));
            }
        }
        // Compared both ways: a mastery on a day without curriculum games fails, and so does a
        // curriculum day without a mastery.
        if (masteryDays != curriculumDays)
            return QStringLiteral("mode %1 has %2 masteries for %3 days of curriculum games")
                .arg(mode.rawValue())
                .arg(masteryDays.size())
                .arg(curriculumDays.size());
    }
    const QList<QuestionProgress> progresses = data.questionProgresses();
    // Counts are compared first, and the loop below then only looks up each stored record among
    // the sums.
    if (static_cast<std::size_t>(progresses.size()) != sums.size())
        return QStringLiteral("%1 progress records for %2 labels and days").arg(progresses.size()).arg(sums.size());
    for (const QuestionProgress& progress : progresses) {
        const auto found = sums.find({ progress.date->toMSecsSinceEpoch(), progress.question });
        if (found == sums.end())
            return QStringLiteral("progress of %1 on a day without results").arg(progress.question);
        // Compared as (asked, correct) pairs, so both totals must match.
        if (found->second != std::pair(progress.numQuestionsAsked, progress.numQuestionsCorrect))
            return QStringLiteral("progress of %1: %2/%3 instead of %4/%5")
                .arg(progress.question)
                .arg(progress.numQuestionsAsked)
                .arg(progress.numQuestionsCorrect)
                .arg(found->second.first)
                .arg(found->second.second);
    }
    // An empty string means no fault was found.
    return {};
}
