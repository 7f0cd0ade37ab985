#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A PulseAudio server of the caller's own, with one null sink and nothing else, reached through a
// socket in a scratch folder, which every stream of the process opened afterwards goes to. It can
// be killed and started again on the same socket, as a sound server that goes away and comes
// back. The sink does not rewind: a rewound sink plays late signal in time, but its monitor has
// already passed on what it replaced and leaves the replacement out, so a recording of the
// monitor would not be what was played.
class PrivateSoundServer final {
public:
    static constexpr const char* sinkName = "velk_test_sink";

    explicit PrivateSoundServer(int sampleRate)
        : sampleRate_(sampleRate)
    {
        qputenv("PULSE_SERVER", ("unix:" + socket()).toUtf8());
        start();
    }
    ~PrivateSoundServer() { stop(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    [[nodiscard]] QString socket() const { return folder_.filePath(QStringLiteral("native")); }

    // Starts the server; error() says why it did not.
    void start()
    {
        error_.clear();
        QFile::remove(socket());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_.filePath(QStringLiteral("run")));
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        server_.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket()),
                QStringLiteral("-L"),
                QStringLiteral("module-null-sink sink_name=%1 format=float32le rate=%2 channels=2 norewinds=1")
                    .arg(QLatin1String(sinkName))
                    .arg(sampleRate_) });
        if (!server_.waitForStarted(5000)) {
            error_ = QStringLiteral("pulseaudio cannot be started (%1)").arg(server_.errorString());
            return;
        }
        for (int look = 0; look < 100 && !QFile::exists(socket()); ++look) {
            if (server_.waitForFinished(50))
                break;
        }
        if (server_.state() != QProcess::Running || !QFile::exists(socket()))
            error_ = QStringLiteral("pulseaudio started but opened no socket");
    }

    // Ends the server at once, as a crash would.
    void kill()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }

    void stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(3000))
            kill();
    }

    // Why there is no server, or nothing.
    [[nodiscard]] const QString& error() const { return error_; }

private:
    int sampleRate_;
    QTemporaryDir folder_;
    QProcess server_;
    QString error_;
};
