#pragma once

#include "platform/NotificationPresenter.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A notification to show every day (or once) at a local time of day.
struct NotificationRequest {
    QString identifier;
    QString title;
    int hour = 0;
    int minute = 0;
    bool repeats = true;
};

struct NotificationError {
    QString localizedDescription;
};

struct DeliveredNotification {
    QString identifier;
    QString title;
    QDateTime date;
};

// The program's local notifications: pending requests are kept in a file, so that they
// survive restarts, and while the program runs each one is shown when its time of day comes.
class LocalNotificationCenter final {
public:
    using AddCompletion = std::function<void(std::optional<NotificationError> error)>;
    using Clock = std::function<QDateTime()>;

    // The program's centre, keeping its requests in AppPaths::dataDirectory() + "/notifications.json".
    static LocalNotificationCenter& current();

    explicit LocalNotificationCenter(QString storePath);
    ~LocalNotificationCenter();
    LocalNotificationCenter(const LocalNotificationCenter&) = delete;
    LocalNotificationCenter& operator=(const LocalNotificationCenter&) = delete;

    // Adds the request, replacing a pending one with the same identifier. The completion runs
    // on a worker thread; the request is pending as soon as add() returns without an error.
    void add(NotificationRequest request, AddCompletion completion);
    void removeAllPendingNotificationRequests();
    void removeAllDeliveredNotifications();

    [[nodiscard]] QList<NotificationRequest> pendingNotificationRequests() const;
    [[nodiscard]] QList<DeliveredNotification> deliveredNotifications() const;

    // Asks whether notifications may be shown. The desktop asks the user nothing: they are granted
    // when the desktop's notification service answers (and adding requests is allowed); without a
    // service the answer is no, with an error that says why. The completion runs on a worker thread.
    void requestAuthorization(std::function<void(bool granted, std::optional<NotificationError> error)> completion);

    // From now on shows each pending request when its time comes, checking on the main
    // scheduler at least once a minute so that a suspended machine or a changed clock catches up.
    void startDelivering();
    void stopDelivering();

    // Tests: where notifications are shown (the desktop by default), the local wall clock
    // (the system's by default), and whether adding is allowed (a refused add reports an error).
    void setPresenter(std::shared_ptr<NotificationPresenter> presenter);
    void setClock(Clock clock);
    void setNotificationsAllowed(bool allowed);
    // Tests: the answer every centre's requestAuthorization gives, with the error that comes with it
    // (a refusal, like a user's, comes without one; noServiceError() is the desktop without a
    // notification service); none asks the desktop again.
    static void setAuthorizationAnswerForTesting(
        std::optional<bool> answer, std::optional<NotificationError> error = std::nullopt);
    // The error of an authorization request that no notification service answered.
    [[nodiscard]] static NotificationError noServiceError();

private:
    struct Pending {
        NotificationRequest request;
        // When it was added: a time of day that has already passed today fires tomorrow.
        QDateTime added;
    };

    void load();
    [[nodiscard]] bool storeLocked(const QList<Pending>& pending, QString& error) const;
    void tick();
    void rescheduleLocked();
    [[nodiscard]] QDateTime nowLocked() const;

    QString storePath_;
    mutable std::recursive_mutex mutex_;
    QList<Pending> pending_;
    QList<DeliveredNotification> delivered_;
    std::shared_ptr<NotificationPresenter> presenter_;
    Clock clock_;
    bool allowed_ = true;
    bool delivering_ = false;
    QDateTime lastCheck_;
    std::optional<Scheduler::Id> tick_;
};
