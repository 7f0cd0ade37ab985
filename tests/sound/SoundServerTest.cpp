#include "PrivateSoundServer.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "platform/Scheduler.h"
#include "sound/SoundGenerator.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Ends the test program when what it guards has not come back after a long time: a call that
// waits for a server that never answers would otherwise hang the test instead of failing it.
class HangGuard final {
public:
    explicit HangGuard(const char* what)
        : thread_([this, what] {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
                std::fprintf(stderr, "FAIL: %s did not come back: it waits for the sound server\n", what);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread thread_;
};

// A socket that takes every connection and never answers, as a sound server whose process was
// stopped does.
class SilentServer final {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(folder_.filePath(QStringLiteral("native")));
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd_, 64) == 0;
        qputenv("PULSE_SERVER", "unix:" + path);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] bool listening() const { return listening_; }

private:
    QTemporaryDir folder_;
    int fd_ = -1;
    bool listening_ = false;
};

}

// The sound of a game against a sound server that hangs or goes away: the game is never held up,
// is told once that there is no sound, and plays again by itself once a server answers. ALSA is
// given no device, so that the server is the only way out.
class SoundServerTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;
    QTemporaryFile noAlsaDevices;
    std::vector<bool> told;

    std::unique_ptr<SoundGenerator> makeGenerator()
    {
        auto generator = std::make_unique<SoundGenerator>(Sound::piano, std::make_shared<RecordingSampler>());
        generator->setSilenceHandler([this](bool silent) { told.push_back(silent); });
        return generator;
    }

    // Plays a question now and then, as a game does, until `done` or a long while has passed.
    template <typename Done> static bool playUntil(SoundGenerator& generator, Done done)
    {
        const QDeadlineTimer patience(std::chrono::seconds(30));
        while (!patience.hasExpired()) {
            generator.stopAll();
            generator.play(Note::c, 4, SoundGenerator::questionDuration);
            if (done())
                return true;
            QTest::qWait(50);
            Scheduler::main().advance(0.05);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(noAlsaDevices.open());
        qputenv("ALSA_CONFIG_PATH", noAlsaDevices.fileName().toLocal8Bit());
    }

    void init()
    {
        settings.reset();
        Scheduler::main().useVirtualClock();
        told.clear();
    }

    void aServerThatNeverAnswersHoldsUpNothing()
    {
        SilentServer silent;
        QVERIFY(silent.listening());
        auto generator = makeGenerator();
        const HangGuard guard("starting and playing against a server that never answers");
        generator->start();
        for (int question = 0; question < 5; ++question) {
            generator->stopAll();
            generator->play(Note::e, 4, SoundGenerator::questionDuration);
        }
        QVERIFY(!generator->engine()->isRunning());
        // Once the server has been waited for long enough, the game hears that there is no sound.
        QVERIFY(playUntil(*generator, [&] { return !told.empty(); }));
        QCOMPARE(told, std::vector<bool> { true });
        QVERIFY(!generator->engine()->isRunning());

        // A server answers again: a later question plays.
        told.clear();
        PrivateSoundServer server(Sampler::sampleRate);
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        QVERIFY(playUntil(*generator, [&] { return generator->engine()->isRunning(); }));
        QCOMPARE(generator->engine()->driverName(), QStringLiteral("pulseaudio"));
        QCOMPARE(told, std::vector<bool> { false });
    }

    void aServerThatEndsMidGameIsFoundAgain()
    {
        PrivateSoundServer server(Sampler::sampleRate);
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        auto generator = makeGenerator();
        generator->start();
        // A server slow to answer the start is taken up at a later note.
        QVERIFY(playUntil(*generator, [&] { return generator->engine()->isRunning(); }));
        told.clear();

        server.kill();
        QVERIFY(playUntil(*generator, [&] { return !told.empty(); }));
        QCOMPARE(told, std::vector<bool> { true });
        QVERIFY(!generator->engine()->isRunning());

        server.start();
        QVERIFY(server.error().isEmpty());
        QVERIFY(playUntil(*generator, [&] { return generator->engine()->isRunning(); }));
        QCOMPARE(told, (std::vector<bool> { true, false }));
        // The output found again plays the game's sampler.
        auto* sampler = static_cast<RecordingSampler*>(generator->sampler());
        const int renders = sampler->renderCalls;
        QTRY_VERIFY(sampler->renderCalls > renders);
    }
};

QTEST_GUILESS_MAIN(SoundServerTest)
#include "SoundServerTest.moc"
