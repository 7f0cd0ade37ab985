/*
 * Tests SoundGenerator playing through SoundFontSampler, rendering straight into buffers with no
 * sound device and measuring the result: Goertzel power at expected pitches against quarter-tone
 * neighbours and unwanted pitches, peak level against clipping, and RMS after a scheduled stop.
 * Cases needing a built font skip through unbuiltFont. The broken-font cases run this same
 * executable again with --create-generator and VELK_BUNDLE_DIR set to a scratch folder, and expect
 * a normal exit with a nonzero code and the font's file name on standard error; main sends that
 * argument to building one generator instead of running the tests.
 */
#include "sound/SoundFontSampler.h"
#include "HangGuard.h"
#include "TemporarySettings.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "sound/SoundGenerator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A double so the frame counts and Goertzel frequencies below are computed in floating point.
constexpr double rate = Sampler::sampleRate;
const char* const createGeneratorArgument = "--create-generator";

// Renders seconds * rate frames, truncated, and returns the mono mix, the average of left and
// right, written over the left buffer; 1.0 s gives exactly sampleRate frames.
std::vector<float> render(Sampler& sampler, double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> left(frames), right(frames);
    sampler.render(left.data(), right.data(), static_cast<int>(frames));
    for (std::size_t i = 0; i < frames; ++i)
        left[i] = 0.5f * (left[i] + right[i]);
    return left;
}

// Power of one frequency in a Hann-windowed signal (Goertzel).
double power(const std::vector<float>& signal, double frequency)
{
    // Goertzel recurrence s = x + 2cos(2πf/rate)·s1 − s2; after the last sample, s1² + s2² −
    // coefficient·s1·s2 is the squared magnitude at f. The Hann window w(n) = 0.5 −
    // 0.5cos(2πn/(N−1)) is 0 at both ends, which keeps a strong partial's leakage out of nearby
    // frequencies so the neighbour comparison is fair. It needs at least two samples, since last
    // is N − 1.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    const double last = static_cast<double>(signal.size() - 1);
    double s1 = 0, s2 = 0;
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / last);
        const double s = signal[n] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Power at a quarter tone below or above, whichever is stronger.
double neighbourPower(const std::vector<float>& signal, double frequency)
{
    // 2^(1/24) is a quarter tone: around 440 Hz it probes about 427.5 and 452.9 Hz, halfway to the
    // neighbouring semitones.
    const double quarterTone = std::pow(2.0, 1.0 / 24);
    return std::max(power(signal, frequency / quarterTone), power(signal, frequency * quarterTone));
}

float peak(const std::vector<float>& signal)
{
    float result = 0;
    for (float sample : signal)
        result = std::max(result, std::fabs(sample));
    return result;
}

double rms(const std::vector<float>& signal)
{
    double sum = 0;
    for (float sample : signal)
        sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

// Why a test that plays the bundle's "<name>.sf2" cannot run yet, or nothing when the font is there.
std::optional<QString> unbuiltFont(const QString& name)
{
    if (Bundle::main().path(name, QStringLiteral("sf2")))
        return std::nullopt;
    return QStringLiteral("%1.sf2 is not in the bundle %2 yet: build the velk_sound_fonts target")
        .arg(name, Bundle::main().resourcePath());
}

}

// The sound generator on the real FluidSynth sampler, rendered without a sound device.
class SoundFontSamplerTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

    // Writes the raw value under "sound" in the temporary settings' defaults, so the settings name
    // the same sound the case passes to the generator.
    void useSound(Sound sound) { settings.defaults().set(QStringLiteral("sound"), sound.rawValue()); }

