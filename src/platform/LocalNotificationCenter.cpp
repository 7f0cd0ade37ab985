/*
 * Keeps daily reminders (an identifier, a title, an hour and minute, whether they repeat, and when
 * they were added) in a JSON file: it loads them on construction and rewrites the whole file after
 * each change. While delivering, it keeps one tick on the main scheduler, set for the nearest next
 * occurrence but never more than a minute away. Each tick delivers every request whose latest
 * occurrence falls after the previous check and not before the request was added, drops delivered
 * one-off requests, and hands the rest to the presenter outside the lock. Authorization asks the
 * session bus's notification service on a background queue, unless a process-wide test answer is
 * set. One mutex guards all state, and methods ending in Locked expect it to be held.
 */
#include "platform/LocalNotificationCenter.h"

#include "platform/AppPaths.h"
#include "platform/DesktopNotificationPresenter.h"
#include "platform/DispatchQueue.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

// A check at least this often lets a reminder catch up after a suspend or a clock change.
constexpr double longestWait = 60.0;
// The store is read only up to 1 MiB (1 << 20 bytes); a longer file is cut off there, fails to
// parse, and yields no requests.
constexpr qsizetype largestStoreFile = 1 << 20;

QDateTime atTimeOfDay(const QDate& day, const NotificationRequest& request)
{
    return QDateTime(day, QTime(request.hour, request.minute));
}

// The latest moment at or before `now` at which the request's time of day came round.
QDateTime latestOccurrence(const NotificationRequest& request, const QDateTime& now)
{
    // Example: a request for 08:30 at now 07:00 gives yesterday's 08:30, and at now 09:00 it gives
    // today's.
    QDateTime occurrence = atTimeOfDay(now.date(), request);
    if (occurrence > now)
        occurrence = atTimeOfDay(now.date().addDays(-1), request);
    return occurrence;
}

QDateTime nextOccurrence(const NotificationRequest& request, const QDateTime& now)
{
    // The result is strictly after now: exactly at 08:30, a request for 08:30 gives tomorrow's
    // 08:30.
    QDateTime occurrence = atTimeOfDay(now.date(), request);
    if (occurrence <= now)
        occurrence = atTimeOfDay(now.date().addDays(1), request);
    return occurrence;
}

// This also rejects the -1 that load puts in place of a missing hour or minute.
bool isValidTime(int hour, int minute) { return hour >= 0 && hour < 24 && minute >= 0 && minute < 60; }

// This mutex and the answer below are function-local statics, so every center in the process
// shares them, and they are built on first use.
std::mutex& authorizationMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct AuthorizationAnswer {
    bool granted = false;
    std::optional<NotificationError> error;
};

std::optional<AuthorizationAnswer>& authorizationAnswer()
{
    static std::optional<AuthorizationAnswer> answer;
    return answer;
}

// The answer is copied under the lock, so a caller holds a snapshot that a later change does not
// affect.
std::optional<AuthorizationAnswer> authorizationAnswerForTesting()
{
    std::lock_guard lock(authorizationMutex());
    return authorizationAnswer();
}

// Whether the desktop's notification service (org.freedesktop.Notifications on the session bus)
// answers; a service started on demand is started by the call. Blocks, so call it off the main thread.
bool notificationServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("GetServerInformation"));
    constexpr int timeoutMs = 5000;
    // Only a real reply counts as an answer; an error reply, or no reply within 5 s, means there
    // is no service.
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

}

NotificationError LocalNotificationCenter::noServiceError()
{
    return NotificationError { QStringLiteral("No desktop notification service answers.") };
}

LocalNotificationCenter& LocalNotificationCenter::current()
{
    // Created once on the first call and never deleted; its store lives in the application's data
    // directory.
    static auto* center
        = new LocalNotificationCenter(AppPaths::dataDirectory() + QStringLiteral("/notifications.json"));
    return *center;
}

LocalNotificationCenter::LocalNotificationCenter(QString storePath)
    : storePath_(std::move(storePath))
    , presenter_(std::make_shared<DesktopNotificationPresenter>())
    , clock_([] { return QDateTime::currentDateTime(); })
{
    // A missing or unreadable file leaves the list empty and is not an error.
    load();
}

LocalNotificationCenter::~LocalNotificationCenter() { stopDelivering(); }

