#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// Watches the sound server (PulseAudio, or PipeWire through its PulseAudio service) for the default
// audio output changing, and posts ApplicationNotification::audioRouteChange on the main queue each
// time it does: another output device became the default, or the default device switched ports
// (headphones plugged in or pulled out). The server's own events drive it, so it costs nothing
// while nothing changes. Without a server it does nothing, and it reconnects when one appears.
class AudioRouteMonitor final {
public:
    AudioRouteMonitor();
    ~AudioRouteMonitor();
    AudioRouteMonitor(const AudioRouteMonitor&) = delete;
    AudioRouteMonitor& operator=(const AudioRouteMonitor&) = delete;

    // Starts watching on a thread of its own; never waits for the server. Call it on the main thread.
    void start();
    // Stops watching and waits for the watching thread to end.
    void stop();

    // The route the server reports now ("<device>/<port>"): posts the notification when it differs
    // from the one reported before. The first report only sets the starting point. The watching
    // thread calls it; tests call it to play the server's part.
    void routeReported(const QString& route);

private:
    struct Server;

    std::mutex mutex_;
    std::optional<QString> route_;
    std::unique_ptr<Server> server_;
};
