#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

struct Notification {
    QString name;
    QVariant object;
};

// Broadcasts named events inside the program. Observers run on the posting thread.
class NotificationCenter final {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes every notification of that name, whatever its object.
    Token addObserver(const QString& name, Observer observer);
    void removeObserver(Token token);
    void post(const QString& name, const QVariant& object = {});

private:
    struct Entry {
        QString name;
        Observer observer;
    };
    std::mutex mutex_;
    Token nextToken_ = 1;
    std::map<Token, Entry> observers_;
};
