#include "HangGuard.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "WaitForOutput.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "sound/AudioEngine.h"
#include "sound/PulseAudioOutput.h"
#include "sound/SoundFontSampler.h"
#include "sound/SoundGenerator.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <semaphore>

namespace {

// An output as a driver runs one: it pulls blocks while it plays, stops pulling while its feed
// lets it rest and plays again when resumed. Its closing can be held up, as a sound server's
// can, until the test lets it go.
struct FakeDevice {
    std::shared_ptr<AudioFeed> feed;
    std::atomic<bool> resting = false;
    std::atomic<int> resumes = 0;
    std::atomic<bool> closing = false;
    std::atomic<bool> closed = false;
    bool holdClosing = false;
    std::chrono::seconds mostHeld { 5 };
    std::binary_semaphore letClose { 0 };

    // One block as the driver asks for it; false when the output rests and asks for nothing.
    bool pull(float* left, float* right, int frames)
    {
        if (resting)
            return false;
        feed->render(left, right, frames);
        if (feed->mayRest())
            resting = true;
        return true;
    }
};

class FakeOutput final : public AudioOutput {
public:
    explicit FakeOutput(std::shared_ptr<FakeDevice> device)
        : device_(std::move(device))
    {
    }
    ~FakeOutput() override
    {
        device_->closing = true;
        // Bounded, so that a caller that waits for the close fails the test instead of hanging it.
        if (device_->holdClosing)
            static_cast<void>(device_->letClose.try_acquire_for(device_->mostHeld));
        device_->closed = true;
    }
    void resume() override
    {
        if (device_->resting.exchange(false))
            ++device_->resumes;
    }

private:
    std::shared_ptr<FakeDevice> device_;
};

constexpr int block = 480;

bool audible(const std::array<float, block>& samples)
{
    return std::any_of(samples.begin(), samples.end(), [](float sample) { return std::fabs(sample) > 1e-4f; });
}

bool silent(const std::array<float, block>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; });
}

// The left channel of the first block a fresh piano renders of that key; nothing when the piano
// cannot be loaded.
std::optional<std::array<float, block>> freshAttack(std::uint8_t key)
{
    SoundFontSampler fresh;
    if (fresh.loadSoundBankInstrument(QStringLiteral("piano"), 0, Bundle::main()))
        return std::nullopt;
    fresh.startNote(key, SoundGenerator::velocity, SoundGenerator::channel);
    std::array<float, block> left {}, right {};
    fresh.render(left.data(), right.data(), block);
    return left;
}

// What stderr receives while the object lives.
class CapturedStderr final {
public:
    CapturedStderr()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { release(); }
    QString text()
    {
        release();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    void release()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

const char* const exitChild = "VELK_TEST_EXIT_CHILD";

}

// The rules of the sound output, through the real engine and generator on an output of the
// test's own: it rests while nothing sounds, plays a struck note from its first sample, grows its
// buffer when the server runs short, and closes without holding up whoever stops it.
class AudioOutputTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;
    std::vector<std::shared_ptr<FakeDevice>> devices;

    // Every output opened from now on plays on a new fake device, while the "server" answers.
    std::atomic<bool> serverAnswers = true;
    std::atomic<int> openings = 0;
    void useFakeDevices(bool holdClosing = false)
    {
        AudioEngine::setOutputFactoryForTesting(
            [this, holdClosing](const QString&, std::shared_ptr<AudioFeed> feed) -> std::unique_ptr<AudioOutput> {
                ++openings;
                if (!serverAnswers)
                    return nullptr;
                auto device = std::make_shared<FakeDevice>();
                device->feed = std::move(feed);
                device->holdClosing = holdClosing;
                devices.push_back(device);
                return std::make_unique<FakeOutput>(device);
            });
    }

private slots:
    void init()
    {
        settings.reset();
        Scheduler::main().useVirtualClock();
        AudioFeed::resetProcessBufferForTesting();
        devices.clear();
        serverAnswers = true;
        openings = 0;
        useFakeDevices();
    }

