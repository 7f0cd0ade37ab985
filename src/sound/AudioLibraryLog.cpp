/*
 * Collects FluidSynth's and ALSA's messages in one process-wide log. capture installs the two
 * handlers once; each handler formats its library's report and hands it to append, which keeps the
 * newest capacity messages in a deque under a mutex. A reader takes mark before an operation and
 * calls since after it, so it sees only what was reported in between.
 */
#include "sound/AudioLibraryLog.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

struct Log {
    std::mutex mutex;
    std::deque<QString> messages;
    // The number of messages ever appended; a mark is a value of it.
    std::size_t appended = 0;
};

Log& log()
{
    // Never destroyed: the libraries may still report from their threads while the program ends.
    static auto* instance = new Log;
    return *instance;
}

void fluidMessage(int level, const char* message, void*)
{
    static const char* const levels[] = { "panic", "error", "warning", "info", "debug" };
    // Levels outside the table, negative ones included, are named "message" instead of being read
    // out of bounds.
    const char* name = level >= 0 && level < LAST_LOG_LEVEL ? levels[level] : "message";
    AudioLibraryLog::append(QStringLiteral("fluidsynth %1: %2").arg(QLatin1String(name), QString::fromUtf8(message)));
}

void alsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Text longer than the buffer is cut to 511 characters; vsnprintf always ends it with a
    // terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    QString message = QStringLiteral("alsa: %1 (%2:%3 %4)")
                          .arg(QString::fromLocal8Bit(text), QString::fromLocal8Bit(file))
                          .arg(line)
                          .arg(QString::fromLocal8Bit(function));
    if (error)
        message += QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(error));
    AudioLibraryLog::append(message);
}

}

void AudioLibraryLog::capture()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, &fluidMessage, nullptr);
        snd_lib_error_set_handler(&alsaMessage);
    });
}

std::size_t AudioLibraryLog::mark()
{
    std::lock_guard lock(log().mutex);
    return log().appended;
}

QStringList AudioLibraryLog::since(std::size_t mark)
{
    std::lock_guard lock(log().mutex);
    // appended keeps counting while old messages are dropped, so first is the mark of the oldest
    // message still kept. With 250 appended and 200 kept, first is 50: mark 30 yields all 200 (the
    // 20 dropped are gone), and mark 240 yields the last 10.
    const std::size_t first = log().appended - log().messages.size();
    QStringList result;
    for (std::size_t index = std::max(mark, first); index < log().appended; ++index)
        result.append(log().messages[index - first]);
    return result;
}

void AudioLibraryLog::append(const QString& message)
{
    std::lock_guard lock(log().mutex);
    log().messages.push_back(message);
    if (log().messages.size() > capacity)
        log().messages.pop_front();
    ++log().appended;
}
