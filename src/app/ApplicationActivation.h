#pragma once

#include <QObject>
#include <QPointer>

class AppDelegate;

// Turns the application's state changes into its life-cycle events: the delegate's callbacks and
// ApplicationNotification::didBecomeActive / willResignActive on the default centre. Each
// activation is reported once and each deactivation once, however many state changes the
// platform reports in between (inactive, then hidden, say).
class ApplicationActivation final : public QObject {
    Q_OBJECT

public:
    // Follows the running QGuiApplication; the delegate may be none.
    explicit ApplicationActivation(AppDelegate* delegate, QObject* parent = nullptr);

    // The window's state need not change at start-up: reports the first activation unless the
    // platform already has.
    void activateIfNeeded();

    [[nodiscard]] bool isActive() const { return active_; }

private:
    void stateChanged(Qt::ApplicationState state);

    QPointer<AppDelegate> delegate_;
    bool active_ = false;
};