    void cleanup()
    {
        // The child that ends the program leaves its output closing.
        for (const auto& device : devices) {
            if (!qEnvironmentVariableIsSet(exitChild))
                device->letClose.release();
        }
        AudioEngine::setOutputFactoryForTesting({});
    }

    void restsOnlyOnceNothingHasSoundedForAWhile()
    {
        SoundGenerator generator(Sound::piano, std::make_shared<SoundFontSampler>());
        generator.start();
        QVERIFY(waitForOutput(*generator.engine()));
        QCOMPARE(devices.size(), std::size_t(1));
        FakeDevice& device = *devices.front();
        std::array<float, block> left {}, right {};

        // A held key: two seconds of pulls, and the output never rests.
        generator.play(Note::c, 4, 10.0);
        for (int pulled = 0; pulled < 2 * Sampler::sampleRate; pulled += block)
            QVERIFY(device.pull(left.data(), right.data(), block));

        // Released: it rings out, then the output rests after the set time of silence, not before.
        Scheduler::main().advance(10.0);
        int silentFrames = 0;
        for (int pulled = 0; device.pull(left.data(), right.data(), block); pulled += block) {
            QVERIFY(pulled < 20 * Sampler::sampleRate);
            silentFrames = silent(left) && silent(right) ? silentFrames + block : 0;
            QVERIFY(silentFrames <= AudioFeed::restAfterSeconds * Sampler::sampleRate + block);
        }
        QVERIFY(silentFrames >= AudioFeed::restAfterSeconds * Sampler::sampleRate - block);
        QVERIFY(!device.pull(left.data(), right.data(), block));
        QCOMPARE(device.resumes.load(), 0);

        // The next key plays again at once, its attack from the first block on, as a fresh
        // synthesizer renders it.
        generator.play(Note::e, 4, 1.0);
        QCOMPARE(device.resumes.load(), 1);
        QVERIFY(device.pull(left.data(), right.data(), block));
        const auto expected = freshAttack(64);
        QVERIFY(expected);
        const std::array<float, block>& expectedLeft = *expected;
        QVERIFY(audible(expectedLeft));
        // The synthesizer takes a note on at the start of its next 64-frame step, so the attack
        // may begin a few frames into the block, and then runs in step with a fresh one: nothing
        // of it cut. (Its very first samples come out a little differently in a synthesizer that
        // has played before.)
        const auto inStep = [&](int offset) {
            return std::all_of(left.begin(), left.begin() + offset, [](float sample) { return sample == 0.0f; })
                && std::equal(left.begin() + 128 + offset, left.end(), expectedLeft.begin() + 128,
                    [](float heard, float expected) { return std::fabs(heard - expected) < 1e-5f; });
        };
        int offset = 0;
        while (offset < 64 && !inStep(offset))
            ++offset;
        QVERIFY(offset < 64);
    }

    void aNoteStruckJustBeforeTheOutputRestsIsPlayed()
    {
        auto sampler = std::make_shared<SoundFontSampler>();
        SoundGenerator generator(Sound::piano, sampler);
        generator.start();
        QVERIFY(waitForOutput(*generator.engine()));
        FakeDevice& device = *devices.front();
        std::array<float, block> left {}, right {};
        for (int rendered = 0; rendered < Sampler::sampleRate; rendered += block)
            device.feed->render(left.data(), right.data(), block);
        // The output has rendered enough silence to rest but has not decided yet; a key goes down.
        generator.play(Note::g, 4, 1.0);
        QVERIFY(!device.feed->mayRest());
        QVERIFY(device.pull(left.data(), right.data(), block));
        QVERIFY(audible(left));
    }

