#include "platform/DispatchQueue.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace DispatchQueue {

void main(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void global(QoS qos, std::function<void()> task)
{
    const int priority = qos == QoS::background ? QThread::LowPriority
        : qos == QoS::utility                   ? QThread::NormalPriority
                                                : QThread::HighPriority;
    QThreadPool::globalInstance()->start(std::move(task), priority);
}

void waitForGlobalTasks()
{
    // A task that stops the program hands the stop to the main thread and never finishes; the
    // main thread must not wait for it.
    while (!QThreadPool::globalInstance()->waitForDone(20))
        finishFatalError();
    finishFatalError();
}

}
