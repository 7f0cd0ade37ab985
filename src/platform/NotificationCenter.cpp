#include "platform/NotificationCenter.h"

#include <vector>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer)
{
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    observers_.emplace(token, Entry { name, std::move(observer) });
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, entry] : observers_) {
            if (entry.name == name)
                matching.push_back(entry.observer);
        }
    }
    // Called outside the lock: an observer may add or remove observers or post again.
    const Notification notification { name, object };
    for (const auto& observer : matching)
        observer(notification);
}
