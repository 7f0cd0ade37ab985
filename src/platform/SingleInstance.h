#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// One velk per data folder. The first process started on a folder holds a lock on a file in it for
// as long as it runs (the system lets go of it however the process ends, kill -9 included) and
// listens for later starts on a local socket until its event loop ends; a later start finds the lock
// taken, asks the running process to bring its window forward, and ends without touching the stored
// data. A process that is ending answers no more but may hold the lock for a moment yet: a start
// made then waits for the lock and runs. Each side answers only a process of the same user. Plain
// sockets of the system: the network library and the dozen libraries it brings are not worth loading
// at every start for one line of text.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How long a later start waits for a process that holds the folder but does not answer: one
    // that is ending lets go of it well within this.
    static constexpr std::chrono::milliseconds defaultEndingWait { 5'000 };

    // Takes the lock of the folder when it is free. A folder that cannot hold the lock file is an
    // installation error.
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr,
        std::chrono::milliseconds endingWait = defaultEndingWait);
    ~SingleInstance() override;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this process holds the folder and may run.
    [[nodiscard]] bool isPrimary() const { return lockFile_ >= 0; }

    // A later start: brings the running window forward and says so on stderr, returning 0, the
    // exit code with which this start ends. When nothing answers (the process holding the folder is
    // ending, or still starting), it waits for the folder and returns nothing once this process
    // holds it and may run. A folder still held without an answer after the wait stops the program
    // with a message.
    [[nodiscard]] std::optional<int> handOverToRunningInstance();

    // The running process, once its event loop has ended: later starts no longer ask it for its
    // window but wait for it to end. Done on its own when the application quits.
    void stopAnswering();

    [[nodiscard]] const QString& dataDirectory() const { return dataDirectory_; }

signals:
    // The running process: a later start on the same folder asked for the window.
    void activationRequested();

private:
    enum class Answer { activated, unreachable, silent };

    // Takes the folder's lock if it is free; returns whether this process holds it.
    bool tryLock();
    void listen();
    void answer();
    // One request to the running process to bring its window forward, waiting for its answer until
    // the deadline.
    [[nodiscard]] Answer ask(std::chrono::steady_clock::time_point deadline) const;

    QString dataDirectory_;
    QString socketPath_;
    QByteArray lockPath_;
    std::chrono::milliseconds endingWait_;
    int lockFile_ = -1;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
};
