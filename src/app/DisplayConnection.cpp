/*
 * Holds back Qt's messages while the application object connects to the window system. A
 * replacement handler stores each message under a mutex; a fatal one becomes a single explanatory
 * line and exit status 1. Once the connection stands, established() restores the previous handler
 * and replays the held messages to it in their order.
 */
#include "app/DisplayConnection.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Holds owned copies of the context's strings, since the log context's pointers need not outlive
// the handler call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;

// What kept the window system away, in words a user can act on.
QString reason()
{
    // A refused X connection is explained through DISPLAY; failing that, the first message above
    // info level is used, then a general phrase. Call it only with heldMutex held.
    for (const HeldMessage& message : held) {
        if (message.text.contains(QLatin1String("could not connect to display"))) {
            const QByteArray display = qgetenv("DISPLAY");
            return display.isEmpty()
                ? QStringLiteral("DISPLAY is not set")
                : QStringLiteral("the X display %1 does not answer").arg(QString::fromLocal8Bit(display));
        }
    }
    for (const HeldMessage& message : held) {
        if (message.type != QtDebugMsg && message.type != QtInfoMsg)
            return message.text.trimmed();
    }
    return QStringLiteral("the window system could not be started");
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) {
        // Qt aborts once this returns: the run ends here, with the one line that matters.
        const QString line
            = QStringLiteral("velk: no display to open the window on (%1); start velk in a desktop session.\n")
                  .arg(reason());
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // _Exit skips exit handlers and static destructors, so nothing else prints after this
        // line.
        std::_Exit(1);
    }
    held.push_back({ type, QByteArray(context.category), QByteArray(context.file), QByteArray(context.function),
        context.line, text });
}

}

DisplayConnection::DisplayConnection()
    : previous_(qInstallMessageHandler(&hold))
{
}

DisplayConnection::~DisplayConnection() { established(); }

void DisplayConnection::established()
{
    // This runs only once. The destructor calls it too, so held messages are replayed even when
    // established() was never called.
    if (!watching_)
        return;
    watching_ = false;
    // The handler is restored before the replay, so qt_message_output hands the messages to the
    // previous handler instead of back to hold.
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file.isEmpty() ? nullptr : message.file.constData(), message.line,
            message.function.isEmpty() ? nullptr : message.function.constData(),
            message.category.isEmpty() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
