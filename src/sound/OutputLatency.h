#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

// How long a sound waits in the output between the sampler and the loudspeaker: what the driver
// (and, through PulseAudio, the sound server) actually grants, not what the engine asked for.
struct OutputLatency {
    // The FluidSynth driver ("pulseaudio" or "alsa") and, for ALSA, the device it opened.
    QString driver;
    QString device;
    double milliseconds = 0;
    // How the figure was obtained, for people: "3 periods of 128 frames", "server: ...".
    QString detail;

    // Above this a struck key is heard noticeably late; the program then says so on stderr.
    static constexpr double noticeableMilliseconds = 20;

    // The one line to print on stderr when the latency is noticeable, else nothing.
    [[nodiscard]] std::optional<QString> warning() const;
};

// The periods an ALSA device granted, read from what FluidSynth's ALSA driver reported while it
// opened the device: it names a period size and a number of periods only when they differ from
// the request.
struct AlsaPeriods {
    int frames = 0;
    int count = 0;

    [[nodiscard]] double milliseconds(int sampleRate) const { return 1000.0 * frames * count / sampleRate; }
};
[[nodiscard]] AlsaPeriods alsaGrantedPeriods(const QStringList& driverMessages, AlsaPeriods requested);

// The latency the PulseAudio server gives this process's newest playback stream: the most the
// stream holds over a few looks `intervalMilliseconds` apart (a key struck when it is full waits
// longest) plus the latency the server configured on its sink. Nothing when no server answers
// within `timeoutMilliseconds`, it plays no stream of this process, or `stop` is requested first.
[[nodiscard]] std::optional<OutputLatency> pulseStreamLatency(
    std::stop_token stop, int timeoutMilliseconds, int looks = 5, int intervalMilliseconds = 20);
