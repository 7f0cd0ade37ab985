#include "platform/SingleInstance.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray activateRequest = "activate\n";
const QByteArray activatedAnswer = "activated\n";
constexpr int answerTimeoutMilliseconds = 2000;
// How often a later start looks again for a process that is starting to listen or ending.
constexpr useconds_t retryMicroseconds = 10'000;
// Longer than either line; a caller that sends more is not a later start.
constexpr qsizetype longestLine = 64;

// The same folder reached by two spellings of its path is one folder.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// Where the socket lives: the session's own runtime folder, which only its user can enter, else the
// temporary folder.
QString socketFolder()
{
    // Made when it is missing rather than passed over, so that a start that finds it and one that
    // came before it was made look for the socket in the same place.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QDir::tempPath();
    if (!QFileInfo(runtime).isDir()
        && !(QDir().mkpath(runtime) && ::chmod(QFile::encodeName(runtime).constData(), 0700) == 0))
        return QDir::tempPath();
    return runtime;
}

std::optional<sockaddr_un> socketAddress(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return address;
}

// Whether the process at the other end of a connected socket runs as this process's user: nobody
// else may bring our window forward, nor answer for it.
bool peerIsThisUser(int socket)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

// A socket descriptor, closed when it goes.
class Socket {
public:
    explicit Socket(int fd)
        : fd_(fd)
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

// One later start talking to the running process: its line is read as it arrives, without holding
// up the event loop, and it is let go once answered, or after a while when it says nothing.
class Caller final : public QObject {
public:
    Caller(int fd, QObject* parent)
        : QObject(parent)
        , socket_(fd)
        , reading_(fd, QSocketNotifier::Read)
    {
    }

    [[nodiscard]] int fd() const { return socket_.fd(); }
    QSocketNotifier& reading() { return reading_; }

    // What has arrived so far; nothing once the caller has closed or said too much.
    std::optional<QByteArray> read()
    {
        char buffer[longestLine];
        ssize_t count;
        do
            count = ::read(socket_.fd(), buffer, sizeof buffer);
        while (count < 0 && errno == EINTR);
        if (count < 0 && errno == EAGAIN)
            return received_;
        if (count <= 0 || received_.size() + count > longestLine)
            return std::nullopt;
        received_.append(buffer, count);
        return received_;
    }

private:
    Socket socket_;
    QSocketNotifier reading_;
    QByteArray received_;
};

}

SingleInstance::SingleInstance(const QString& dataDirectory, QObject* parent, std::chrono::milliseconds endingWait)
    : QObject(parent)
    , dataDirectory_(dataDirectory)
    , endingWait_(endingWait)
{
    if (!QDir().mkpath(dataDirectory_))
        installationError(QStringLiteral("cannot create the data folder %1").arg(dataDirectory_));
    const QString folder = canonicalFolder(dataDirectory_);
    // Named by user and folder, so that one user's folders and other users never meet.
    socketPath_
        = QDir(socketFolder())
              .filePath(
                  QStringLiteral("velk-%1-%2")
                      .arg(getuid())
                      .arg(QString::fromLatin1(
                          QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24))));
    lockPath_ = QFile::encodeName(QDir(folder).filePath(QStringLiteral("velk.lock")));
    if (tryLock())
        listen();
}

bool SingleInstance::tryLock()
{
    const int file = ::open(lockPath_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        installationError(QStringLiteral("cannot create the lock file %1: %2")
                              .arg(QFile::decodeName(lockPath_), QString::fromLocal8Bit(std::strerror(errno))));
    }
    int locked;
    do
        locked = ::flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(file);
        if (error != EWOULDBLOCK) {
            installationError(QStringLiteral("cannot lock %1: %2")
                                  .arg(QFile::decodeName(lockPath_), QString::fromLocal8Bit(std::strerror(error))));
        }
        return false;
    }
    lockFile_ = file;
    return true;
}

SingleInstance::~SingleInstance()
{
    stopAnswering();
    if (lockFile_ >= 0)
        ::close(lockFile_);
}

