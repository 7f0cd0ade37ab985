#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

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

void fatalError(const QString& message)
{
    {
        // Whoever comes second waits here until the first has said why the program stops.
        std::lock_guard lock(reporting());
        if (!stopping.exchange(true)) {
            std::fprintf(stderr, "velk: %s\n", qPrintable(message));
            std::fflush(stderr);
            if (!onMainThread())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { endProcess(); }, Qt::QueuedConnection);
        }
    }
    if (onMainThread())
        endProcess();
    std::this_thread::sleep_for(mainThreadGrace);
    endProcess();
}

void installationError(const QString& message) { fatalError(QStringLiteral("installation error: ") + message); }

bool fatalErrorPending() { return stopping.load(); }

void finishFatalError()
{
    if (!stopping.load() || !onMainThread())
        return;
    // Not before the stop's message is out.
    std::lock_guard lock(reporting());
    endProcess();
}
