#pragma once

#include "model/Instrument.h"
#include "model/Note.h"
#include "model/Scale.h"
#include "model/Sound.h"
#include "model/TrainingMode.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The typed view of the user's settings. Every accessor owns one key (or key prefix), decides
// what an absent key means and converts the stored raw value; nothing is cached, so a change
// shows at the next read.
class VelkUserDefaults final {
public:
    // The colour themes that exist: indexes 0 to themeCount - 1, each with its picture.
    static constexpr int themeCount = 12;

    explicit VelkUserDefaults(UserDefaults& defaults = UserDefaults::standard());

    [[nodiscard]] DisplayMode displayMode() const;
    [[nodiscard]] bool keyboardNoteNamesOn() const;
    [[nodiscard]] Sound sound() const;
    [[nodiscard]] std::optional<QDateTime> notificationDate() const;
    void setNotificationDate(const std::optional<QDateTime>& date);
    // The stored theme, or 0 when none is stored or the stored number names no theme.
    [[nodiscard]] int themeIndex() const;
    [[nodiscard]] Note transposition() const;
    [[nodiscard]] std::optional<QDateTime> lastCloudKitSyncDate() const;
    void setLastCloudKitSyncDate(const std::optional<QDateTime>& date);
    // When the program was installed: the creation date of its data folder, else now.
    [[nodiscard]] QDateTime installDate() const;

    [[nodiscard]] QList<int> selectedQuestions(TrainingMode mode) const;
    void setSelectedQuestions(const QList<int>& questions, TrainingMode mode);
    [[nodiscard]] QList<int> selectedOctaves(TrainingMode mode) const;
    void setSelectedOctaves(const QList<int>& octaves, TrainingMode mode);
    [[nodiscard]] Note referenceRoot(TrainingMode mode) const;
    void setReferenceRoot(Note root, TrainingMode mode);
    [[nodiscard]] double timeToAnswer(TrainingMode mode) const;
    [[nodiscard]] Scale scaleForSolvanePractice() const;
    [[nodiscard]] std::optional<Instrument> instrument() const;

    // The per-mode key: the prefix, which ends in "_", then the mode's case name.
    [[nodiscard]] static QString key(const QString& prefix, TrainingMode mode);
    // Every element of a stored list as an integer, in order; elements that are no integer are
    // left out, and a value that is no list reads as an empty list. The list readers give their
    // defaults for a value that is no list.
    [[nodiscard]] static QList<int> intArray(const QVariant& value);

    UserDefaults& defaults;

private:
    void setIntArray(const QList<int>& values, const QString& keyPrefix, TrainingMode mode);
    [[nodiscard]] std::optional<QDateTime> date(const QString& key) const;
    void setDate(const QString& key, const std::optional<QDateTime>& date);
};
