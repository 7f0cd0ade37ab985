/*
 * Runs delayed tasks and per-frame callbacks against either a real monotonic clock or a virtual
 * one that tests move by hand. Tasks sit in a multimap keyed by due time and id. With the real
 * clock, a single-shot timer is re-armed for the earliest task after each change and each firing,
 * and a repeating frame timer runs while any frame callback is registered. With the virtual clock
 * no timers run, and advance() walks tasks and frames in time order. Shared state sits under a
 * recursive mutex, which is released before any task or callback is called, so they may schedule
 * or cancel more.
 */
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <cmath>
#include <vector>

Scheduler& Scheduler::main()
{
    // Allocated once and never deleted; moved to the application's thread when one exists, so its
    // timers fire there.
    static Scheduler* scheduler = [] {
        auto* created = new Scheduler;
        if (auto* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *scheduler;
}

Scheduler::Scheduler()
{
    realClock_.start();
    // Children, so that they follow the scheduler to the main thread.
    taskTimer_.setParent(this);
    frameTimer_.setParent(this);
    taskTimer_.setSingleShot(true);
    taskTimer_.setTimerType(Qt::PreciseTimer);
    // Re-armed after running, since the tasks just run may have added others or left none.
    connect(&taskTimer_, &QTimer::timeout, this, [this] {
        runDueTasks(now());
        rearmRealTimers();
    });
    frameTimer_.setTimerType(Qt::PreciseTimer);
    // 1/60 s is 16.67 ms, rounded to 17.
    frameTimer_.setInterval(static_cast<int>(std::lround(frameInterval * 1000)));
    connect(&frameTimer_, &QTimer::timeout, this, &Scheduler::runFrame);
}

double Scheduler::now() const
{
    std::lock_guard lock(mutex_);
    if (virtual_)
        return virtualNow_;
    // Nanoseconds to seconds: 1,500,000,000 ns reads as 1.5.
    return static_cast<double>(realClock_.nsecsElapsed()) / 1e9;
}

Scheduler::Id Scheduler::after(double seconds, Task task)
{
    Id id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        const double due
            = (virtual_ ? virtualNow_ : static_cast<double>(realClock_.nsecsElapsed()) / 1e9) + std::max(0.0, seconds);
        tasks_.emplace(std::make_pair(due, id), std::move(task));
        if (virtual_)
            return id;
    }
    // AutoConnection calls directly on the scheduler's thread and queues from any other, so the
    // timers are only started on their own thread.
    QMetaObject::invokeMethod(this, &Scheduler::rearmRealTimers, Qt::AutoConnection);
    return id;
}

void Scheduler::cancel(Id id)
{
    std::lock_guard lock(mutex_);
    // A linear search, because the key begins with the due time; an unknown or already-run id is
    // ignored.
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
}

Scheduler::Id Scheduler::addFrameCallback(FrameCallback callback)
{
    Id id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        frameCallbacks_.emplace(id, std::move(callback));
        if (virtual_)
            return id;
    }
    QMetaObject::invokeMethod(this, &Scheduler::rearmRealTimers, Qt::AutoConnection);
    return id;
}

void Scheduler::removeFrameCallback(Id id)
{
    std::lock_guard lock(mutex_);
    frameCallbacks_.erase(id);
}

std::size_t Scheduler::frameCallbackCount() const
{
    std::lock_guard lock(mutex_);
    return frameCallbacks_.size();
}

void Scheduler::clearAll()
{
    // Both callers hold the lock when they call this.
    tasks_.clear();
    frameCallbacks_.clear();
    taskTimer_.stop();
    frameTimer_.stop();
}

void Scheduler::useVirtualClock()
{
    std::lock_guard lock(mutex_);
    clearAll();
    virtual_ = true;
    virtualNow_ = 0;
    // The first virtual frame falls one interval after zero.
    nextVirtualFrame_ = frameInterval;
}

void Scheduler::useRealClock()
{
    std::lock_guard lock(mutex_);
    clearAll();
    virtual_ = false;
}

bool Scheduler::isVirtual() const
{
    std::lock_guard lock(mutex_);
    return virtual_;
}

