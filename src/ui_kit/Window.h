#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "ui_kit/ViewController.h"

// The program's window: it shows the root screen and, above it, every screen presented on top,
// each filling the window whatever its size. It opens at a phone-like portrait size and may be made
// larger; the screens lay themselves out for the size they get.
//
// The keyboard stays with the screen on top: Tab and Shift+Tab move only among its controls (those
// that take clicks), Esc runs its back action (see ViewController::backAction()), Return and Enter
// press its main button (see ViewController::defaultButton()), and Ctrl+Q closes the window, which
// quits the program.
class Window final : public QWidget {
    Q_OBJECT

public:
    // A phone-like portrait size for the first opening.
    static constexpr QSize defaultSize { 414, 800 };
    // The window is not made smaller than this: the screens' layouts need the room.
    static constexpr QSize minimumSize { 320, 540 };

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    [[nodiscard]] ViewController* rootViewController() const { return root_; }
    // Installs the root screen (the window takes it over) and shows its view.
    void setRootViewController(ViewController* root);
    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    [[nodiscard]] static Window* keyWindow();

    // The window has no areas covered by system bars.
    [[nodiscard]] QMargins safeAreaInsets() const { return {}; }

    // The screen on top (the last presented one, else the root).
    [[nodiscard]] ViewController* topViewController() const;

    // Runs the back action of the screen on top, or of the screens it shows inside it (innermost
    // first); false when none has one or a transition is under way.
    bool performBackAction();
    // Clicks the main button of the screen on top, or of the screens it shows inside it (innermost
    // first); false when none has one that takes clicks now or a transition is under way.
    bool performDefaultAction();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class Presentation;
    // Keeps the keyboard focus on the screen on top after a presentation or dismissal: `preferred`
    // (where the focus was before the screen now on top was covered) when it can still take it,
    // else nowhere in particular.
    void settleFocus(QWidget* preferred = nullptr);
    [[nodiscard]] bool isTransitionRunning() const;

    QPointer<ViewController> root_;
};
