#pragma once

// Temporary: the owner-bound delay and observers, the window's deactivation and audio-route events,
// the desktop haptics and the spelled-out numbers that the interface kit is about to provide, under
// their coming names, so that the game compiles and runs until they land. Deleted then.

#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

inline Scheduler::Id delay(double seconds, const QObject* owner, Scheduler::Task closure)
{
    return Scheduler::main().after(seconds, [owner = QPointer<const QObject>(owner), closure = std::move(closure)] {
        if (owner)
            closure();
    });
}

namespace ApplicationNotification {
inline const QString willResignActive = QStringLiteral("applicationWillResignActive");
inline const QString audioRouteChange = QStringLiteral("audioRouteChange");
}

namespace KitStandIn {

inline NotificationCenter::Token addObserver(
    const QString& name, const QObject* owner, NotificationCenter::Observer observer)
{
    const auto token = NotificationCenter::defaultCenter().addObserver(
        name, [owner = QPointer<const QObject>(owner), observer = std::move(observer)](const Notification& n) {
            if (owner)
                observer(n);
        });
    QObject::connect(owner, &QObject::destroyed, [token] { NotificationCenter::defaultCenter().removeObserver(token); });
    return token;
}

inline NotificationCenter::Token addMainQueueObserver(
    const QString& name, const QObject* owner, NotificationCenter::Observer observer)
{
    const auto token = NotificationCenter::defaultCenter().addObserver(
        name, [owner = QPointer<const QObject>(owner), observer](const Notification& n) {
            DispatchQueue::main([owner, observer, n] {
                if (owner)
                    observer(n);
            });
        });
    QObject::connect(owner, &QObject::destroyed, [token] { NotificationCenter::defaultCenter().removeObserver(token); });
    return token;
}

}

enum class Haptic { success, error, lightImpact };

namespace DesktopServices {
struct Record {
    std::vector<Haptic> haptics;
};
inline Record& recorded()
{
    static Record record;
    return record;
}
inline void haptic(Haptic kind) { recorded().haptics.push_back(kind); }
}

inline QString spellOutCapitalized(int number)
{
    static const QStringList ones { "Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine",
        "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen" };
    static const QStringList tens { "", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty",
        "Ninety" };
    if (number >= 0 && number < 20)
        return ones[number];
    if (number >= 20 && number < 100)
        return tens[number / 10] + (number % 10 ? QStringLiteral("-") + ones[number % 10] : QString());
    return QString::number(number);
}
