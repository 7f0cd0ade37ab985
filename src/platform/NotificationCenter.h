#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QObject;

struct Notification {
    QString name;
    QVariant object;
};

// Broadcasts named events inside the program. Observers run on the posting thread unless they
// ask for the main queue.
class NotificationCenter final {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Observes every notification of that name, whatever its object.
    Token addObserver(const QString& name, Observer observer);
    // The same, bound to `owner`: removed when the owner is destroyed and never called once it is
    // gone. Runs on the posting thread, so the owner should live on the thread that posts; for
    // notifications posted elsewhere use addMainQueueObserver.
    Token addObserver(const QString& name, const QObject* owner, Observer observer);
    // Bound to `owner` and run on the main queue: a notification posted on another thread is
    // handed to the main queue first and delivered there only if the owner still exists and the
    // observer has not been removed meanwhile. Posted on the main thread, it runs at once.
    Token addMainQueueObserver(const QString& name, const QObject* owner, Observer observer);
    // An observer removed while a post is under way on another thread may still be running there.
    void removeObserver(Token token);
    void post(const QString& name, const QVariant& object = {});

private:
    struct Entry {
        QString name;
        Observer observer;
        // Cleared on removal, so that a post already under way skips the observer.
        std::shared_ptr<std::atomic<bool>> registered;
        // The owner's destroyed signal, which removes the entry.
        QMetaObject::Connection ownerConnection;
    };
    Token add(const QString& name, const QObject* owner, Observer observer, bool onMainQueue);

    std::mutex mutex_;
    Token nextToken_ = 1;
    std::map<Token, Entry> observers_;
};
