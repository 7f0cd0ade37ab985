/*
 * Raises a thread to SCHED_FIFO, first by asking the kernel directly and, when that is refused,
 * through RealtimeKit on the system D-Bus. RealtimeKit grants it only to a process whose
 * RLIMIT_RTTIME is at most its RTTimeUSecMax, so the limit is lowered before asking. When both
 * ways fail, one line goes to stderr, once per process.
 */
#include "sound/RealtimeThread.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Constant data: the thread that asks may still be asking while the program ends.
constexpr QLatin1String service("org.freedesktop.RealtimeKit1");
constexpr QLatin1String path("/org/freedesktop/RealtimeKit1");

QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Blocks for at most mostWaitMilliseconds; a timeout comes back as an error reply, which the
    // callers treat like a refusal.
    return QDBusConnection::systemBus().call(message, QDBus::Block, RealtimeThread::mostWaitMilliseconds);
}

// A property of RealtimeKit's, or `fallback` when it does not say.
qlonglong property(const QString& name, qlonglong fallback)
{
    const QDBusMessage reply
        = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), { QString(service), name });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return fallback;
    bool ok = false;
    // Properties.Get returns the value wrapped in a variant; a value that does not convert to an
    // integer falls back.
    const qlonglong value = reply.arguments().constFirst().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? value : fallback;
}

}

bool RealtimeThread::requestDirectly(pid_t thread)
{
    sched_param parameters {};
    parameters.sched_priority = priority;
    // Reset on fork: a child process started from this thread must not inherit it.
    return sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) == 0;
}

bool RealtimeThread::requestThroughRealtimeKit(pid_t thread)
{
    if (!QDBusConnection::systemBus().isConnected())
        return false;
    const qlonglong mostPriority = property(QStringLiteral("MaxRealtimePriority"), priority);
    const qlonglong mostRun = property(QStringLiteral("RTTimeUSecMax"), mostRunMicroseconds);
    rlimit limit {};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t wanted = rlim_t(std::min<qlonglong>(mostRun, mostRunMicroseconds));
    // The limit is only ever lowered: when there is no hard limit, or the hard limit is above
    // wanted, both the soft and the hard limit become wanted.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) {
        limit.rlim_cur = limit.rlim_max = wanted;
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
    }
    const QDBusMessage reply = call(service, QStringLiteral("MakeThreadRealtime"),
        { QVariant::fromValue(qulonglong(thread)),
            QVariant::fromValue(uint(std::min<qlonglong>(priority, mostPriority))) });
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool RealtimeThread::request(pid_t thread)
{
    if (requestDirectly(thread) || requestThroughRealtimeKit(thread))
        return true;
    // Shared by every thread that asks; the first failure prints the line, and later failures stay
    // quiet.
    static std::atomic_flag said;
    if (!said.test_and_set())
        std::fprintf(stderr,
            "velk: the sound thread runs without real-time scheduling (not permitted, and RealtimeKit did not "
            "grant it); a busy machine may interrupt the sound\n");
    return false;
}