private slots:
    void init()
    {
        settings.reset();
        Scheduler::main().useVirtualClock();
    }

    void questionSoundsAtItsFrequencies_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("transposition");
        QTest::addColumn<bool>("chord");
        QTest::addColumn<int>("note");
        QTest::addColumn<QList<double>>("present");
        QTest::addColumn<QList<double>>("absent");

        // -1 leaves the transposition setting unwritten, since the case writes it only when it is
        // 0 or more.
        const int none = -1;
        const QList<double> cMajor { 261.63, 329.63, 392.00 };
        const QList<double> dMajor { 293.66, 369.99, 440.00 };
        // Absent frequencies are the semitones either side of A4, 415.30 and 466.16 Hz.
        QTest::newRow("piano A4") << 0 << none << false << int(Note::a) << QList { 440.0 } << QList { 415.30, 466.16 };
        QTest::newRow("sine A4") << 5 << none << false << int(Note::a) << QList { 440.0 } << QList { 415.30, 466.16 };
        // With transposition 8 the written A4 must sound at 493.88 Hz, a whole tone higher, with
        // nothing left at 440 Hz.
        QTest::newRow("piano A4, transposition D")
            << 0 << 8 << false << int(Note::a) << QList { 493.88 } << QList { 440.0 };
        // A C major triad must sound C4, E4 and G4 with no D4; transposed it becomes D, F♯ and A,
        // and the untransposed C and E must be gone.
        QTest::newRow("piano major chord C4") << 0 << none << true << int(Note::c) << cMajor << QList { 293.66 };
        QTest::newRow("sine major chord C4") << 5 << none << true << int(Note::c) << cMajor << QList { 293.66 };
        QTest::newRow("piano major chord C4, transposition D")
            << 0 << 8 << true << int(Note::c) << dMajor << QList { 261.63, 329.63 };
        QTest::newRow("sine major chord C4, transposition D")
            << 5 << 8 << true << int(Note::c) << dMajor << QList { 261.63, 329.63 };
    }

    void questionSoundsAtItsFrequencies()
    {
        QFETCH(int, sound);
        QFETCH(int, transposition);
        QFETCH(bool, chord);
        QFETCH(int, note);
        QFETCH(QList<double>, present);
        QFETCH(QList<double>, absent);
        // value() throws if the raw value names no sound.
        const Sound instrument = Sound::fromRawValue(sound).value();
        if (const auto unbuilt = unbuiltFont(instrument.soundFontName()))
            QSKIP(qPrintable(*unbuilt));

        useSound(instrument);
        if (transposition >= 0)
            settings.defaults().set(QStringLiteral("transposition"), transposition);
        SoundGenerator generator(instrument);
        const Pitch root { Note::fromRawValue(note).value(), 4 };
        if (chord) {
            const ChordQuestion question(TrainingMode::chords, root, Chord::maj);
            generator.play(&question, false);
        } else {
            const SolvaneQuestion question(root, Pitch { Note::none, 4 });
            generator.play(&question, false);
        }
        // The first 0.1 s is rendered and discarded so the note's onset stays out of the measured
        // second.
        render(*generator.sampler(), 0.1);
        const auto signal = render(*generator.sampler(), 1.0);

        // Each present frequency must beat its stronger quarter-tone neighbour by 100 times (20
        // dB); every absent one must stay below 1e-4 (40 dB down) of the weakest present one.
        double weakest = INFINITY;
        for (double frequency : present) {
            const double atFrequency = power(signal, frequency);
            QVERIFY2(atFrequency > 100 * neighbourPower(signal, frequency),
                qPrintable(QStringLiteral("no fundamental at %1 Hz").arg(frequency)));
            weakest = std::min(weakest, atFrequency);
        }
        for (double frequency : absent)
            QVERIFY2(power(signal, frequency) < 1e-4 * weakest,
                qPrintable(QStringLiteral("energy at %1 Hz").arg(frequency)));
    }

    void singleNoteIsHeardAndFourNoteChordsDoNotClip_data()
    {
        QTest::addColumn<int>("sound");
        // One row per raw value from Sound::piano to Sound::sine, named by its font.
        for (int sound = Sound::piano; sound <= Sound::sine; ++sound)
            QTest::newRow(qPrintable(Sound::fromRawValue(sound)->soundFontName())) << sound;
    }

    void singleNoteIsHeardAndFourNoteChordsDoNotClip()
    {
        QFETCH(int, sound);
        const Sound instrument = Sound::fromRawValue(sound).value();
        if (const auto unbuilt = unbuiltFont(instrument.soundFontName()))
            QSKIP(qPrintable(*unbuilt));
        useSound(instrument);
        {
            SoundGenerator generator(instrument);
            generator.play(Note::a, 4, 3.0);
            const float single = peak(render(*generator.sampler(), 1.0));
            QVERIFY2(single > 0.1f, qPrintable(QStringLiteral("single note peaks at %1").arg(single)));
        }
        // Nine cases: three four-note chords on C3, C4 and C5, each in a fresh generator, must
        // peak below 0.95, just under full scale 1.0.
        for (Chord chord : { Chord::dom7, Chord::maj7, Chord::dim7 }) {
            for (int octave : { 3, 4, 5 }) {
                SoundGenerator generator(instrument);
                generator.playChord(chord, Note::c, octave, 3.0);
                const float loudest = peak(render(*generator.sampler(), 1.0));
                QVERIFY2(loudest < 0.95f,
                    qPrintable(QStringLiteral("%1 on C%2 peaks at %3").arg(chord.code()).arg(octave).arg(loudest)));
            }
        }
    }

    void timedStopSilencesTheNote()
    {
        if (const auto unbuilt = unbuiltFont(QStringLiteral("piano")))
            QSKIP(qPrintable(*unbuilt));
        SoundGenerator generator(Sound::piano);
        generator.play(Note::a, 4, 3.0);
        // The 3-second note is measured over its whole length; advancing the virtual clock 3 s
        // then lets the scheduled stop happen.
        const double sounding = rms(render(*generator.sampler(), 3.0));
        Scheduler::main().advance(3.0);
        // 2 s are discarded after the stop, and the following 0.5 s must have an RMS below 1e-3 of
        // the sounding level, 60 dB down.
        render(*generator.sampler(), 2.0);
        const double afterStop = rms(render(*generator.sampler(), 0.5));
        QVERIFY(sounding > 0.01);
        QVERIFY2(afterStop < 1e-3 * sounding, qPrintable(QStringLiteral("still %1 after the stop").arg(afterStop)));
    }

    void brokenSoundFontStopsTheProgram_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("named");
        // An empty content leaves the file missing; the flute row writes plain text; the cello row
        // keeps the first kilobyte of sine.sf2; the synth row copies sine.sf2 whole.
        QTest::newRow("missing piano") << 0 << QString() << "piano.sf2";
        QTest::newRow("flute that is no sound font") << 3 << "not a sound font"
                                                     << "flute.sf2";
        QTest::newRow("truncated cello") << 2 << "truncated sine"
                                         << "cello.sf2";
        QTest::newRow("synth without preset 3") << 4 << "sine"
                                                << "synth.sf2";
    }

    void brokenSoundFontStopsTheProgram()
    {
        QFETCH(int, sound);
        QFETCH(QString, content);
        QFETCH(QString, named);
        QTemporaryDir bundle;
        const QString file = bundle.filePath(named);
        if (content.endsWith(QLatin1String("sine"))) {
            // A real sound font whose only preset is 0, or its first kilobyte.
            const auto sine = Bundle::main().path(QStringLiteral("sine"), QStringLiteral("sf2"));
            if (!sine)
                QSKIP("sine.sf2 is not in the bundle yet: build the velk_sound_fonts target");
            QVERIFY(QFile::copy(*sine, file));
            if (content.startsWith(QLatin1String("truncated")))
                QVERIFY(QFile::resize(file, 1024));
        } else if (!content.isEmpty()) {
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(content.toUtf8());
        }

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child's bundle is the scratch folder, holding only the one named file or none.
        environment.insert(QStringLiteral("VELK_BUNDLE_DIR"), bundle.path());
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(createGeneratorArgument), QString::number(sound) });
        // Times out instead of hanging if the child never finishes.
        QVERIFY(process.waitForFinished(hangGuardMilliseconds));
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        // The child must exit by itself rather than crash, with a nonzero code and the broken
        // file's name on standard error.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() != 0, qPrintable(errors));
        QVERIFY2(errors.contains(named), qPrintable(errors));
    }

    void intactSoundFontLetsTheProgramGoOn()
    {
        if (const auto unbuilt = unbuiltFont(QStringLiteral("piano")))
            QSKIP(qPrintable(*unbuilt));
        QProcess process;
        // The same child with the real bundle and raw sound 0 must exit 0.
        process.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(createGeneratorArgument), "0" });
        QVERIFY(process.waitForFinished(hangGuardMilliseconds));
        QCOMPARE(process.exitCode(), 0);
    }
};

// The subprocess argument is checked before QTest sees argv; the child only builds a generator and
// returns 0 if that succeeds, using piano for a raw value that names no sound.
int main(int argc, char** argv)
{
    // The subprocess of the broken-font cases: create a generator with the bundle it is given.
    if (argc == 3 && std::strcmp(argv[1], createGeneratorArgument) == 0) {
        QCoreApplication application(argc, argv);
        SoundGenerator generator(Sound::fromRawValue(std::atoi(argv[2])).value_or(Sound::piano));
        return 0;
    }
    QCoreApplication application(argc, argv);
    SoundFontSamplerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SoundFontSamplerTest.moc"
