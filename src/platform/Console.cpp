/*
 * Prints whole lines under one mutex, so lines from several threads never interleave. A sink
 * installed through setSink takes each line in place of the standard output.
 */
#include "platform/Console.h"

#include <cstdio>
#include <mutex>

namespace Console {

namespace {

    std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }

    std::function<void(const QString&)>& sink()
    {
        static std::function<void(const QString&)> instance;
        return instance;
    }

}

void print(const QString& line)
{
    std::lock_guard lock(mutex());
    // The sink runs while the lock is held, so it must not call print itself.
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void setSink(std::function<void(const QString& line)> newSink)
{
    std::lock_guard lock(mutex());
    sink() = std::move(newSink);
}

}
