#include "platform/AudioRouteMonitor.h"

#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace {

// How long to wait before connecting again when the server is not there or has gone away.
constexpr pa_usec_t reconnectDelay = 5 * PA_USEC_PER_SEC;

}

// The connection to the sound server. Every callback runs on the main loop's thread with its lock held.
struct AudioRouteMonitor::Server {
    explicit Server(AudioRouteMonitor& owner)
        : monitor(owner)
    {
    }

    AudioRouteMonitor& monitor;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop); }

    void connect()
    {
        context = pa_context_new(api(), "velk");
        if (!context) {
            scheduleReconnect();
            return;
        }
        pa_context_set_state_callback(context, &Server::stateChanged, this);
        // Never start a server of our own: the route is the one of the server the desktop runs.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            dropContextAndRetry();
    }

    void disconnect()
    {
        if (retry) {
            api()->time_free(retry);
            retry = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }

    void dropContextAndRetry()
    {
        disconnect();
        scheduleReconnect();
    }

    void scheduleReconnect()
    {
        timeval when {};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, reconnectDelay);
        retry = api()->time_new(api(), &when, &Server::retryDue, this);
    }

    // Asks for the default output and then for its active port; the answer lands in sinkAnswered.
    void queryRoute()
    {
        if (pa_operation* operation = pa_context_get_server_info(context, &Server::serverAnswered, this))
            pa_operation_unref(operation);
    }

    static void retryDue(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data)
    {
        auto* server = static_cast<Server*>(data);
        api->time_free(event);
        server->retry = nullptr;
        server->connect();
    }

    static void stateChanged(pa_context* context, void* data)
    {
        auto* server = static_cast<Server*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_context_set_subscribe_callback(context, &Server::eventArrived, server);
            if (pa_operation* operation = pa_context_subscribe(context,
                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                    nullptr, nullptr))
                pa_operation_unref(operation);
            server->queryRoute();
            break;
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
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // A new default shows as a server change; a port switch or a device coming or going as a sink event.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER || facility == PA_SUBSCRIPTION_EVENT_SINK)
            static_cast<Server*>(data)->queryRoute();
    }

    static void serverAnswered(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* server = static_cast<Server*>(data);
        if (!info)
            return;
        if (!info->default_sink_name || !*info->default_sink_name) {
            server->monitor.routeReported(QString());
            return;
        }
        if (pa_operation* operation
            = pa_context_get_sink_info_by_name(context, info->default_sink_name, &Server::sinkAnswered, server))
            pa_operation_unref(operation);
    }

    static void sinkAnswered(pa_context*, const pa_sink_info* info, int endOfList, void* data)
    {
        if (endOfList != 0 || !info)
            return;
        const QString port = info->active_port ? QString::fromUtf8(info->active_port->name) : QString();
        static_cast<Server*>(data)->monitor.routeReported(QString::fromUtf8(info->name) + u'/' + port);
    }
};

AudioRouteMonitor::AudioRouteMonitor() = default;

AudioRouteMonitor::~AudioRouteMonitor() { stop(); }

void AudioRouteMonitor::start()
{
    if (server_)
        return;
    auto server = std::make_unique<Server>(*this);
    server->loop = pa_threaded_mainloop_new();
    if (!server->loop)
        return;
    pa_threaded_mainloop_lock(server->loop);
    server->connect();
    pa_threaded_mainloop_unlock(server->loop);
    if (pa_threaded_mainloop_start(server->loop) < 0) {
        pa_threaded_mainloop_lock(server->loop);
        server->disconnect();
        pa_threaded_mainloop_unlock(server->loop);
        pa_threaded_mainloop_free(server->loop);
        return;
    }
    server_ = std::move(server);
}

void AudioRouteMonitor::stop()
{
    if (!server_)
        return;
    pa_threaded_mainloop_lock(server_->loop);
    server_->disconnect();
    pa_threaded_mainloop_unlock(server_->loop);
    pa_threaded_mainloop_stop(server_->loop);
    pa_threaded_mainloop_free(server_->loop);
    server_.reset();
}

void AudioRouteMonitor::routeReported(const QString& route)
{
    {
        std::lock_guard lock(mutex_);
        const bool changed = route_ && *route_ != route;
        route_ = route;
        if (!changed)
            return;
    }
    DispatchQueue::main(
        [route] { NotificationCenter::defaultCenter().post(ApplicationNotification::audioRouteChange, route); });
}