void LocalNotificationCenter::load()
{
    QFile file(storePath_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(largestStoreFile));
    // A damaged file loses nothing but itself: each entry is checked on its own.
    for (const QJsonValue& value : document.object().value(QStringLiteral("pending")).toArray()) {
        const QJsonObject entry = value.toObject();
        NotificationRequest request;
        request.identifier = entry.value(QStringLiteral("identifier")).toString();
        request.title = entry.value(QStringLiteral("title")).toString();
        request.hour = entry.value(QStringLiteral("hour")).toInt(-1);
        request.minute = entry.value(QStringLiteral("minute")).toInt(-1);
        // An entry without "repeats" repeats.
        request.repeats = entry.value(QStringLiteral("repeats")).toBool(true);
        bool ok = false;
        // "added" holds milliseconds since the epoch as a decimal string, which is how storeLocked
        // writes it; an entry where it is missing or not a number is skipped.
        const qint64 added = entry.value(QStringLiteral("added")).toString().toLongLong(&ok);
        if (request.identifier.isEmpty() || !isValidTime(request.hour, request.minute) || !ok)
            continue;
        // When two entries share an identifier, the later one replaces the earlier.
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.request.identifier == request.identifier; }),
            pending_.end());
        pending_.append(Pending { request, QDateTime::fromMSecsSinceEpoch(added) });
    }
}

bool LocalNotificationCenter::storeLocked(const QList<Pending>& pending, QString& error) const
{
    QJsonArray entries;
    for (const Pending& p : pending) {
        entries.append(QJsonObject {
            { QStringLiteral("identifier"), p.request.identifier },
            { QStringLiteral("title"), p.request.title },
            { QStringLiteral("hour"), p.request.hour },
            { QStringLiteral("minute"), p.request.minute },
            { QStringLiteral("repeats"), p.request.repeats },
            { QStringLiteral("added"), QString::number(p.added.toMSecsSinceEpoch()) },
        });
    }
    // This creates the store's folder; if that fails, the open below fails and reports it.
    QDir().mkpath(QFileInfo(storePath_).absolutePath());
    QSaveFile file(storePath_);
    const QByteArray contents = QJsonDocument(QJsonObject { { QStringLiteral("pending"), entries } }).toJson();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // previous store in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        error = QStringLiteral("The notification requests could not be saved: %1").arg(file.errorString());
        return false;
    }
    return true;
}

void LocalNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    std::optional<NotificationError> error;
    {
        std::lock_guard lock(mutex_);
        if (!allowed_) {
            error = NotificationError { QStringLiteral("Notifications are not allowed for this application.") };
        } else if (request.identifier.isEmpty() || !isValidTime(request.hour, request.minute)) {
            error = NotificationError { QStringLiteral("The notification request is not valid.") };
        } else {
            // The change is made on a copy and adopted only once it has been stored; if storing
            // fails, memory keeps the old list. A request with the same identifier is replaced,
            // and its time added becomes now.
            QList<Pending> pending = pending_;
            pending.erase(std::remove_if(pending.begin(), pending.end(),
                              [&](const Pending& p) { return p.request.identifier == request.identifier; }),
                pending.end());
            pending.append(Pending { request, nowLocked() });
            QString failure;
            if (storeLocked(pending, failure))
                pending_ = std::move(pending);
            else
                error = NotificationError { failure };
            rescheduleLocked();
        }
    }
    // The completion runs on the utility queue after the lock has been released, with the error or
    // with nullopt.
    if (completion)
        DispatchQueue::global(
            DispatchQueue::QoS::utility, [completion = std::move(completion), error] { completion(error); });
}

void LocalNotificationCenter::removeAllPendingNotificationRequests()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
    QString failure;
    // A store that cannot be rewritten must at least not bring the requests back at the next start.
    if (!storeLocked(pending_, failure))
        QFile::remove(storePath_);
    rescheduleLocked();
}

void LocalNotificationCenter::removeAllDeliveredNotifications()
{
    std::shared_ptr<NotificationPresenter> presenter;
    {
        std::lock_guard lock(mutex_);
        delivered_.clear();
        presenter = presenter_;
    }
    // The presenter is called outside the lock, through the copy taken under it.
    presenter->withdrawAll();
}

QList<NotificationRequest> LocalNotificationCenter::pendingNotificationRequests() const
{
    std::lock_guard lock(mutex_);
    QList<NotificationRequest> requests;
    for (const Pending& p : pending_)
        requests.append(p.request);
    return requests;
}

QList<DeliveredNotification> LocalNotificationCenter::deliveredNotifications() const
{
    std::lock_guard lock(mutex_);
    return delivered_;
}

