#pragma once

#include <QString>

// Names of the application's life-cycle and device events, posted on
// NotificationCenter::defaultCenter() from the main thread.
namespace ApplicationNotification {

// The program's window became the active one (also at start-up, once the first window shows).
inline const QString didBecomeActive = QStringLiteral("applicationDidBecomeActive");

// The program's window stopped being the active one (another program took the focus, the window
// was minimised); posted once per deactivation. A running game pauses on it.
inline const QString willResignActive = QStringLiteral("applicationWillResignActive");

// The default audio output changed: another output device became the default, or the default
// device switched ports (headphones plugged in or pulled out). The object is a text naming the
// new output. Posted by AudioRouteMonitor while the application runs; tests post it by name.
inline const QString audioRouteChange = QStringLiteral("audioRouteChange");

}
