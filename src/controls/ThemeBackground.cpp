#include "controls/ThemeBackground.h"

#include "model/VelkUserDefaults.h"
#include "ui_kit/ImageHelpers.h"

#include <mutex>
#include <optional>

QString themeImageName(int themeIndex) { return QStringLiteral("theme") + QString::number(themeIndex); }

QImage themeBackgroundImage()
{
    // Read from the bundle once per theme chosen: every themed screen shows the picture at every
    // appearance, and decoding a full-screen picture costs more than building a whole screen.
    static std::mutex mutex;
    static std::optional<int> cachedIndex;
    static QImage cached;
    const int index = VelkUserDefaults().themeIndex();
    std::lock_guard lock(mutex);
    if (index != cachedIndex) {
        cached = imageNamed(themeImageName(index));
        if (cached.isNull())
            cached = imageNamed(themeImageName(0));
        cachedIndex = index;
    }
    return cached;
}
