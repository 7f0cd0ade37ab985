#pragma once

#include "sound/AudioEngine.h"

#include <QTest>

// Waits for the output a started engine opens on a thread of its own, however long a busy
// machine takes to open it: start() itself waits only a moment. False only when none opens.
inline bool waitForOutput(AudioEngine& engine)
{
    return QTest::qWaitFor([&] {
        engine.revive();
        return engine.isRunning();
    });
}
