#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace {

QString executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// The build puts the bundle in Resources/ beside the program; an installation puts it in the data
// folder of its prefix (share/velk), found from the program's own place so that any prefix works.
QString defaultResourcePath()
{
    const QString programFolder = executableDirectory();
    const QString beside = programFolder + QStringLiteral("/Resources");
#ifdef VELK_INSTALLED_BUNDLE
    if (!QFileInfo(beside).isDir()) {
        const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/" VELK_INSTALLED_BUNDLE));
        if (QFileInfo(installed).isDir())
            return installed;
    }
#endif
    return beside;
}

}

Bundle& Bundle::main()
{
    static Bundle bundle = [] {
        const QString overridden = qEnvironmentVariable("VELK_BUNDLE_DIR");
        return Bundle(overridden.isEmpty() ? defaultResourcePath() : overridden);
    }();
    return bundle;
}

Bundle::Bundle(QString resourcePath)
    : resourcePath_(std::move(resourcePath))
{
}

std::optional<QString> Bundle::path(const QString& name, const QString& type) const
{
    // A name is a plain file name: anything that could climb out of the bundle names nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || type.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString file = QDir(resourcePath_).filePath(type.isEmpty() ? name : name + QLatin1Char('.') + type);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    return file;
}

QString Bundle::requiredPath(const QString& name, const QString& type) const
{
    if (auto found = path(name, type))
        return *found;
    installationError(QStringLiteral("missing resource \"%1.%2\" in %3").arg(name, type, resourcePath_));
}

namespace {

std::atomic<bool> stopping { false };

std::mutex& reporting()
{
    static std::mutex mutex;
    return mutex;
}

// Who ends the program once a stop is pending: the main thread, after showing its message, or a
// worker thread whose stop the main thread did not take over in time.
enum class StopOwner { none, mainThread, workerThread };
std::atomic<StopOwner> stopOwner { StopOwner::none };

struct Presentation {
    std::mutex mutex;
    MessagePresenter presenter;
    QStringList pendingNotices;
    QString stopMessage;
};

Presentation& presentation()
{
    static Presentation shared;
    return shared;
}

MessagePresenter currentPresenter()
{
    std::lock_guard lock(presentation().mutex);
    return presentation().presenter;
}

void presentNoticeOnMainQueue(const QString& message)
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application,
            [message] {
                if (MessagePresenter presenter = currentPresenter())
                    presenter(message, false);
            },
            Qt::QueuedConnection);
    }
}

// How long a worker thread waits for the main thread to take over a stop before it ends the
// program itself; the main thread only misses it when it is stuck in a wait of its own.
constexpr auto mainThreadGrace = std::chrono::seconds(3);

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// Ends the process without running destructors or exit handlers: other threads may still be using
// the objects they would tear down, and a second exit racing the first frees them twice. Nothing
// is lost by this: the database keeps every commit, and the output streams are flushed here.
[[noreturn]] void endProcess()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}

namespace {

// Main thread: shows the stop's message unless a worker is ending the program already, then ends it.
[[noreturn]] void presentStopAndEnd()
{
    StopOwner expected = StopOwner::none;
    if (stopOwner.compare_exchange_strong(expected, StopOwner::mainThread) && QCoreApplication::instance()) {
        if (MessagePresenter presenter = currentPresenter()) {
            QString message;
            {
                std::lock_guard lock(presentation().mutex);
                message = presentation().stopMessage;
            }
            presenter(message, true);
        }
    }
    endProcess();
}

}

void fatalError(const QString& message)
{
    {
        // Whoever comes second waits here until the first has said why the program stops.
        std::lock_guard lock(reporting());
        if (!stopping.exchange(true)) {
            std::fprintf(stderr, "velk: %s\n", qPrintable(message));
            std::fflush(stderr);
            {
                std::lock_guard presenting(presentation().mutex);
                presentation().stopMessage = message;
            }
            if (!onMainThread())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { presentStopAndEnd(); }, Qt::QueuedConnection);
        }
    }
    if (onMainThread())
        presentStopAndEnd();
    std::this_thread::sleep_for(mainThreadGrace);
    StopOwner expected = StopOwner::none;
    if (stopOwner.compare_exchange_strong(expected, StopOwner::workerThread))
        endProcess();
    // The main thread shows the message; it ends the program once the user has seen it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void noticeToUser(const QString& message)
{
    std::fprintf(stderr, "velk: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::lock_guard lock(presentation().mutex);
    if (presentation().presenter)
        presentNoticeOnMainQueue(message);
    else
        presentation().pendingNotices.append(message);
}

void setMessagePresenter(MessagePresenter presenter)
{
    std::lock_guard lock(presentation().mutex);
    presentation().presenter = std::move(presenter);
    if (!presentation().presenter)
        return;
    for (const QString& message : std::exchange(presentation().pendingNotices, {}))
        presentNoticeOnMainQueue(message);
}

void installationError(const QString& message) { fatalError(QStringLiteral("installation error: ") + message); }

bool fatalErrorPending() { return stopping.load(); }

void finishFatalError()
{
    if (!stopping.load() || !onMainThread())
        return;
    {
        // Not before the stop's message is out.
        std::lock_guard lock(reporting());
    }
    presentStopAndEnd();
}
