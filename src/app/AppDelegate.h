#pragma once

#include <QObject>
#include <QPointer>

#include "ui_kit/Window.h"

// Starts the program: clears the per-run game flag, installs the first screen ("main" once the
// tutorial has been seen, the onboarding "confetti" before) and brings up the data and cloud-sync
// managers once the window's first frame is on the screen.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);

    // The window the application made from its main interface; none until the application sets it.
    [[nodiscard]] Window* window() const { return window_; }
    void setWindow(Window* window) { window_ = window; }

    // The storyboard identifier of the first screen, from the settings.
    [[nodiscard]] static QString rootScreenIdentifier();

    bool didFinishLaunchingWithOptions();
    void setupRootViewController();

    void applicationWillResignActive() { }
    void applicationDidEnterBackground() { }
    void applicationWillEnterForeground() { }
    void applicationDidBecomeActive() { }
    void applicationWillTerminate() { }

private:
    QPointer<Window> window_;
};
