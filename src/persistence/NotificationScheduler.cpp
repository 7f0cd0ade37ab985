/*
 * Turns the stored reminder moment into a repeating local notification at its hour and minute, and
 * logs whether adding it worked.
 */
#include "persistence/NotificationScheduler.h"

#include "platform/Console.h"
#include "model/VelkUserDefaults.h"

void NotificationScheduler::scheduleReminder()
{
    const auto date = VelkUserDefaults().notificationDate();
    if (!date)
        return;
    // The reminder follows the user's clock: the stored moment's time of day where the user is.
    const QTime time = date->toLocalTime().time();
    NotificationRequest request;
    request.identifier = reminderIdentifier;
    request.title = reminderTitle;
    request.hour = time.hour();
    request.minute = time.minute();
    // Repeating at a fixed hour and minute makes the reminder fire each day.
    request.repeats = true;
    // The add call reports back through reminderAdded, which only prints the outcome.
    LocalNotificationCenter::current().add(request, &NotificationScheduler::reminderAdded);
}

void NotificationScheduler::reminderAdded(const std::optional<NotificationError>& error)
{
    if (error)
        Console::print(QStringLiteral("Error scheduling notifications: ") + error->localizedDescription);
    else
        Console::print(QStringLiteral("Notifications scheduled successfully!"));
}