void SingleInstance::stopAnswering()
{
    if (listener_ < 0)
        return;
    // Callers already connected learn it from the closed connection and wait for the lock.
    accepting_.reset();
    ::close(listener_);
    listener_ = -1;
    // Still holding the lock, so no later process can have bound this name yet.
    ::unlink(QFile::encodeName(socketPath_).constData());
}

void SingleInstance::listen()
{
    const auto address = socketAddress(socketPath_);
    const auto warn = [this](const QString& why) {
        std::fprintf(stderr, "velk: later starts cannot reach this one (%s: %s); they will say so and end\n",
            qPrintable(socketPath_), qPrintable(why));
    };
    if (!address) {
        warn(QStringLiteral("the path is too long for a socket"));
        return;
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        warn(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Holding the lock, a socket left under this name is that of a process that has ended.
    const QByteArray path = QFile::encodeName(socketPath_);
    struct stat existing { };
    if (::lstat(path.constData(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.constData());
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::listen(listener, SOMAXCONN) != 0) {
        warn(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(listener);
        return;
    }
    ::chmod(path.constData(), S_IRUSR | S_IWUSR);
    listener_ = listener;
    accepting_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    connect(accepting_.get(), &QSocketNotifier::activated, this, &SingleInstance::answer);
    // Once the event loop has ended nothing here would answer, while the process may take a while
    // yet to end (closing its sound, finishing a write): later starts must see it as ending.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopAnswering);
}

void SingleInstance::answer()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto* caller = new Caller(fd, this);
        connect(&caller->reading(), &QSocketNotifier::activated, caller, [this, caller] {
            const std::optional<QByteArray> received = caller->read();
            if (received && !received->contains('\n'))
                return;
            if (received == activateRequest) {
                emit activationRequested();
                ::send(caller->fd(), activatedAnswer.constData(), std::size_t(activatedAnswer.size()), MSG_NOSIGNAL);
            }
            caller->reading().setEnabled(false);
            caller->deleteLater();
        });
        delay(answerTimeoutMilliseconds / 1000.0, caller, [caller] { caller->deleteLater(); });
    }
}

SingleInstance::Answer SingleInstance::ask(std::chrono::steady_clock::time_point deadline) const
{
    const auto address = socketAddress(socketPath_);
    if (!address)
        return Answer::unreachable;
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return Answer::unreachable;
    if (!peerIsThisUser(socket.fd()))
        return Answer::unreachable;
    if (::send(socket.fd(), activateRequest.constData(), std::size_t(activateRequest.size()), MSG_NOSIGNAL)
        != ssize_t(activateRequest.size()))
        return Answer::unreachable;
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() <= longestLine) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready { socket.fd(), POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) == 0)
            return Answer::silent;
        char buffer[longestLine];
        const ssize_t count = ::read(socket.fd(), buffer, sizeof buffer);
        // Closed without an answer: the process stopped listening, it is ending.
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN))
            return Answer::unreachable;
        if (count > 0)
            answer.append(buffer, count);
    }
    return answer == activatedAnswer ? Answer::activated : Answer::silent;
}

std::optional<int> SingleInstance::handOverToRunningInstance()
{
    using Clock = std::chrono::steady_clock;
    const QString folder = QDir::toNativeSeparators(dataDirectory_);
    const auto giveUp = Clock::now() + endingWait_;
    for (;;) {
        const auto answerBy = std::min(Clock::now() + std::chrono::milliseconds(answerTimeoutMilliseconds), giveUp);
        if (ask(answerBy) == Answer::activated) {
            std::fprintf(stderr,
                "velk is already running with the data folder %s; its window was brought to the front.\n",
                qPrintable(folder));
            return 0;
        }
        // Nothing answers: the process holding the folder is ending (or starting); it lets go soon.
        if (tryLock()) {
            listen();
            return std::nullopt;
        }
        if (Clock::now() >= giveUp)
            break;
        ::usleep(retryMicroseconds);
    }
    fatalError(QStringLiteral("the data folder %1 is held by another velk that does not answer; only one velk may use "
                              "a data folder at a time.")
                   .arg(folder));
}
