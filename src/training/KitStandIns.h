#pragma once

// Temporary: the window's deactivation and audio-route events, the desktop haptics and the
// spelled-out numbers that the interface kit is about to provide, under their coming names, so that
// the game compiles and runs until they land. Deleted then.

#include <QString>
#include <QStringList>

#include <vector>

namespace ApplicationNotification {
inline const QString willResignActive = QStringLiteral("applicationWillResignActive");
inline const QString audioRouteChange = QStringLiteral("audioRouteChange");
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
