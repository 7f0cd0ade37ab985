#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/AppDelegate.h"
#include "app/ApplicationActivation.h"
#include "platform/AudioRouteMonitor.h"
#include "ui_kit/Window.h"

// One run of the program inside the application object that already exists: the window with the
// first screen, the delegate told that launching has finished, the sound prepared for the first
// game, reminders delivered, and once the first frame is on the screen, the first activation
// posted and audio routes watched. Its end is the
// program's end: the delegate is told that it terminates and everything is let go. The translations,
// fonts and shell screens are loaded at the first run of the process.
class LaunchedApplication final {
public:
    explicit LaunchedApplication(std::unique_ptr<AppDelegate> delegate, std::optional<int> themeIndex = std::nullopt);
    ~LaunchedApplication();
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    [[nodiscard]] Window& window() { return window_; }

private:
    // Before the window exists: what the process loads at its first run, and the theme of the option.
    static bool prepare(std::optional<int> themeIndex);

    [[maybe_unused]] bool prepared_;
    Window window_;
    std::unique_ptr<AppDelegate> delegate_;
    // Made once the first frame is on the screen.
    std::unique_ptr<ApplicationActivation> activation_;
    AudioRouteMonitor audioRoute_;
};

// Runs the program: creates the application and its window (the main interface, at a phone-like
// portrait size), loads the translations and the bundle fonts, hands the window to the delegate
// that `makeDelegate` creates, tells it that launching has finished, posts the activation events,
// and runs the event loop until the window closes. Returns the loop's exit code.
//
// The command line is read first (see CommandLine): --help, --version and a usage error end the run
// there, and --print-root-screen prints the storyboard identifier of the root screen and quits, all
// without a display. --screenshot FILE grabs the window into a PNG once the first screen has settled
// and quits; --theme N stores N as "themeIndex" before launch (for screenshots in a scratch settings
// folder). Where no display can be reached, the run ends with one line on stderr and exit status 1.
int applicationMain(int argc, char** argv, const std::function<AppDelegate*()>& makeDelegate);
