/*
 * Runs the audio engine on a real FluidSynth driver and checks when the audio libraries get
 * loaded, which driver is chosen, in what period size the sampler is pulled, how long the engine
 * keeps its sampler, and how output latency is measured and reported. The driver tests share the
 * environment set up in initTestCase. The last two tests call the free functions
 * alsaGrantedPeriods and OutputLatency::warning directly, without opening a driver.
 */
#include "sound/AudioEngine.h"
#include "HangGuard.h"
#include "RecordingSampler.h"
#include "WaitForOutput.h"
#include "sound/SoundFontSampler.h"

#include <QFile>

#include <QTemporaryFile>
#include <QTest>

// The engine on a real FluidSynth driver. PulseAudio is pointed at no server and ALSA's default
// device at its null plugin, so the tests run the same with or without a sound card.
class AudioEngineTest final : public QObject {
    Q_OBJECT

    QTemporaryFile alsaConfiguration;

private slots:
    void initTestCase()
    {
        // The file is a member, so it exists for the whole run.
        QVERIFY(alsaConfiguration.open());
        alsaConfiguration.write("pcm.!default { type null }\n");
        // Flushed so the configuration is on disk whenever ALSA reads it by name.
        alsaConfiguration.flush();
        qputenv("PULSE_SERVER", "unix:/nonexistent/velk-test");
        // Set here, before any test opens a driver.
        qputenv("ALSA_CONFIG_PATH", alsaConfiguration.fileName().toLocal8Bit());
    }

    void audioLibrariesAreOpenedAtFirstUse()
    {
        // Runs first: nothing in this process has made a sound yet, as at the program's start.
        const auto loaded = [](const char* library) {
            // /proc/self/maps lists every file mapped into the process, so a library's name shows
            // up there once it is loaded.
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
        };
        QVERIFY(!loaded("libfluidsynth"));
        QVERIFY(!loaded("libasound"));
        const SoundFontSampler sampler;
        QVERIFY(loaded("libfluidsynth"));
    }

    void withoutOutputItDoesNotStart()
    {
        AudioEngine engine;
        // An engine with no sampler set refuses to start.
        QVERIFY(!engine.start());
        QVERIFY(!engine.isRunning());
    }

    void fallsBackToAlsaAndPullsTheSamplerInSmallPeriods()
    {
        auto sampler = std::make_shared<RecordingSampler>();
        AudioEngine engine;
        engine.setOutput(sampler);
        engine.start();
        QVERIFY(waitForOutput(engine));
        // With no driver named, the engine ends on ALSA, because the PulseAudio server cannot be
        // reached.
        QCOMPARE(engine.driverName(), QStringLiteral("alsa"));
        QTRY_VERIFY_WITH_TIMEOUT(sampler->renderCalls > 0, hangGuardMilliseconds);
        QCOMPARE(sampler->lastRenderFrames.load(), AudioEngine::alsaPeriodSize);

        // Stopped, it renders the fade-out of what may still sound, and then nothing. Counted from
        // the moment stop() returns: the output's thread renders on meanwhile, as often as a busy
        // machine lets it.
        engine.stop();
        const int callsAtStop = sampler->renderCalls;
        QVERIFY(!engine.isRunning());
        // Settled means no render happened during a 20 ms wait.
        const auto settled = [&] {
            const int calls = sampler->renderCalls;
            QTest::qWait(20);
            return sampler->renderCalls == calls;
        };
        QTRY_VERIFY(settled());
        // The render that may have been under way when stop() returned is not counted. The
        // remaining calls, times the period size, must fit within the fade plus one period.
        QVERIFY((sampler->renderCalls - callsAtStop - 1) * AudioEngine::alsaPeriodSize
            <= AudioFeed::fadeFrames + AudioEngine::alsaPeriodSize);
    }

    void keepsTheSamplerAliveWhileItRuns()
    {
        auto sampler = std::make_shared<RecordingSampler>();
        const std::weak_ptr<RecordingSampler> watched = sampler;
        AudioEngine engine;
        engine.setOutput(sampler);
        engine.start();
        QVERIFY(waitForOutput(engine));
        // Once both the test and the engine's setting have dropped it, only the running output can
        // still hold the sampler.
        sampler.reset();
        engine.setOutput(nullptr);
        if (auto stillThere = watched.lock())
            QTRY_VERIFY_WITH_TIMEOUT(stillThere->renderCalls > 0, hangGuardMilliseconds);
        else
            QFAIL("the running engine let its sampler go");
        engine.stop();
        // Let go once the render in progress, if any, is done.
        QTRY_VERIFY_WITH_TIMEOUT(watched.expired(), hangGuardMilliseconds);
    }

