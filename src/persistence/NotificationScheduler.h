#pragma once

#include "platform/LocalNotificationCenter.h"

#include <optional>

// Schedules the daily practice reminder at the time of day the user chose.
class NotificationScheduler final {
public:
    static inline const QString reminderIdentifier = QStringLiteral("PracticeReminder");
    static inline const QString reminderTitle = QStringLiteral("Time to practice! 🎵");

    NotificationScheduler() = delete;

    // Replaces the pending reminder with one at the hour and minute of the stored reminder
    // time; does nothing while no time is stored.
    static void scheduleReminder();
    // The completion of the add request.
    static void reminderAdded(const std::optional<NotificationError>& error);
};
