#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// What a process costs while a screen sits in front of the user, measured from inside it: processor
// time per second of every thread (and of the main thread and the thread pool apart), wake-ups per
// second and painted frames per second.

// Processor time and wake-ups of this process, split by thread.
struct ScreenUsage {
    double processSeconds = 0;
    double mainSeconds = 0;
    double poolSeconds = 0;
    long long wakeUps = 0;
    long long mainWakeUps = 0;

    static ScreenUsage now()
    {
        const auto readFile = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto field = [](const QByteArray& status, const QByteArray& name) {
            for (const QByteArray& line : status.split('\n')) {
                if (line.startsWith(name + ':'))
                    return line.mid(name.size() + 1).trimmed().toLongLong();
            }
            return 0LL;
        };
        ScreenUsage usage;
        timespec process {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        usage.processSeconds = double(process.tv_sec) + double(process.tv_nsec) / 1e9;
        const QString mainTask = QString::number(getpid());
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The first figure of schedstat is the time the thread ran, in nanoseconds.
            const double seconds
                = readFile(tasks.filePath(task + QStringLiteral("/schedstat"))).split(' ').value(0).toDouble() / 1e9;
            const QByteArray status = readFile(tasks.filePath(task + QStringLiteral("/status")));
            // Each voluntary switch is the thread going to sleep until something wakes it.
            const long long wakeUps = field(status, "voluntary_ctxt_switches");
            usage.wakeUps += wakeUps;
            if (task == mainTask) {
                usage.mainSeconds = seconds;
                usage.mainWakeUps = wakeUps;
            } else if (readFile(tasks.filePath(task + QStringLiteral("/comm"))).startsWith("Thread (pooled)")) {
                usage.poolSeconds += seconds;
            }
        }
        return usage;
    }
};

// Counts painted frames: the turns of the event loop in which any widget painted.
class FrameCounter final : public QObject {
public:
    explicit FrameCounter(QObject* parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++turn_; });
    }

    [[nodiscard]] long long frames() const { return frames_; }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && target->isWidgetType() && paintedTurn_ != turn_) {
            paintedTurn_ = turn_;
            ++frames_;
        }
        return false;
    }

private:
    long long turn_ = 0;
    long long paintedTurn_ = -1;
    long long frames_ = 0;
};

// Measures the process for `milliseconds` from now, prints the figures per second on one line
// (all threads, main thread, pool, in ms/s; wake-ups of all threads and of the main thread, and
// frames, per second) and ends the process.
inline void reportScreenUsageAfter(QObject* context, const FrameCounter* frames, int milliseconds)
{
    const ScreenUsage before = ScreenUsage::now();
    const long long framesBefore = frames->frames();
    QTimer::singleShot(milliseconds, context, [before, frames, framesBefore, milliseconds] {
        const ScreenUsage now = ScreenUsage::now();
        const double seconds = milliseconds / 1000.0;
        std::printf("%.3f %.3f %.3f %.1f %.1f %.1f\n", (now.processSeconds - before.processSeconds) * 1000 / seconds,
            (now.mainSeconds - before.mainSeconds) * 1000 / seconds,
            (now.poolSeconds - before.poolSeconds) * 1000 / seconds, double(now.wakeUps - before.wakeUps) / seconds,
            double(now.mainWakeUps - before.mainWakeUps) / seconds,
            double(frames->frames() - framesBefore) / seconds);
        std::fflush(stdout);
        std::_Exit(0);
    });
}
