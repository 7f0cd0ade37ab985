#pragma once

#include "model/TrainingMode.h"
#include "persistence/DataManager.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Writes progress and mastery records straight into the default database, as the progress update
// would have left them, so that a test knows every value a graph must show.
namespace StatsHistory {

// The start of the day `daysAgo` days before today.
inline QDateTime day(int daysAgo) { return QDate::currentDate().addDays(-daysAgo).startOfDay(); }

inline void addProgress(const QDateTime& date, const QString& label, qint64 correct, qint64 asked)
{
    const std::shared_ptr<Database> handle = DataManager::database();
    handle->write([&] {
        auto insert = handle->query("INSERT INTO QuestionProgress (date, question, numQuestionsAsked,"
                                    " numQuestionsCorrect) VALUES (?, ?, ?, ?)");
        insert->bind(1, date.toMSecsSinceEpoch());
        insert->bind(2, label);
        insert->bind(3, correct);
        insert->bind(4, asked);
        insert->run();
    });
}

inline void addMastery(TrainingMode mode, const QList<float>& dayPercentages, const QDateTime& date)
{
    const std::shared_ptr<Database> handle = DataManager::database();
    handle->write([&] {
        auto insert = handle->query("INSERT INTO OverallMastery (trainingMode, dayPercentages, date) VALUES (?, ?, ?)");
        insert->bind(1, mode.rawValue());
        insert->bind(2, dayPercentages);
        insert->bind(3, date.toMSecsSinceEpoch());
        insert->run();
    });
}

}
