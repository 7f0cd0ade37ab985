#pragma once

#include "platform/NotificationPresenter.h"

#include <QList>

#include <memory>
#include <mutex>

// Shows notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus); when no service answers, the title is
// printed on the console instead.
class DesktopNotificationPresenter final : public NotificationPresenter,
                                           public std::enable_shared_from_this<DesktopNotificationPresenter> {
public:
    void present(const QString& identifier, const QString& title) override;
    void withdrawAll() override;

private:
    std::mutex mutex_;
    // The service's ids of the notifications shown, for withdrawing them.
    QList<uint> shownIds_;
};