void LocalNotificationCenter::requestAuthorization(
    std::function<void(bool granted, std::optional<NotificationError> error)> completion)
{
    bool allowed;
    {
        std::lock_guard lock(mutex_);
        allowed = allowed_;
    }
    // A test answer wins over both the allowed flag and the bus.
    const std::optional<AuthorizationAnswer> answer = authorizationAnswerForTesting();
    // The bus call can block for up to 5 s, so it runs on the queue, using the allowed flag as it
    // stood at the time of this call.
    DispatchQueue::global(DispatchQueue::QoS::utility, [completion = std::move(completion), allowed, answer] {
        if (answer) {
            completion(answer->granted, answer->error);
        } else if (!allowed) {
            completion(false, std::nullopt);
        } else if (notificationServiceAnswers()) {
            completion(true, std::nullopt);
        } else {
            completion(false, noServiceError());
        }
    });
}

void LocalNotificationCenter::setAuthorizationAnswerForTesting(
    std::optional<bool> answer, std::optional<NotificationError> error)
{
    std::lock_guard lock(authorizationMutex());
    if (answer)
        authorizationAnswer() = AuthorizationAnswer { *answer, std::move(error) };
    else
        authorizationAnswer().reset();
}

void LocalNotificationCenter::startDelivering()
{
    std::lock_guard lock(mutex_);
    // A second start does nothing, so lastCheck_ is not moved forward again.
    if (delivering_)
        return;
    delivering_ = true;
    // Checking from now on means any occurrence before the start is never delivered.
    lastCheck_ = nowLocked();
    rescheduleLocked();
}

void LocalNotificationCenter::stopDelivering()
{
    std::lock_guard lock(mutex_);
    delivering_ = false;
    if (tick_)
        Scheduler::main().cancel(*tick_);
    tick_.reset();
}

void LocalNotificationCenter::setPresenter(std::shared_ptr<NotificationPresenter> presenter)
{
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

void LocalNotificationCenter::setClock(Clock clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    if (delivering_) {
        // Restarting the check at the new clock's present keeps a jump of that clock from
        // delivering every occurrence it skips over.
        lastCheck_ = nowLocked();
        rescheduleLocked();
    }
}

void LocalNotificationCenter::setNotificationsAllowed(bool allowed)
{
    std::lock_guard lock(mutex_);
    allowed_ = allowed;
}

QDateTime LocalNotificationCenter::nowLocked() const { return clock_(); }

// There is at most one tick: the current one is cancelled before a new one is set, and none is set
// while not delivering.
void LocalNotificationCenter::rescheduleLocked()
{
    if (tick_)
        Scheduler::main().cancel(*tick_);
    tick_.reset();
    if (!delivering_)
        return;
    const QDateTime now = nowLocked();
    double wait = longestWait;
    for (const Pending& p : pending_)
        wait = std::min(wait, static_cast<double>(now.msecsTo(nextOccurrence(p.request, now))) / 1000.0);
    // The wait is at least 1 ms. The callback captures this, and the destructor's stopDelivering
    // cancels it.
    tick_ = Scheduler::main().after(std::max(wait, 0.001), [this] { tick(); });
}

void LocalNotificationCenter::tick()
{
    QList<DeliveredNotification> due;
    std::shared_ptr<NotificationPresenter> presenter;
    {
        std::lock_guard lock(mutex_);
        // This tick has already fired, so its handle is dropped before rescheduleLocked runs.
        tick_.reset();
        if (!delivering_)
            return;
        const QDateTime now = nowLocked();
        QList<Pending> remaining;
        for (const Pending& p : pending_) {
            // Only the latest occurrence is considered, so after a day-long suspend a daily
            // request is delivered once, not once for each day missed.
            const QDateTime occurrence = latestOccurrence(p.request, now);
            // Example: with lastCheck_ 08:29:30 and now 08:30:00, a request for 08:30 is due; on
            // the next tick, lastCheck_ is 08:30:00 and it is not. A request for 08:30 added at
            // 08:31 is not due until the next day.
            const bool isDue = occurrence > lastCheck_ && occurrence >= p.added;
            if (isDue)
                due.append(DeliveredNotification { p.request.identifier, p.request.title, occurrence });
            if (!isDue || p.request.repeats)
                remaining.append(p);
        }
        // Requests can only be removed here, so a change in size means a one-off request was
        // delivered.
        if (remaining.size() != pending_.size()) {
            // A delivered one-off request leaves even when the file cannot be rewritten.
            QString failure;
            static_cast<void>(storeLocked(remaining, failure));
            pending_ = std::move(remaining);
        }
        delivered_.append(due);
        lastCheck_ = now;
        presenter = presenter_;
        rescheduleLocked();
    }
    // Notifications are presented in order after the lock is released, through the presenter
    // copied under it.
    for (const DeliveredNotification& notification : due)
        presenter->present(notification.identifier, notification.title);
}
