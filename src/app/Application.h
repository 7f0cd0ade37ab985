#pragma once

#include <functional>

class AppDelegate;

// Runs the program: creates the application and its window (the main interface, at a phone-like
// portrait size), loads the translations and the bundle fonts, hands the window to the delegate
// that `makeDelegate` creates, tells it that launching has finished, posts the activation events,
// and runs the event loop until the window closes. Returns the loop's exit code.
//
// The command line is read first (see CommandLine): --help, --version and a usage error end the run
// there, without a display. Options: --screenshot FILE grabs the window into a PNG once the first screen has settled
// and quits;
// --print-root-screen prints the storyboard identifier of the root screen and quits; --theme N stores
// N as "themeIndex" before launch (for screenshots in a scratch settings folder).
int applicationMain(int argc, char** argv, const std::function<AppDelegate*()>& makeDelegate);