    void whatSoundsFadesOutWhenItIsCut_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<bool>("leave");
        QTest::newRow("piano, game left mid-note") << int(Sound::piano) << true;
        QTest::newRow("sine wave, game left mid-note") << int(Sound::sine) << true;
        QTest::newRow("flute, game left mid-note") << int(Sound::flute) << true;
        QTest::newRow("piano, every note released") << int(Sound::piano) << false;
        QTest::newRow("sine wave, every note released") << int(Sound::sine) << false;
    }

    void whatSoundsFadesOutWhenItIsCut()
    {
        QFETCH(int, sound);
        QFETCH(bool, leave);
        SoundGenerator generator(Sound::fromRawValue(sound).value(), std::make_shared<SoundFontSampler>());
        generator.start();
        QVERIFY(waitForOutput(*generator.engine()));
        FakeDevice& device = *devices.front();
        std::array<float, block> left {}, right {};
        std::vector<float> heard;
        const auto pullBlocks = [&](int count) {
            for (int pulled = 0; pulled < count && device.pull(left.data(), right.data(), block); ++pulled)
                heard.insert(heard.end(), left.begin(), left.end());
        };
        const auto largestStep = [&](std::size_t from) {
            float largest = 0;
            for (std::size_t sample = std::max<std::size_t>(from, 1); sample < heard.size(); ++sample)
                largest = std::max(largest, std::fabs(heard[sample] - heard[sample - 1]));
            return largest;
        };

        generator.play(Note::a, 4, 10.0);
        pullBlocks(Sampler::sampleRate * 3 / 10 / block);
        const float own = largestStep(0);
        QVERIFY(own > 0);
        const std::size_t cut = heard.size();
        if (leave)
            generator.engine()->stop();
        else
            generator.stopAll();
        pullBlocks(Sampler::sampleRate / block);

        // From the last sample before the cut on, no step is larger than the note's own, and the
        // sound has ended.
        QVERIFY2(largestStep(cut) <= own, qPrintable(QStringLiteral("%1 > %2").arg(largestStep(cut)).arg(own)));
        QVERIFY(std::all_of(heard.end() - block, heard.end(), [](float sample) { return std::fabs(sample) < 1e-4f; }));
        if (leave)
            QCOMPARE(heard.back(), 0.0f);
    }

    void soundComesBackWithTheNextNoteAndOnlyThatNoteSounds()
    {
        serverAnswers = false;
        SoundGenerator generator(Sound::piano, std::make_shared<SoundFontSampler>());
        std::vector<bool> told;
        generator.setSilenceHandler([&](bool silent) { told.push_back(silent); });
        generator.start();
        QVERIFY(!generator.engine()->isRunning());
        QCOMPARE(told, std::vector<bool> { true });

        // Questions while nothing answers: each tries again, and nothing more is said.
        for (const Note note : { Note::c, Note::e, Note::g }) {
            QTRY_VERIFY(!generator.engine()->isOpening());
            const int before = openings;
            generator.stopAll();
            generator.play(note, 4, SoundGenerator::questionDuration);
            QTRY_VERIFY(openings > before);
            Scheduler::main().advance(1.0);
        }
        QVERIFY(devices.empty());
        QCOMPARE(told, std::vector<bool> { true });

        // The server answers again: the next question opens an output, plays on it from its first
        // block, and is all that sounds there; the game hears of it at the next note.
        serverAnswers = true;
        QTRY_VERIFY(!generator.engine()->isOpening());
        generator.stopAll();
        generator.play(Note::d, 4, SoundGenerator::questionDuration);
        QTRY_COMPARE(devices.size(), std::size_t(1));
        std::array<float, block> left {}, right {};
        QVERIFY(devices.front()->pull(left.data(), right.data(), block));
        const auto expected = freshAttack(62);
        QVERIFY(expected);
        const std::array<float, block>& expectedLeft = *expected;
        QVERIFY(audible(expectedLeft));
        for (std::size_t sample = 128; sample < block; ++sample)
            QVERIFY2(std::fabs(left[sample] - expectedLeft[sample]) < 1e-5f, qPrintable(QString::number(sample)));
        generator.play(Note::f, 4, SoundGenerator::questionDuration);
        QVERIFY(generator.engine()->isRunning());
        QCOMPARE(told, (std::vector<bool> { true, false }));
    }

    void anOpeningThatHangsIsNoSoundUntilItOpens()
    {
        std::binary_semaphore driverAnswers { 0 };
        AudioEngine::setOutputFactoryForTesting(
            [&](const QString&, std::shared_ptr<AudioFeed> feed) -> std::unique_ptr<AudioOutput> {
                // A driver that puts no bound of its own on a server that does not answer.
                static_cast<void>(driverAnswers.try_acquire_for(std::chrono::seconds(60)));
                auto device = std::make_shared<FakeDevice>();
                device->feed = std::move(feed);
                devices.push_back(device);
                return std::make_unique<FakeOutput>(device);
            });
        SoundGenerator generator(Sound::piano, std::make_shared<SoundFontSampler>());
        std::vector<bool> told;
        generator.setSilenceHandler([&](bool silent) { told.push_back(silent); });
        generator.start();
        QVERIFY(generator.engine()->isOpening());
        // A slow opening is no news, one that outlasts every bound of our own outputs is.
        Scheduler::main().advance(PulseAudioOutput::mostConnectMilliseconds / 1000.0);
        QVERIFY(told.empty());
        Scheduler::main().advance(1.0);
        QCOMPARE(told, std::vector<bool> { true });

        driverAnswers.release();
        const auto opened = [&] {
            Scheduler::main().advance(0.01);
            return generator.engine()->isRunning();
        };
        QTRY_VERIFY(opened());
        QCOMPARE(told, (std::vector<bool> { true, false }));
    }

    // A server stopped without closing the stream: the output simply asks for nothing more.
    void anOutputThatStopsAskingIsLetGoAndAnotherOpened()
    {
        SoundGenerator generator(Sound::piano, std::make_shared<SoundFontSampler>());
        std::vector<bool> told;
        generator.setSilenceHandler([&](bool silent) { told.push_back(silent); });
        generator.start();
        QVERIFY(waitForOutput(*generator.engine()));
        std::array<float, block> left {}, right {};

        // Asked for after each note, however long the notes ring: left alone.
        for (const Note note : { Note::c, Note::e, Note::g }) {
            generator.play(note, 4, SoundGenerator::questionDuration);
            QVERIFY(devices.front()->pull(left.data(), right.data(), block));
            Scheduler::main().advance(AudioEngine::mostStalledSeconds + 0.5);
        }
        QCOMPARE(devices.size(), std::size_t(1));
        QVERIFY(told.empty());

        // Not asked for after a note: the game hears at once that there is no sound, the output is
        // let go, and the one opened in its place plays the next question.
        generator.play(Note::d, 4, SoundGenerator::questionDuration);
        Scheduler::main().advance(AudioEngine::mostStalledSeconds - 0.1);
        QVERIFY(told.empty());
        Scheduler::main().advance(0.2);
        QCOMPARE(told, std::vector<bool> { true });
        QTRY_VERIFY(devices.front()->closed);
        const auto reopened = [&] {
            Scheduler::main().advance(0.01);
            return generator.engine()->isRunning();
        };
        QTRY_VERIFY(reopened());
        QCOMPARE(devices.size(), std::size_t(2));
        QCOMPARE(told, (std::vector<bool> { true, false }));
        generator.play(Note::f, 4, SoundGenerator::questionDuration);
        QVERIFY(devices.back()->pull(left.data(), right.data(), block));
        QVERIFY(audible(left));
    }

    void anUnderrunGrowsTheBufferAndSaysSoOnce()
    {
        AudioEngine engine;
        engine.setOutput(std::make_shared<RecordingSampler>());
        engine.start();
        QVERIFY(waitForOutput(engine));
        AudioFeed& feed = *devices.front()->feed;
        QCOMPARE(feed.bufferFrames(), AudioFeed::firstBufferFrames);

        CapturedStderr captured;
        std::vector<int> grown;
        while (const std::optional<int> frames = feed.underrun())
            grown.push_back(*frames);
        const QString said = captured.text();

        QCOMPARE(grown.front(), AudioFeed::firstBufferFrames * 3 / 2);
        QVERIFY(std::is_sorted(grown.begin(), grown.end()));
        QCOMPARE(grown.back(), AudioFeed::mostBufferFrames);
        QCOMPARE(feed.bufferFrames(), AudioFeed::mostBufferFrames);
        QCOMPARE(said.count(QLatin1Char('\n')), 1);
        QVERIFY2(said.startsWith(QStringLiteral("velk: ")) && said.contains(QStringLiteral("30 ms instead of 20 ms")),
            qPrintable(said));

        // The next game asks for the grown buffer from its start; a stopped output grows nothing,
        // nor does one that ran short while nothing sounded.
        engine.stop();
        AudioEngine next;
        next.setOutput(std::make_shared<RecordingSampler>());
        next.start();
        QVERIFY(waitForOutput(next));
        QCOMPARE(devices.back()->feed->bufferFrames(), AudioFeed::mostBufferFrames);
        next.stop();
        QVERIFY(!devices.back()->feed->underrun());

        AudioFeed::resetProcessBufferForTesting();
        AudioEngine quiet;
        quiet.setOutput(std::make_shared<SoundFontSampler>());
        quiet.start();
        QVERIFY(waitForOutput(quiet));
        std::array<float, block> left {}, right {};
        for (int rendered = 0; rendered <= AudioFeed::firstBufferFrames; rendered += block)
            QVERIFY(devices.back()->pull(left.data(), right.data(), block));
        QVERIFY(!devices.back()->feed->underrun());
        QCOMPARE(AudioFeed::processBufferFrames(), AudioFeed::firstBufferFrames);
    }

    void stopLetsTheSamplerGoWithoutWaitingForTheOutputToClose()
    {
        useFakeDevices(true);
        auto first = std::make_shared<RecordingSampler>();
        const std::weak_ptr<RecordingSampler> watched = first;
        AudioEngine engine;
        engine.setOutput(std::move(first));
        engine.start();
        QVERIFY(waitForOutput(engine));
        const std::shared_ptr<FakeDevice> closingDevice = devices.front();

        engine.stop();
        QVERIFY(!engine.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(closingDevice->closing, hangGuardMilliseconds);
        QVERIFY(!closingDevice->closed);

        // The next game plays while the last one's output is still closing, and the last one's
        // sampler is free for it.
        auto second = std::make_shared<RecordingSampler>();
        engine.setOutput(second);
        QTRY_VERIFY(watched.expired());
        engine.start();
        QVERIFY(waitForOutput(engine));
        std::array<float, block> left {}, right {};
        QVERIFY(devices.back()->pull(left.data(), right.data(), block));
        QCOMPARE(second->renderCalls.load(), 1);
        QVERIFY(!closingDevice->closed);

        closingDevice->letClose.release();
        QTRY_VERIFY_WITH_TIMEOUT(closingDevice->closed, hangGuardMilliseconds);
    }

    void theProgramEndsWhileAnOutputStillCloses()
    {
        if (qEnvironmentVariableIsSet(exitChild)) {
            // In the child: an output that does not finish closing for an hour, left behind at the end.
            useFakeDevices(true);
            AudioEngine engine;
            engine.setOutput(std::make_shared<RecordingSampler>());
            engine.start();
            QVERIFY(waitForOutput(engine));
            devices.front()->mostHeld = std::chrono::hours(1);
            engine.stop();
            QTRY_VERIFY_WITH_TIMEOUT(devices.front()->closing, hangGuardMilliseconds);
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(exitChild), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("theProgramEndsWhileAnOutputStillCloses") });
        // A child that waited for the close would still be waiting.
        QVERIFY(child.waitForFinished(hangGuardMilliseconds));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "AudioOutputTest.moc"
