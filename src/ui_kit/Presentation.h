#pragma once

#include <functional>

class QWidget;
class ViewController;
class Window;

// Moves screens in and out of the window for presentations and dismissals. ViewController::present
// and ViewController::dismiss hand their work to it: it picks the animator (the presented screen's
// transitioning delegate, else the cover-from-below default), runs it in a container view above
// the window's screens, drives the appearance events of both screens and, when the animator is
// done, leaves every view placed directly in the window again.
class Presentation final {
public:
    static void present(
        ViewController* source, ViewController* screen, bool animated, std::function<void()> completion);
    // Whether present() would take a screen from `source` now: it is in a window, no transition runs
    // there, and it (or the screen it is inside) presents none yet.
    [[nodiscard]] static bool canPresent(const ViewController* source);
    // Dismisses the screens that `source` (or the nearest presenting screen above it) presented.
    static void dismiss(ViewController* source, bool animated, std::function<void()> completion);

private:
    static QWidget* makeContainer(Window* window);
    static void place(Window* window, QWidget* view);
    // Hands the container's views back to the window and removes the container.
    static void closeContainer(QWidget* container, Window* window);
};
