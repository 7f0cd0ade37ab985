#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// What FluidSynth, and ALSA beneath it, report. Both would write to stderr; here their messages are
// kept instead, so that a missing sound device passes without a word, the program names a broken
// sound font itself, and the audio engine can read what a driver says it obtained.
class AudioLibraryLog final {
public:
    // How many messages are kept; older ones are dropped.
    static constexpr std::size_t capacity = 200;

    // Routes both libraries' messages here. Safe to call any number of times, from any thread.
    static void capture();

    // A position in the log, to read what was reported after it.
    [[nodiscard]] static std::size_t mark();
    // The messages reported since `mark` that are still kept, oldest first.
    [[nodiscard]] static QStringList since(std::size_t mark);

    // Adds a message, as the libraries' log functions do.
    static void append(const QString& message);
};
