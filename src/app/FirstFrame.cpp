#include "app/FirstFrame.h"

#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

FirstFrame::FirstFrame(QWidget* window)
    : QObject(window)
    , window_(window)
{
    // The window's platform window may not exist yet, so its exposure is looked for among all events,
    // for the few hundred that come before it.
    QCoreApplication::instance()->installEventFilter(this);
    delay(longestWait, this, [this] { reached(); });
}

void FirstFrame::after(QWidget* window, const QObject* context, std::function<void()> step)
{
    if (!window) {
        step();
        return;
    }
    auto* frame = window->findChild<FirstFrame*>(QString(), Qt::FindDirectChildrenOnly);
    if (!frame)
        frame = new FirstFrame(window);
    if (frame->passed_) {
        if (context)
            step();
        return;
    }
    frame->steps_.push_back({ context, std::move(step) });
}

bool FirstFrame::hasPassed(const QWidget* window)
{
    const auto* frame = window ? window->findChild<FirstFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return frame && frame->passed_;
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == window_->windowHandle() && window_->windowHandle()->isExposed()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // The exposure paints the window and hands the frame over before it returns; the steps
        // come after it.
        QMetaObject::invokeMethod(this, &FirstFrame::reached, Qt::QueuedConnection);
    }
    return false;
}

void FirstFrame::reached()
{
    if (passed_)
        return;
    passed_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // A step may add steps of its own: they run at once, after it.
    const std::vector<Step> steps = std::move(steps_);
    steps_.clear();
    for (const Step& step : steps) {
        if (step.context)
            step.run();
    }
}
