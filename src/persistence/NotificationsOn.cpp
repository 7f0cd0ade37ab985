#include "NotificationsOn.h"

#include "LocalNotificationCenter.h"
#include "NotificationScheduler.h"
#include "UserDefaults.h"

void setNotificationsOn(bool on)
{
    UserDefaults::standard().set(QStringLiteral("notificationsOn"), on);
    if (on) {
        NotificationScheduler::scheduleReminder();
    } else {
        LocalNotificationCenter::current().removeAllDeliveredNotifications();
        LocalNotificationCenter::current().removeAllPendingNotificationRequests();
    }
}
