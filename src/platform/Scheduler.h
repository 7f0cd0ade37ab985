#pragma once

#include <QObject>
#include <QTimer>

#include <QElapsedTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// The one source of time for every delay, animation step and frame callback of the program.
// In production it follows the real clock; tests switch it to a virtual clock and advance it,
// so that a three-second note or a spring animation runs in microseconds and can be stopped
// at any moment to look at.
class Scheduler final : public QObject {
    Q_OBJECT

public:
    using Task = std::function<void()>;
    using FrameCallback = std::function<void(double now)>;
    using Id = std::uint64_t;

    static constexpr double frameInterval = 1.0 / 60.0;

    // The scheduler of the main queue; tasks and frames run on the thread that created it.
    static Scheduler& main();

    // Seconds since the clock started (real or virtual).
    [[nodiscard]] double now() const;

    // Runs the task on the scheduler's thread once `seconds` have passed. Callable from any thread.
    Id after(double seconds, Task task);
    void cancel(Id id);

    // Called once per display frame while registered, with the current time.
    Id addFrameCallback(FrameCallback callback);
    void removeFrameCallback(Id id);
    // How many frame callbacks are registered: none while nothing on screen moves.
    [[nodiscard]] std::size_t frameCallbackCount() const;

    // Virtual clock control (tests). Switching clocks drops every pending task and frame callback.
    void useVirtualClock();
    void useRealClock();
    [[nodiscard]] bool isVirtual() const;

    // Virtual clock only: moves time forward by `seconds`, running every task that falls due and
    // every frame on the way, in time order. Tasks scheduled meanwhile run too when they fall due.
    void advance(double seconds);

    [[nodiscard]] std::size_t pendingTaskCount() const;

private:
    Scheduler();

    struct Pending {
        Id id;
        Task task;
    };

    void runDueTasks(double upTo);
    void runFrame();
    void rearmRealTimers();
    void clearAll();

    mutable std::recursive_mutex mutex_;
    QElapsedTimer realClock_;
    bool virtual_ = false;
    double virtualNow_ = 0;
    double nextVirtualFrame_ = 0;
    Id nextId_ = 1;
    // Ordered by due time, then by scheduling order.
    std::multimap<std::pair<double, Id>, Task> tasks_;
    std::map<Id, FrameCallback> frameCallbacks_;
    QTimer taskTimer_;
    QTimer frameTimer_;
};

// Runs a closure on the main queue after a number of seconds. Cancel it with Scheduler::main().cancel(id).
Scheduler::Id delay(double seconds, Scheduler::Task closure);

// The same, bound to `owner`: when the closure falls due it runs only if the owner still exists,
// so a pending step of a screen that has been dismissed and deleted does nothing at all. A null
// owner runs nothing. Call it on the owner's thread (the main thread for screens and views).
Scheduler::Id delay(double seconds, const QObject* owner, Scheduler::Task closure);