std::size_t Scheduler::pendingTaskCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void Scheduler::runDueTasks(double upTo)
{
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            auto first = tasks_.begin();
            // Tasks are taken one at a time, so a task added meanwhile that is due by upTo runs in
            // this same call, while one due later stays.
            if (first == tasks_.end() || first->first.first > upTo)
                return;
            task = std::move(first->second);
            tasks_.erase(first);
        }
        task();
    }
}

void Scheduler::runFrame()
{
    std::vector<FrameCallback> callbacks;
    double time;
    {
        std::lock_guard lock(mutex_);
        time = virtual_ ? virtualNow_ : static_cast<double>(realClock_.nsecsElapsed()) / 1e9;
        callbacks.reserve(frameCallbacks_.size());
        for (const auto& [id, callback] : frameCallbacks_)
            callbacks.push_back(callback);
        // The real frame timer stops once no callbacks remain; rearmRealTimers starts it again
        // when one is added.
        if (!virtual_ && frameCallbacks_.empty())
            frameTimer_.stop();
    }
    // Copies, so a callback may add or remove callbacks (also itself) while frames run.
    for (const auto& callback : callbacks)
        callback(time);
}

void Scheduler::rearmRealTimers()
{
    std::lock_guard lock(mutex_);
    if (virtual_)
        return;
    if (tasks_.empty()) {
        taskTimer_.stop();
    } else {
        const double wait = tasks_.begin()->first.first - static_cast<double>(realClock_.nsecsElapsed()) / 1e9;
        // Rounded up so the timer never fires early: 0.0101 s left waits 11 ms, and an overdue
        // task waits 0.
        taskTimer_.start(static_cast<int>(std::max(0.0, std::ceil(wait * 1000))));
    }
    if (!frameCallbacks_.empty() && !frameTimer_.isActive())
        frameTimer_.start();
}

void Scheduler::advance(double seconds)
{
    double target;
    {
        std::lock_guard lock(mutex_);
        Q_ASSERT_X(virtual_, "Scheduler::advance", "only the virtual clock can be advanced");
        target = virtualNow_ + seconds;
    }
    // A small tolerance keeps a task due at exactly `target` from being missed through rounding.
    constexpr double epsilon = 1e-9;
    // Example: advance(0.05) with a task due at 0.02 runs the frame at 0.0167, then the task, then
    // the frames at 0.0333 and 0.05.
    for (;;) {
        double nextTask = INFINITY;
        double nextFrame = INFINITY;
        {
            std::lock_guard lock(mutex_);
            if (!tasks_.empty())
                nextTask = tasks_.begin()->first.first;
            if (!frameCallbacks_.empty())
                nextFrame = nextVirtualFrame_;
        }
        const double next = std::min(nextTask, nextFrame);
        if (next > target + epsilon)
            break;
        // On a tie, the frame runs before the task due at the same time.
        if (nextFrame <= nextTask) {
            {
                std::lock_guard lock(mutex_);
                // max keeps virtual time from moving backwards.
                virtualNow_ = std::max(virtualNow_, nextFrame);
                nextVirtualFrame_ += frameInterval;
            }
            runFrame();
        } else {
            {
                std::lock_guard lock(mutex_);
                virtualNow_ = std::max(virtualNow_, nextTask);
            }
            runDueTasks(nextTask);
        }
    }
    std::lock_guard lock(mutex_);
    // Time still ends at the target when nothing fell due on the way.
    virtualNow_ = std::max(virtualNow_, target);
    // Frames keep their own grid, so advancing in small steps and in one large step agree.
    while (nextVirtualFrame_ <= virtualNow_)
        nextVirtualFrame_ += frameInterval;
}

Scheduler::Id delay(double seconds, Scheduler::Task closure)
{
    return Scheduler::main().after(seconds, std::move(closure));
}

Scheduler::Id delay(double seconds, const QObject* owner, Scheduler::Task closure)
{
    // The owner is checked when the task runs, so a deleted owner makes it do nothing; it still
    // stays queued until due and counts as pending.
    return Scheduler::main().after(seconds, [owner = QPointer<const QObject>(owner), closure = std::move(closure)] {
        if (owner)
            closure();
    });
}
