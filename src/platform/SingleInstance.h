#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// One velk per data folder. The first process started on a folder holds a lock on a file in it for
// as long as it runs (the system lets go of it however the process ends, kill -9 included) and
// listens for later starts on a local socket; a later start finds the lock taken, asks the running
// process to bring its window forward, and ends without touching the stored data. Each side answers
// only a process of the same user. Plain sockets of the system: the network library and the dozen
// libraries it brings are not worth loading at every start for one line of text.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // Takes the lock of the folder when it is free. A folder that cannot hold the lock file is an
    // installation error.
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this process holds the folder and may run.
    [[nodiscard]] bool isPrimary() const { return lockFile_ >= 0; }

    // A later start: asks the running process to bring its window forward; true when it answered.
    bool activateRunningInstance();

    // A later start: activates the running process, says so on stderr and returns the exit code
    // with which this start ends (0 when the running window came forward).
    [[nodiscard]] int handOverToRunningInstance();

    [[nodiscard]] const QString& dataDirectory() const { return dataDirectory_; }

signals:
    // The running process: a later start on the same folder asked for the window.
    void activationRequested();

private:
    void listen();
    void answer();

    QString dataDirectory_;
    QString socketPath_;
    int lockFile_ = -1;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
};
