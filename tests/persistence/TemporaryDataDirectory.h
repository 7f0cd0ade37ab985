#pragma once

#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// Points the default database at a fresh folder for as long as the object lives, so that each
// test starts from an empty store; on the way out it lets background updates finish first.
class TemporaryDataDirectory final {
public:
    TemporaryDataDirectory() { qputenv("VELK_DATA_DIR", dir_.path().toUtf8()); }
    ~TemporaryDataDirectory() { settle(); }

    TemporaryDataDirectory(const TemporaryDataDirectory&) = delete;
    TemporaryDataDirectory& operator=(const TemporaryDataDirectory&) = delete;

    [[nodiscard]] QString path() const { return dir_.path(); }

    // Runs every queued background update and then the main-queue work they handed over.
    static void settle()
    {
        DispatchQueue::waitForGlobalTasks();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir dir_;
};
