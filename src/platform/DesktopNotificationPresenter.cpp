/*
 * Sends each notification as an asynchronous Notify call on the session bus and keeps the id the
 * service returns, so that withdrawAll can close it later. The title goes to the console instead
 * when there is no bus or the call fails. The reply handler holds only a weak reference, so a
 * presenter that is gone by the time the reply comes is left alone.
 */
#include "platform/DesktopNotificationPresenter.h"

#include "platform/Console.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// Long enough for a service that is started on demand, short enough not to pile up calls.
constexpr int callTimeoutMs = 5000;

}

void DesktopNotificationPresenter::present(const QString&, const QString& title)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Console::print(title);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify's arguments in order: the application name, 0 to replace no earlier notification, no
    // icon, the title as the summary, no body, no actions, no hints, and -1 for the service's
    // default display time.
    call << QCoreApplication::applicationName() << uint(0) << QString() << title << QString() << QStringList()
         << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [self = weak_from_this(), title](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
                Console::print(title);
            } else if (const auto presenter = self.lock()) {
                std::lock_guard lock(presenter->mutex_);
                presenter->shownIds_.append(reply.value());
            }
            w->deleteLater();
        });
}

void DesktopNotificationPresenter::withdrawAll()
{
    QList<uint> ids;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out under the lock, so each id is closed once and the bus calls run
        // unlocked; an id whose reply arrives later stays for the next withdrawAll.
        ids.swap(shownIds_);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    for (const uint id : ids) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
        call << id;
        bus.asyncCall(call, callTimeoutMs);
    }
}
