#include "sound/OutputLatency.h"

#include "sound/AudioLibraries.h"

#include <QRegularExpression>

#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

std::optional<QString> OutputLatency::warning() const
{
    if (milliseconds <= noticeableMilliseconds)
        return std::nullopt;
    QString where = driver;
    if (!device.isEmpty())
        where += QStringLiteral(" device ") + device;
    return QStringLiteral(
        "velk: the sound output is %1 ms late (%2, %3); keys will sound noticeably after they are struck")
        .arg(qRound(milliseconds))
        .arg(where, detail);
}

AlsaPeriods alsaGrantedPeriods(const QStringList& driverMessages, AlsaPeriods requested)
{
    static const QRegularExpression periodSize(QStringLiteral("Requested a period size of \\d+, got (\\d+) instead"));
    static const QRegularExpression periods(QStringLiteral("Requested \\d+ periods, got (\\d+) instead"));
    AlsaPeriods granted = requested;
    for (const QString& message : driverMessages) {
        if (const auto match = periodSize.match(message); match.hasMatch())
            granted.frames = match.captured(1).toInt();
        else if (const auto match = periods.match(message); match.hasMatch())
            granted.count = match.captured(1).toInt();
    }
    return granted;
}

namespace {

struct MainLoopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct OperationDeleter {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

struct StreamQuery {
    QByteArray processId;
    bool found = false;
    std::uint32_t stream = 0;
    std::uint32_t sink = 0;
    pa_usec_t buffer = 0;
    pa_usec_t sinkNow = 0;
};

struct SinkQuery {
    bool found = false;
    QString name;
    pa_usec_t configured = 0;
};

void onStream(pa_context*, const pa_sink_input_info* info, int last, void* data)
{
    auto* query = static_cast<StreamQuery*>(data);
    if (last || !info)
        return;
    const char* owner = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!owner || query->processId != owner || (query->found && info->index < query->stream))
        return;
    query->found = true;
    query->stream = info->index;
    query->sink = info->sink;
    query->buffer = info->buffer_usec;
    query->sinkNow = info->sink_usec;
}

void onSink(pa_context*, const pa_sink_info* info, int last, void* data)
{
    auto* query = static_cast<SinkQuery*>(data);
    if (last || !info)
        return;
    query->found = true;
    query->name = QString::fromUtf8(info->name);
    query->configured = info->configured_latency;
}

}

std::optional<OutputLatency> pulseStreamLatency(
    std::stop_token stop, int timeoutMilliseconds, int looks, int intervalMilliseconds)
{
    if (!AudioLibraries::pulseAvailable())
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    std::unique_ptr<pa_mainloop, MainLoopDeleter> loop(pa_mainloop_new());
    if (!loop)
        return std::nullopt;
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "velk output latency"));
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    // Runs the loop until `done` holds; false when the time is up first.
    const auto runUntil = [&](const auto& done) {
        while (!done()) {
            if (stop.stop_requested())
                return false;
            // Short waits, so that a stop request is seen soon.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left <= 0 || pa_mainloop_prepare(loop.get(), int(std::min<long long>(left, 20000))) < 0
                || pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0)
                return false;
        }
        return true;
    };
    const auto settled = [&] {
        const pa_context_state_t state = pa_context_get_state(context.get());
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!runUntil(settled) || pa_context_get_state(context.get()) != PA_CONTEXT_READY)
        return std::nullopt;
    const auto finished = [](pa_operation* operation) {
        return [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; };
    };

    StreamQuery stream;
    stream.processId = QByteArray::number(qint64(getpid()));
    pa_usec_t fullest = 0;
    for (int look = 0; look < looks; ++look) {
        if (look > 0) {
            std::mutex mutex;
            std::unique_lock lock(mutex);
            std::condition_variable_any().wait_for(
                lock, stop, std::chrono::milliseconds(intervalMilliseconds), [] { return false; });
        }
        stream.found = false;
        std::unique_ptr<pa_operation, OperationDeleter> listing(
            pa_context_get_sink_input_info_list(context.get(), &onStream, &stream));
        if (!listing || !runUntil(finished(listing.get())) || !stream.found)
            return std::nullopt;
        fullest = std::max(fullest, stream.buffer);
    }

    SinkQuery sink;
    std::unique_ptr<pa_operation, OperationDeleter> sinkInfo(
        pa_context_get_sink_info_by_index(context.get(), stream.sink, &onSink, &sink));
    if (!sinkInfo || !runUntil(finished(sinkInfo.get())))
        return std::nullopt;

    // The configured latency is what the server settled on for the sink; the current one may still
    // hold what was queued before this stream asked for less. A sink without one has fixed latency.
    const pa_usec_t sinkLatency = sink.found && sink.configured > 0 ? sink.configured : stream.sinkNow;
    OutputLatency latency;
    latency.driver = QStringLiteral("pulseaudio");
    latency.device = sink.name;
    latency.milliseconds = double(fullest + sinkLatency) / 1000.0;
    latency.detail = QStringLiteral("server: %1 ms in the stream, %2 ms in the sink")
                         .arg(double(fullest) / 1000.0, 0, 'f', 1)
                         .arg(double(sinkLatency) / 1000.0, 0, 'f', 1);
    return latency;
}
