#pragma once

#include "platform/UserDefaults.h"

#include <QTemporaryDir>

// Points the program's settings store at a fresh file for as long as the object lives, so each
// test starts from an empty store and never touches the user's settings.
class TemporarySettings final {
public:
    TemporarySettings() { reset(); }

    void reset()
    {
        ++generation_;
        UserDefaults::standard().open(dir_.filePath(QStringLiteral("settings-%1.json").arg(generation_)));
    }

    [[nodiscard]] UserDefaults& defaults() { return UserDefaults::standard(); }
    [[nodiscard]] QString path() const { return UserDefaults::standard().filePath(); }

private:
    QTemporaryDir dir_;
    int generation_ = 0;
};
