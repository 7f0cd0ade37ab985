// The floor under velk's start-up and frame figures: the least a Qt Widgets program costs on the
// same display with the same libraries. A window of velk's size that fills its background and draws
// one line of text, nothing of velk linked in (only its sizes read from its headers). With --frames
// it also repaints one pixel at every tick of a timer like velk's frame clock, the least any moving
// picture costs, measures itself as velk's screens are measured and prints the figures.
#include "ScreenUsage.h"
#include "platform/Scheduler.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

class EmptyWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(38, 76, 140));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Intervals"));
    }
};

}

int main(int argc, char** argv)
{
    const bool frames = argc > 1 && std::strcmp(argv[1], "--frames") == 0;
    QApplication application(argc, argv);
    EmptyWindow window;
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(Window::defaultSize);
    window.show();
    QTimer clock;
    if (frames) {
        auto* counter = new FrameCounter(&application);
        // As velk's frame clock ticks.
        clock.setTimerType(Qt::PreciseTimer);
        clock.setInterval(int(std::lround(Scheduler::frameInterval * 1000)));
        QObject::connect(&clock, &QTimer::timeout, &window, [&window] { window.update(0, 0, 1, 1); });
        clock.start();
        // Measured after the same settling time as velk's screens, for as long.
        QTimer::singleShot(2500, &application, [&application, counter] {
            reportScreenUsageAfter(&application, counter, 5000);
        });
    }
    return application.exec();
}
