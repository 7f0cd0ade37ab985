/*
 * Stores the reminder switch, then schedules the reminder or removes every notification.
 */
#include "persistence/NotificationsOn.h"

#include "platform/LocalNotificationCenter.h"
#include "persistence/NotificationScheduler.h"
#include "platform/UserDefaults.h"

void setNotificationsOn(bool on)
{
    UserDefaults::standard().set(QStringLiteral("notificationsOn"), on);
    if (on) {
        NotificationScheduler::scheduleReminder();
    } else {
        // Both delivered and pending notifications go, so nothing from before shows after the
        // switch is off.
        LocalNotificationCenter::current().removeAllDeliveredNotifications();
        LocalNotificationCenter::current().removeAllPendingNotificationRequests();
    }
}
