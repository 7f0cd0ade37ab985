/*
 * Keeps named observers in a token-ordered map under a mutex and calls each one whose name matches
 * when that name is posted. Every entry carries a shared registered flag that removal clears, so
 * copies already taken by a post, or queued for the main thread, check it before running.
 * Owner-bound observers wrap the callback with a QPointer to the owner and connect the owner's
 * destroyed signal to removeObserver. That connection is stored in the entry, so removal and the
 * centre's destructor can cut it.
 */
#include "platform/NotificationCenter.h"

#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <vector>

namespace {

// With no application object yet, every thread counts as the main one, so a main-queue observer
// runs at once.
bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter()
{
    // Owners that outlive the centre must not reach it through their destroyed signal.
    for (auto& [token, entry] : observers_)
        QObject::disconnect(entry.ownerConnection);
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer)
{
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    // Unbound observers get a flag too, so a post under way skips them once removed; their owner
    // connection stays empty.
    observers_.emplace(token, Entry { name, std::move(observer), std::make_shared<std::atomic<bool>>(true), {} });
    return token;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const QObject* owner, Observer observer)
{
    return add(name, owner, std::move(observer), false);
}

NotificationCenter::Token NotificationCenter::addMainQueueObserver(
    const QString& name, const QObject* owner, Observer observer)
{
    return add(name, owner, std::move(observer), true);
}

NotificationCenter::Token NotificationCenter::add(
    const QString& name, const QObject* owner, Observer observer, bool onMainQueue)
{
    auto registered = std::make_shared<std::atomic<bool>>(true);
    const QPointer<const QObject> guard(owner);
    Observer bound;
    if (onMainQueue) {
        bound = [guard, registered, observer = std::move(observer)](const Notification& notification) {
            // The queued call holds its own copies of the notification and the observer, so it
            // stays valid after post returns; the guard and flag are checked when it runs, not
            // when it was queued.
            auto deliver = [guard, registered, observer, notification] {
                if (guard && *registered)
                    observer(notification);
            };
            if (onMainThread())
                deliver();
            else
                DispatchQueue::main(std::move(deliver));
        };
    } else {
        bound = [guard, registered, observer = std::move(observer)](const Notification& notification) {
            if (guard && *registered)
                observer(notification);
        };
    }
    Token token;
    {
        std::lock_guard lock(mutex_);
        token = nextToken_++;
        observers_.emplace(token, Entry { name, std::move(bound), registered, {} });
    }
    if (!owner) {
        // Bound to nothing that lives: it can never run.
        removeObserver(token);
        // The token is still returned; removing it later finds nothing and does nothing.
        return token;
    }
    // Connected outside the lock because removeObserver, which the destroyed signal calls, takes
    // the same non-recursive mutex.
    const QMetaObject::Connection connection
        = QObject::connect(owner, &QObject::destroyed, [this, token] { removeObserver(token); });
    std::lock_guard lock(mutex_);
    auto found = observers_.find(token);
    // Another thread may have removed the token between the two locks; then there is no entry to
    // keep the connection in.
    if (found != observers_.end())
        found->second.ownerConnection = connection;
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    QMetaObject::Connection connection;
    {
        std::lock_guard lock(mutex_);
        auto found = observers_.find(token);
        if (found == observers_.end())
            return;
        *found->second.registered = false;
        connection = found->second.ownerConnection;
        observers_.erase(found);
    }
    // Disconnected after the lock is released; the empty connection of an unbound observer
    // disconnects nothing.
    QObject::disconnect(connection);
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    // Each match is kept as its flag and a copy of its observer, so the map can change while they
    // run.
    std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, entry] : observers_) {
            if (entry.name == name)
                matching.emplace_back(entry.registered, entry.observer);
        }
    }
    // Called outside the lock: an observer may add or remove observers or post again. One removed
    // by an earlier observer of this post is skipped.
    const Notification notification { name, object };
    for (const auto& [registered, observer] : matching) {
        if (*registered)
            observer(notification);
    }
}
