#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "ui_kit/ViewController.h"

// The program's window: it shows the root screen and, above it, every screen presented on top,
// each filling the window whatever its size.
class Window final : public QWidget {
    Q_OBJECT

public:
    // A phone-like portrait size for the first opening.
    static constexpr QSize defaultSize { 414, 800 };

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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ViewController> root_;
};
