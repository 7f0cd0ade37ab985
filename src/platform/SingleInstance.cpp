#include "platform/SingleInstance.h"

#include "platform/Bundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray activateRequest = "activate\n";
const QByteArray activatedAnswer = "activated\n";
constexpr int answerTimeoutMilliseconds = 2000;

// The same folder reached by two spellings of its path is one folder.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

}

SingleInstance::SingleInstance(const QString& dataDirectory, QObject* parent)
    : QObject(parent)
    , dataDirectory_(dataDirectory)
{
    if (!QDir().mkpath(dataDirectory_))
        installationError(QStringLiteral("cannot create the data folder %1").arg(dataDirectory_));
    const QString folder = canonicalFolder(dataDirectory_);
    // Named by user and folder, so that one user's folders and other users never meet.
    serverName_ = QStringLiteral("velk-%1-%2")
                      .arg(getuid())
                      .arg(QString::fromLatin1(
                          QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24)));

    const QByteArray lockPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("velk.lock")));
    const int file = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        installationError(QStringLiteral("cannot create the lock file %1: %2")
                              .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno))));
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
                                  .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(error))));
        }
        return;
    }
    lockFile_ = file;
    listen();
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lockFile_ >= 0)
        ::close(lockFile_);
}

void SingleInstance::listen()
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    if (server_.listen(serverName_))
        return;
    // Holding the lock, any socket left under this name is that of a process that has ended.
    QLocalServer::removeServer(serverName_);
    if (!server_.listen(serverName_)) {
        std::fprintf(stderr, "velk: later starts cannot reach this one (%s); they will say so and end\n",
            qPrintable(server_.errorString()));
    }
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == activateRequest) {
                emit activationRequested();
                socket->write(activatedAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::activateRunningInstance()
{
    // The running process may be between taking the lock and listening: a few tries.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (!socket.waitForConnected(answerTimeoutMilliseconds)) {
            ::usleep(100'000);
            continue;
        }
        socket.write(activateRequest);
        if (!socket.waitForBytesWritten(answerTimeoutMilliseconds))
            return false;
        QByteArray answer;
        while (!answer.endsWith('\n') && socket.waitForReadyRead(answerTimeoutMilliseconds))
            answer += socket.readAll();
        return answer == activatedAnswer;
    }
    return false;
}

int SingleInstance::handOverToRunningInstance()
{
    const QString folder = QDir::toNativeSeparators(dataDirectory_);
    if (activateRunningInstance()) {
        std::fprintf(stderr, "velk is already running with the data folder %s; its window was brought to the front.\n",
            qPrintable(folder));
        return 0;
    }
    std::fprintf(stderr,
        "velk is already running with the data folder %s but does not answer; only one velk may use a data folder "
        "at a time.\n",
        qPrintable(folder));
    return 1;
}
