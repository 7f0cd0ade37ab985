#pragma once

#include <QString>

// Shows the program's messages to the user where there is a display: a notice (a damaged file kept
// aside) in a box over the window that the program goes on behind, a stop in a box that holds the
// program, and nothing else of it, until the user has read it. Without a display (the offscreen
// platform) stderr says it all.
class MessageBoxPresenter final {
public:
    // Makes it the platform layer's message presenter.
    static void install();

    static void present(const QString& message, bool fatal);
};
