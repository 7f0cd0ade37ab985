#pragma once

#include "model/LearningDay.h"

#include <QList>
#include <QString>

#include <optional>

// Reads the curriculum of each training mode from its text file in the bundle: one learning
// day per non-empty line, one question per token. The files are part of the installation, so
// any fault in them stops the program.
class LearningDataProvider final {
public:
    [[nodiscard]] static QList<LearningDay> solvaneDays();
    [[nodiscard]] static QList<LearningDay> intervalDays();
    [[nodiscard]] static QList<LearningDay> chordDays();
    [[nodiscard]] static QList<LearningDay> days(TrainingMode mode);

    // Where a curriculum text goes wrong.
    struct ParseError {
        int line;  // 1-based, as an editor counts lines
        QString token;
        QString reason;
    };
    struct ParseResult {
        QList<LearningDay> days;
        std::optional<ParseError> error;
    };
    // Turns a curriculum text into learning days; on the first fault it returns no days.
    [[nodiscard]] static ParseResult parse(const QString& text, TrainingMode mode);

    // The bundle resource of each mode's curriculum ("txt").
    [[nodiscard]] static QString resourceName(TrainingMode mode);
};
