#pragma once

#include "platform/Scheduler.h"
#include "training/ToneGeneratorViewController.h"
#include "ui_kit/Button.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QCoreApplication>
#include <QMouseEvent>

// The tone generator from the main storyboard, presented in a window of its own.
struct ToneGeneratorScreen {
    Window window;
    ToneGeneratorViewController* screen = nullptr;

    ToneGeneratorScreen()
    {
        window.resize(Window::defaultSize);
        window.setRootViewController(new ViewController);
        window.makeKeyAndVisible();
        screen = qobject_cast<ToneGeneratorViewController*>(
            Storyboard::named("Main").instantiateViewController(ToneGeneratorViewController::identifier));
        window.rootViewController()->present(screen, false);
        Scheduler::main().advance(1);
    }

    // Where a finger presses the note's key, in the keyboard's coordinates: low on the key, below
    // where the black keys lie over the white ones.
    [[nodiscard]] QPointF keyAt(Note note) const
    {
        Keyboard* keyboard = screen->keyboard();
        const QRect key = keyboard->buttons()[note.semitonesAboveC()]->geometry();
        return QPointF(keyboard->view()->mapTo(keyboard, QPoint(key.center().x(), key.bottom() - 10)));
    }
};

// Hands the widget a left-button press or release at the given point, as a mouse would.
inline void send(QWidget* widget, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
