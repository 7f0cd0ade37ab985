#pragma once

#include "platform/UserDefaults.h"

#include <QTemporaryDir>

// Settings and data of their own for as long as the object lives, never the user's; a game has
// been played since launch, so no game asks for the sound check.
class ScratchStore final {
public:
    ScratchStore()
    {
        qputenv("VELK_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
        UserDefaults::standard().open(dir_.filePath(QStringLiteral("settings.json")));
        UserDefaults::standard().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
    }

private:
    QTemporaryDir dir_;
};