    void alsaLatencyIsKnownOnceStarted()
    {
        AudioEngine engine;
        engine.setOutput(std::make_shared<RecordingSampler>());
        QVERIFY(!engine.latency());
        engine.start({ QStringLiteral("alsa") });
        QVERIFY(waitForOutput(engine));
        const std::optional<OutputLatency> latency = engine.latency();
        QVERIFY(latency);
        QCOMPARE(latency->driver, QStringLiteral("alsa"));
        QCOMPARE(latency->device, QStringLiteral("default"));
        // 3 periods of 128 frames at 48000 Hz make 384 frames, which is 8 ms.
        QCOMPARE(latency->milliseconds, 8.0);
        QCOMPARE(latency->detail, QStringLiteral("3 periods of 128 frames"));
        QVERIFY(latency->milliseconds <= AudioEngine::targetMilliseconds);

        engine.stop();
        QVERIFY(!engine.latency());
    }

    void unreachableServerStartsNothing()
    {
        AudioEngine engine;
        engine.setOutput(std::make_shared<RecordingSampler>());
        QVERIFY(!engine.start({ QStringLiteral("pulseaudio") }));
        QVERIFY(!engine.isRunning());
        // With no output, even a wait of zero gives no latency.
        QVERIFY(!engine.waitForLatency(0));
    }

    void grantedPeriodsAreReadFromTheDriver_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("milliseconds");
        QTest::newRow("granted as asked: the driver says nothing")
            << QStringList { QStringLiteral("fluidsynth info: Using 'alsa' audio driver") } << 128 << 3 << 8.0;
        QTest::newRow("dmix: its own periods")
            << QStringList { QStringLiteral("fluidsynth warning: Requested a period size of 128, got 1024 instead"),
                   QStringLiteral("fluidsynth warning: Requested 3 periods, got 16 instead") }
            << 1024 << 16 << 1000.0 * 1024 * 16 / 48000;
        QTest::newRow("only the period size differs")
            << QStringList { QStringLiteral("fluidsynth warning: Requested a period size of 128, got 256 instead") }
            << 256 << 3 << 16.0;
        QTest::newRow("only the count differs")
            << QStringList { QStringLiteral("fluidsynth warning: Requested 3 periods, got 2 instead") } << 128 << 2
            << 1000.0 * 256 / 48000;
    }

    void grantedPeriodsAreReadFromTheDriver()
    {
        QFETCH(QStringList, messages);
        QFETCH(int, frames);
        QFETCH(int, count);
        QFETCH(double, milliseconds);
        // Starts from the requested 128 frames and 3 periods. Each "got N instead" warning
        // replaces only the value it names.
        const AlsaPeriods granted = alsaGrantedPeriods(messages, { 128, 3 });
        QCOMPARE(granted.frames, frames);
        QCOMPARE(granted.count, count);
        QCOMPARE(granted.milliseconds(Sampler::sampleRate), milliseconds);
    }

    void noticeableLatencyGetsOneLine_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("8 ms: quiet") << 8.0 << QString();
        // The limit is inclusive: 20 ms is still quiet.
        QTest::newRow("exactly 20 ms: quiet") << 20.0 << QString();
        QTest::newRow("341 ms: said")
            << 341.3
            << QStringLiteral("velk: the sound output is 341 ms late (alsa device default, 16 periods of 1024 frames); "
                              "keys will sound noticeably after they are struck");
    }

    void noticeableLatencyGetsOneLine()
    {
        QFETCH(double, milliseconds);
        QFETCH(QString, line);
        const OutputLatency latency { QStringLiteral("alsa"), QStringLiteral("default"), milliseconds,
            QStringLiteral("16 periods of 1024 frames") };
        // value_or maps "no warning" to an empty string, so the quiet rows compare against
        // QString().
        QCOMPARE(latency.warning().value_or(QString()), line);
        QVERIFY(!latency.warning().value_or(QString()).contains(QLatin1Char('\n')));
    }
};

QTEST_GUILESS_MAIN(AudioEngineTest)
#include "AudioEngineTest.moc"
