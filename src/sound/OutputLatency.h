#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
