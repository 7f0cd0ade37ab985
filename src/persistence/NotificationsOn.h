#pragma once

// The writer of the reminder switch: stores "notificationsOn" in the standard user defaults,
// then schedules the daily reminder when it is on, or takes back every delivered and pending
// notification of the program when it is off. It lives here rather than beside the other
// typed settings because it drives the reminder, which the settings layer must not know.
void setNotificationsOn(bool on);
