#include "platform/Memory.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void trim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::atomic<bool> laterTrimPending { false };

}

void releaseFreedMemory()
{
    trim();
    // The worker threads that did the work keep what they hold for their next task (database
    // connections among it) until the pool ends them for idling; that is given back once they have ended.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || laterTrimPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        application,
        [] {
            QTimer::singleShot(QThreadPool::globalInstance()->expiryTimeout() + 1000, [] {
                laterTrimPending = false;
                trim();
            });
        },
        Qt::QueuedConnection);
}
