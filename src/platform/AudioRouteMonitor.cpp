/*
 * Watches the sound server on a threaded main loop and reports each route it sees to
 * routeReported, which posts on the main queue only when the route differs from the last one. The
 * client library loads at the first start; a Server owns the loop and the context, whose callbacks
 * connect, subscribe to server and sink events, and query the default sink and its active port.
 * When the server is missing, fails or ends, the context is dropped and a timer tries again after
 * reconnectDelay. start and stop must pair up on the main thread; the callbacks run with the
 * loop's lock held.
 */
#include "platform/AudioRouteMonitor.h"

#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <optional>
#include <type_traits>

#include <dlfcn.h>

namespace {

// How long to wait before connecting again when the server is not there or has gone away.
constexpr pa_usec_t reconnectDelay = 5 * PA_USEC_PER_SEC;

// The sound server's client library, opened when watching starts rather than linked: it and the
// dozen libraries it brings would otherwise be loaded before the first frame of every start.
struct Pulse {
    // One function pointer per library call the monitor makes, filled in by name from the opened
    // library.
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
    decltype(&::pa_context_new) context_new;
    decltype(&::pa_context_set_state_callback) context_set_state_callback;
    decltype(&::pa_context_set_subscribe_callback) context_set_subscribe_callback;
    decltype(&::pa_context_connect) context_connect;
    decltype(&::pa_context_disconnect) context_disconnect;
    decltype(&::pa_context_unref) context_unref;
    decltype(&::pa_context_get_state) context_get_state;
    decltype(&::pa_context_subscribe) context_subscribe;
    decltype(&::pa_context_get_server_info) context_get_server_info;
    decltype(&::pa_context_get_sink_info_by_name) context_get_sink_info_by_name;
    decltype(&::pa_operation_unref) operation_unref;
    decltype(&::pa_gettimeofday) gettimeofday;
    decltype(&::pa_timeval_add) timeval_add;
};

// The library's functions, or nothing where it is not installed (then there is no server to watch
// either). Opened once and never closed: its thread may run until the program ends.
const Pulse* pulse()
{
    // Built once, on the first call; later calls return the same table or the same absence.
    static const std::optional<Pulse> functions = []() -> std::optional<Pulse> {
        // RTLD_NOW resolves every symbol at once, and RTLD_LOCAL keeps them out of the symbols
        // that later libraries see.
        void* library = dlopen(VELK_PULSE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        bool complete = true;
        // Each lookup records its pointer, and a single missing symbol turns the whole table into
        // nothing, so callers never meet a null entry.
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        Pulse p {};
        find(p.threaded_mainloop_new, "pa_threaded_mainloop_new");
        find(p.threaded_mainloop_free, "pa_threaded_mainloop_free");
        find(p.threaded_mainloop_start, "pa_threaded_mainloop_start");
        find(p.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
        find(p.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
        find(p.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
        find(p.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
        find(p.context_new, "pa_context_new");
        find(p.context_set_state_callback, "pa_context_set_state_callback");
        find(p.context_set_subscribe_callback, "pa_context_set_subscribe_callback");
        find(p.context_connect, "pa_context_connect");
        find(p.context_disconnect, "pa_context_disconnect");
        find(p.context_unref, "pa_context_unref");
        find(p.context_get_state, "pa_context_get_state");
        find(p.context_subscribe, "pa_context_subscribe");
        find(p.context_get_server_info, "pa_context_get_server_info");
        find(p.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name");
        find(p.operation_unref, "pa_operation_unref");
        find(p.gettimeofday, "pa_gettimeofday");
        find(p.timeval_add, "pa_timeval_add");
        if (!complete)
            return std::nullopt;
        return p;
    }();
    return functions ? &*functions : nullptr;
}

}

// The connection to the sound server. Every callback runs on the main loop's thread with its lock held.
struct AudioRouteMonitor::Server {
    // Holds references to the monitor and the function table, both of which must outlive it.
    Server(AudioRouteMonitor& owner, const Pulse& functions)
        : monitor(owner)
        , pa(functions)
    {
    }

    AudioRouteMonitor& monitor;
    const Pulse& pa;
    // The loop is created and freed by start and stop; the context is null while not connected,
    // and retry is the pending reconnect timer, or null.
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;

    pa_mainloop_api* api() const { return pa.threaded_mainloop_get_api(loop); }

    void connect()
    {
        // Without a context there is nothing to connect, so a new attempt is timed instead.
        context = pa.context_new(api(), "velk");
        if (!context) {
            scheduleReconnect();
            return;
        }
        // Connection progress arrives in stateChanged with this Server as its data.
        pa.context_set_state_callback(context, &Server::stateChanged, this);
        // Never start a server of our own: the route is the one of the server the desktop runs.
        if (pa.context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            dropContextAndRetry();
    }

    void disconnect()
    {
        // Freeing a pending timer first keeps retryDue from reconnecting after the monitor has
        // stopped.
        if (retry) {
            api()->time_free(retry);
            retry = nullptr;
        }
        if (context) {
            // Clearing the callbacks before disconnecting keeps the resulting state change from
            // reaching stateChanged and timing another retry.
            pa.context_set_state_callback(context, nullptr, nullptr);
            pa.context_set_subscribe_callback(context, nullptr, nullptr);
            pa.context_disconnect(context);
            pa.context_unref(context);
            context = nullptr;
        }
    }

    void dropContextAndRetry()
    {
        disconnect();
        scheduleReconnect();
    }

    // The timer is absolute: now plus reconnectDelay, that is five seconds from the call.
    void scheduleReconnect()
    {
        timeval when {};
        pa.gettimeofday(&when);
        pa.timeval_add(&when, reconnectDelay);
        // Kept in retry so that disconnect can cancel it.
        retry = api()->time_new(api(), &when, &Server::retryDue, this);
    }

    // Asks for the default output and then for its active port; the answer lands in sinkAnswered.
    void queryRoute()
    {
        // The answer comes through the callback, so the operation handle is released at once.
        if (pa_operation* operation = pa.context_get_server_info(context, &Server::serverAnswered, this))
            pa.operation_unref(operation);
    }

    // The timer fires only once: it is freed and retry cleared before connecting, so a later
    // disconnect does not free it again.
    static void retryDue(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data)
    {
        auto* server = static_cast<Server*>(data);
        api->time_free(event);
        server->retry = nullptr;
        server->connect();
    }

    // READY subscribes to server and sink events and asks for the route once, so the first report
    // sets the starting point.
    static void stateChanged(pa_context* context, void* data)
    {
        auto* server = static_cast<Server*>(data);
        switch (server->pa.context_get_state(context)) {
        case PA_CONTEXT_READY:
            server->pa.context_set_subscribe_callback(context, &Server::eventArrived, server);
            if (pa_operation* operation = server->pa.context_subscribe(context,
                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                    nullptr, nullptr))
                server->pa.operation_unref(operation);
            server->queryRoute();
            break;
        // Any failure or end, including the server going away, drops the context and tries again
        // after reconnectDelay.
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            server->dropContextAndRetry();
            break;
        default:
            break;
        }
    }

    static void eventArrived(pa_context*, pa_subscription_event_type_t type, uint32_t, void* data)
    {
        // The facility bits name the kind of object; the event type bits are ignored, so new,
        // changed and removed events all trigger a query.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // A new default shows as a server change; a port switch or a device coming or going as a sink event.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER || facility == PA_SUBSCRIPTION_EVENT_SINK)
            static_cast<Server*>(data)->queryRoute();
    }

    static void serverAnswered(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* server = static_cast<Server*>(data);
        // A failed query gives no info and changes nothing.
        if (!info)
            return;
        // With no default output the route is reported as the empty text.
        if (!info->default_sink_name || !*info->default_sink_name) {
            server->monitor.routeReported(QString());
            return;
        }
        if (pa_operation* operation
            = server->pa.context_get_sink_info_by_name(context, info->default_sink_name, &Server::sinkAnswered, server))
            server->pa.operation_unref(operation);
    }

    // The library calls this once per sink and then once more with endOfList set and no info; only
    // the sink call carries a route.
    static void sinkAnswered(pa_context*, const pa_sink_info* info, int endOfList, void* data)
    {
        if (endOfList != 0 || !info)
            return;
        // A sink "out" with active port "phones" reports "out/phones"; a sink with no active port
        // reports "out/".
        const QString port = info->active_port ? QString::fromUtf8(info->active_port->name) : QString();
        static_cast<Server*>(data)->monitor.routeReported(QString::fromUtf8(info->name) + u'/' + port);
    }
};

AudioRouteMonitor::AudioRouteMonitor() = default;

// Destruction stops the watching thread before the Server and the monitor it points to go away.
AudioRouteMonitor::~AudioRouteMonitor() { stop(); }

void AudioRouteMonitor::start()
{
    // Calling start twice keeps the first watch.
    if (server_)
        return;
    const Pulse* functions = pulse();
    // Without the library there is no server to watch, so start quietly does nothing.
    if (!functions)
        return;
    const Pulse& pa = *functions;
    auto server = std::make_unique<Server>(*this, pa);
    server->loop = pa.threaded_mainloop_new();
    // A loop that could not be created leaves server_ null, so a later start can try again.
    if (!server->loop)
        return;
    // connect uses the loop's interface, so it runs under the loop's lock even before the thread
    // starts.
    pa.threaded_mainloop_lock(server->loop);
    server->connect();
    pa.threaded_mainloop_unlock(server->loop);
    // When the thread cannot start, the context is torn down and the loop freed, leaving server_
    // null.
    if (pa.threaded_mainloop_start(server->loop) < 0) {
        pa.threaded_mainloop_lock(server->loop);
        server->disconnect();
        pa.threaded_mainloop_unlock(server->loop);
        pa.threaded_mainloop_free(server->loop);
        return;
    }
    // server_ is set only once the thread runs, which is what stop and a repeated start test for.
    server_ = std::move(server);
}

void AudioRouteMonitor::stop()
{
    if (!server_)
        return;
    const Pulse& pa = server_->pa;
    // The context goes under the lock; the stop that waits for the thread comes after unlocking.
    pa.threaded_mainloop_lock(server_->loop);
    server_->disconnect();
    pa.threaded_mainloop_unlock(server_->loop);
    pa.threaded_mainloop_stop(server_->loop);
    pa.threaded_mainloop_free(server_->loop);
    // The Server is destroyed only after the loop is freed, so no callback can reach it any more.
    server_.reset();
}

void AudioRouteMonitor::routeReported(const QString& route)
{
    {
        std::lock_guard lock(mutex_);
        // The first report finds route_ empty, so it only records the route; a repeat of the same
        // route posts nothing.
        const bool changed = route_ && *route_ != route;
        route_ = route;
        if (!changed)
            return;
    }
    // Posting happens outside the mutex on the main queue with the route copied in: reports
    // "out/speaker" then "out/phones" post "out/phones".
    DispatchQueue::main(
        [route] { NotificationCenter::defaultCenter().post(ApplicationNotification::audioRouteChange, route); });
}
