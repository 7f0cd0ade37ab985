/*
 * Tests the shared pool of samplers that SoundGenerator draws from: destroying a generator hands
 * its sampler back as idle, and a later generator takes an idle one instead of building its own,
 * with its note silenced and its loaded fonts kept. init resets settings, switches the main
 * scheduler to the virtual clock and clears the pool, so each case starts with no idle samplers.
 * Sound output is aimed at a PulseAudio socket and an ALSA configuration that lead nowhere, and
 * the cases pull audio out of a sampler themselves through peakOfNextTenth.
 */
#include "sound/SamplerPool.h"
#include "TemporarySettings.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"

#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Renders Sampler::sampleRate / 10 frames, a tenth of a second, and returns the largest absolute
// sample of either channel; each call advances the sampler, so two calls measure two consecutive
// stretches.
float peakOfNextTenth(Sampler& sampler)
{
    std::vector<float> left(Sampler::sampleRate / 10), right(left.size());
    sampler.render(left.data(), right.data(), int(left.size()));
    float peak = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        peak = std::max({ peak, std::fabs(left[i]), std::fabs(right[i]) });
    return peak;
}

}

// Game screens one after another: the second one finds its synthesizer made and its font loaded.
class SamplerPoolTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;
    // Opened in initTestCase so that an empty file exists; its name becomes ALSA_CONFIG_PATH.
    QTemporaryFile emptyAlsaConfiguration;

    // The cases expect a SoundFontSampler here; for any other Sampler the cast yields null.
    static SoundFontSampler* fontSampler(const SoundGenerator& generator)
    {
        return dynamic_cast<SoundFontSampler*>(generator.sampler());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(emptyAlsaConfiguration.open());
        // The PulseAudio socket path does not exist and the ALSA configuration is empty, so the
        // process has no sound server or ALSA device to reach.
        qputenv("PULSE_SERVER", "unix:/nonexistent/velk-test");
        qputenv("ALSA_CONFIG_PATH", emptyAlsaConfiguration.fileName().toLocal8Bit());
        // Both fonts the cases play must be built into the bundle, or the whole test is skipped
        // with the bundle path named.
        for (const char* name : { "piano", "sine" }) {
            if (!Bundle::main().path(QLatin1String(name), QStringLiteral("sf2")))
                QSKIP(qPrintable(QStringLiteral("%1.sf2 is not in the bundle %2 yet: build the velk_sound_fonts target")
                                     .arg(QLatin1String(name), Bundle::main().resourcePath())));
        }
    }

    void init()
    {
        settings.reset();
        // The virtual clock and the cleared pool keep one case's timers and idle samplers from
        // reaching the next.
        Scheduler::main().useVirtualClock();
        SamplerPool::shared().clear();
    }

    void secondGameGetsTheFirstGamesSamplerSilenced()
    {
        // Held in an optional so that reset() can destroy the first generator mid-case, returning
        // its sampler to the pool.
        std::optional<SoundGenerator> first(std::in_place, Sound::piano);
        const Sampler* used = first->sampler();
        first->play(Note::a, 4, 3.0);
        QVERIFY(peakOfNextTenth(*first->sampler()) > 0.01f);
        first.reset();
        QCOMPARE(SamplerPool::shared().idleCount(), size_t(1));

        SoundGenerator second(Sound::piano);
        QCOMPARE(second.sampler(), used);
        QCOMPARE(fontSampler(second)->soundFontCount(), 1);
        // Same sampler object with its font loaded once, but the 3-second note still playing at
        // handover was silenced, so the peak is exactly 0.
        QCOMPARE(peakOfNextTenth(*second.sampler()), 0.0f);
        QCOMPARE(SamplerPool::shared().idleCount(), size_t(0));
    }

    void anotherSoundKeepsTheFontsLoadedBefore()
    {
        std::optional<SoundGenerator> generator(std::in_place, Sound::piano);
        // emplace destroys the piano generator before building the sine one, which reuses its
        // sampler and loads a second font; going back to piano loads nothing new, so the count
        // stays 2.
        generator.emplace(Sound::sine);
        QCOMPARE(fontSampler(*generator)->soundFontCount(), 2);
        generator.emplace(Sound::piano);
        QCOMPARE(fontSampler(*generator)->soundFontCount(), 2);
        QCOMPARE(generator->sound(), Sound::piano);
        generator->play(Note::a, 4, 3.0);
        QVERIFY(peakOfNextTenth(*generator->sampler()) > 0.01f);
    }

    void idleSamplerHoldingTheFontIsPreferred()
    {
        std::optional<SoundGenerator> piano(std::in_place, Sound::piano);
        std::optional<SoundGenerator> sine(std::in_place, Sound::sine);
        const Sampler* sineSampler = sine->sampler();
        QVERIFY(piano->sampler() != sineSampler);
        // Both samplers go idle, one holding only the sine font and the other only the piano font.
        sine.reset();
        piano.reset();
        QCOMPARE(SamplerPool::shared().idleCount(), size_t(2));

        SoundGenerator again(Sound::sine);
        // Of the two idle samplers, the one already holding sine is taken, so no second font is
        // loaded.
        QCOMPARE(again.sampler(), sineSampler);
        QCOMPARE(fontSampler(again)->soundFontCount(), 1);
    }

    void firstGameFindsThePreparedSampler()
    {
        // A second prepare for the same sound adds no sampler, as the idle count of 1 shows.
        SamplerPool::shared().prepare(Sound::sine);
        SamplerPool::shared().prepare(Sound::sine);
        QCOMPARE(SamplerPool::shared().idleCount(), size_t(1));

        SoundGenerator generator(Sound::sine);
        QCOMPARE(SamplerPool::shared().idleCount(), size_t(0));
        QCOMPARE(fontSampler(generator)->soundFontCount(), 1);
        generator.play(Note::a, 4, 3.0);
        QVERIFY(peakOfNextTenth(*generator.sampler()) > 0.01f);
    }

    void poolKeepsAFewIdle()
    {
        std::vector<std::shared_ptr<Sampler>> held;
        // All mostIdle + 2 samplers are in use at once; releasing them together offers the pool
        // two more than it keeps, and only mostIdle remain idle.
        for (size_t i = 0; i < SamplerPool::mostIdle + 2; ++i)
            held.push_back(SamplerPool::shared().acquire(Sound::sine));
        held.clear();
        QCOMPARE(SamplerPool::shared().idleCount(), SamplerPool::mostIdle);
    }
};

QTEST_GUILESS_MAIN(SamplerPoolTest)
#include "SamplerPoolTest.moc"
