/*
 * Collapses every platform application state into active or not active: stateChanged compares that
 * with the stored flag and reports only a change, first to the delegate, then on the default
 * centre. activateIfNeeded feeds it a hand-made activation.
 */
#include "app/ApplicationActivation.h"

#include "app/AppDelegate.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>

ApplicationActivation::ApplicationActivation(AppDelegate* delegate, QObject* parent)
    : QObject(parent)
    , delegate_(delegate)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ApplicationActivation::stateChanged);
}

void ApplicationActivation::activateIfNeeded()
{
    if (!active_)
        stateChanged(Qt::ApplicationActive);
}

void ApplicationActivation::stateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // Inactive followed by hidden both count as not active, so the second one returns here with no
    // second report.
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        if (delegate_)
            delegate_->applicationDidBecomeActive();
        NotificationCenter::defaultCenter().post(ApplicationNotification::didBecomeActive);
    } else {
        if (delegate_)
            delegate_->applicationWillResignActive();
        NotificationCenter::defaultCenter().post(ApplicationNotification::willResignActive);
    }
}
