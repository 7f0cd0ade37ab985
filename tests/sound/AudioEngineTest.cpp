#include "sound/AudioEngine.h"
#include "RecordingSampler.h"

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
        QVERIFY(alsaConfiguration.open());
        alsaConfiguration.write("pcm.!default { type null }\n");
        alsaConfiguration.flush();
        qputenv("PULSE_SERVER", "unix:/nonexistent/velk-test");
        qputenv("ALSA_CONFIG_PATH", alsaConfiguration.fileName().toLocal8Bit());
    }

    void withoutOutputItDoesNotStart()
    {
        AudioEngine engine;
        QVERIFY(!engine.start());
        QVERIFY(!engine.isRunning());
    }

    void fallsBackToAlsaAndPullsTheSamplerInSmallPeriods()
    {
        auto sampler = std::make_shared<RecordingSampler>();
        AudioEngine engine;
        engine.setOutput(sampler);
        QVERIFY(engine.start());
        QCOMPARE(engine.driverName(), QStringLiteral("alsa"));
        QTRY_VERIFY(sampler->renderCalls > 0);
        QCOMPARE(sampler->lastRenderFrames.load(), AudioEngine::periodSize);

        engine.stop();
        QVERIFY(!engine.isRunning());
        const int calls = sampler->renderCalls;
        QTest::qWait(20);
        QCOMPARE(sampler->renderCalls.load(), calls);
    }

    void keepsTheSamplerAliveWhileItRuns()
    {
        auto sampler = std::make_shared<RecordingSampler>();
        const std::weak_ptr<RecordingSampler> watched = sampler;
        AudioEngine engine;
        engine.setOutput(sampler);
        QVERIFY(engine.start());
        sampler.reset();
        engine.setOutput(nullptr);
        if (auto stillThere = watched.lock())
            QTRY_VERIFY(stillThere->renderCalls > 0);
        else
            QFAIL("the running engine let its sampler go");
        engine.stop();
        QVERIFY(watched.expired());
    }

    void bufferStaysUnderSixMilliseconds() { QVERIFY(AudioEngine::bufferMilliseconds < 6.0); }
};

QTEST_GUILESS_MAIN(AudioEngineTest)
#include "AudioEngineTest.moc"
