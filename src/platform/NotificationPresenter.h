#pragma once

#include <QString>

// What shows a due local notification to the user.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual void present(const QString& identifier, const QString& title) = 0;
    // Takes back every notification shown so far that is still on screen.
    virtual void withdrawAll() = 0;
};
