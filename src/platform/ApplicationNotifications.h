#pragma once

#include <QString>

// Names of the application's life-cycle events, posted by the application shell on
// NotificationCenter::defaultCenter() from the main thread.
namespace ApplicationNotification {

// The program's window became the active one (also at start-up, once the first window shows).
inline const QString didBecomeActive = QStringLiteral("applicationDidBecomeActive");

}
