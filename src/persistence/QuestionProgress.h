#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DataManager;

// One answer label's cumulative tally over all games of one calendar day. Same counter order as
// QuestionResult: `numQuestionsAsked` holds the correct answers, `numQuestionsCorrect` the times asked.
class QuestionProgress final {
public:
    // Start of the Gregorian day, in the current time zone.
    std::optional<QDateTime> date;
    QString question;
    qint64 numQuestionsAsked = 0;
    qint64 numQuestionsCorrect = 0;

    // A new, unstored record for the label and the day of `date`, with both counters 0.
    [[nodiscard]] static QuestionProgress make(const QString& question, const QDateTime& date);

    // numQuestionsAsked / numQuestionsCorrect in single precision.
    [[nodiscard]] float score() const;

    [[nodiscard]] bool isStored() const { return rowId_.has_value(); }

private:
    friend class DataManager;
    std::optional<qint64> rowId_;
};

// The start of the date's day in the Gregorian calendar and the current time zone.
[[nodiscard]] QDateTime startOfDay(const QDateTime& date);
