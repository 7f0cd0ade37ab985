#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// A turn of the mouse wheel with the pointer at `at` (in the window's coordinates), delivered as the
// window system delivers one (as QTest delivers its clicks): to the widget under the pointer, and on
// to its parents while none takes it. One notch is 120 either way; positive turns up (or left).
inline void turnWheel(QWidget& window, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = window.childAt(at);
    if (!target)
        target = &window;
    const QPointF local = target->mapFrom(&window, QPointF(at));
    QWheelEvent event(local, window.mapToGlobal(QPointF(at)), QPoint(), angleDelta, Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}
