#include "platform/DispatchQueue.h"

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
    QThreadPool::globalInstance()->waitForDone();
}

}
