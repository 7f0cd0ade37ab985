/*
 * Checks each sound font shipped in the bundle folder in two ways. The project's sf2 reader must
 * find it well formed, with exactly one preset at bank 0 and the expected program, and FluidSynth
 * must load it and make audible sound. The sine font must also sound at the played pitch, measured
 * by counting zero crossings in rendered audio. fonts() feeds the same rows to the first two
 * tests.
 */
#include "SoundFont.h"
#include "SoundFontFixture.h"
#include "sound/FluidHandles.h"

#include <QtTest>

#include <QDir>
#include <cmath>

namespace {

constexpr int sampleRate = 44100;

// The folder comes from the VELK_BUNDLE_DIR environment variable.
QString bundleFile(const QString& name) { return QDir(qEnvironmentVariable("VELK_BUNDLE_DIR")).filePath(name); }

// A synthesizer with no audio driver and no effects, holding one font.
struct OfflineSynth {
    FluidSettings settings { new_fluid_settings() };
    FluidSynth synth;
    // Stays FLUID_FAILED when the synth could not be made or the font did not load, and the tests
    // check this before playing.
    int fontId = FLUID_FAILED;

    explicit OfflineSynth(const QString& path)
    {
        fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
        fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
        fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
        synth.reset(new_fluid_synth(settings.get()));
        if (synth)
            fontId = fluid_synth_sfload(synth.get(), QFile::encodeName(path).constData(), 1);
    }

    // Exactly `frames` frames of the key, counted in frames rather than seconds so that a caller
    // knows how many it can read.
    std::vector<float> render(int key, size_t frames)
    {
        std::vector<float> left(frames);
        std::vector<float> right(left.size());
        // The note is held on channel 0 at velocity 100 with no note-off, so it sounds through the
        // whole render. Left and right are separate buffers, each with offset 0 and stride 1, and
        // only the left one is returned.
        fluid_synth_noteon(synth.get(), 0, key, 100);
        fluid_synth_write_float(synth.get(), static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1);
        return left;
    }
};

}

class BundleSoundFontsTest final : public QObject {
    Q_OBJECT

private slots:
    void fontIsOnePresetWellFormed_data() { fonts(); }
    void fontIsOnePresetWellFormed();
    void fontSoundsInFluidSynth_data() { fonts(); }
    void fontSoundsInFluidSynth();
    void sineSoundsAtThePlayedPitch_data();
    void sineSoundsAtThePlayedPitch();

private:
    static void fonts();
};

void BundleSoundFontsTest::fonts()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("program");
    QTest::newRow("piano") << "piano.sf2" << 0;
    QTest::newRow("guitar") << "guitar.sf2" << 0;
    QTest::newRow("cello") << "cello.sf2" << 0;
    QTest::newRow("flute") << "flute.sf2" << 0;
    // This is the only font placed at a program other than 0, so a font written to the wrong slot
    // fails both the preset check and program_select.
    QTest::newRow("synth at program 3") << "synth.sf2" << 3;
    QTest::newRow("sine") << "sine.sf2" << 0;
}

void BundleSoundFontsTest::fontIsOnePresetWellFormed()
{
    QFETCH(QString, file);
    QFETCH(int, program);

    QFile in(bundleFile(file));
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
    auto bytes = in.readAll();
    auto raw = sf2::parseRaw(std::span<const char>(bytes.constData(), static_cast<size_t>(bytes.size())));
    auto problem = structureProblem(raw);
    QVERIFY2(problem.empty(), problem.c_str());
    auto font = sf2::fromRaw(raw);
    QCOMPARE(font.presets.size(), size_t(1));
    QCOMPARE(font.presets.front().bank, 0);
    QCOMPARE(font.presets.front().program, program);
}

void BundleSoundFontsTest::fontSoundsInFluidSynth()
{
    QFETCH(QString, file);
    QFETCH(int, program);

    OfflineSynth fluid(bundleFile(file));
    QVERIFY(fluid.synth);
    QVERIFY2(fluid.fontId != FLUID_FAILED, qPrintable(file));
    QCOMPARE(fluid_synth_program_select(fluid.synth.get(), 0, fluid.fontId, 0, program), FLUID_OK);
    // Half a second of middle C: 22050 frames at 44100 Hz.
    auto audio = fluid.render(60, sampleRate / 2);
    double energy = 0;
    for (float s : audio)
        energy += double(s) * s;
    // Root mean square over every frame; anything above 0.005 of full scale counts as sound.
    double rms = std::sqrt(energy / static_cast<double>(audio.size()));
    QVERIFY2(rms > 0.005, qPrintable(QString("RMS %1").arg(rms)));
}

void BundleSoundFontsTest::sineSoundsAtThePlayedPitch_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("hertz");
    QTest::newRow("A4, the root") << 69 << 440.0;
    QTest::newRow("A2, two octaves down") << 45 << 110.0;
    // Equal temperament: key 84 is 15 semitones above key 69, and 440 × 2^(15/12) ≈ 1046.50 Hz.
    QTest::newRow("C6, above the root") << 84 << 1046.50;
}

void BundleSoundFontsTest::sineSoundsAtThePlayedPitch()
{
    QFETCH(int, key);
    QFETCH(double, hertz);

    OfflineSynth fluid(bundleFile("sine.sf2"));
    QVERIFY(fluid.fontId != FLUID_FAILED);
    QCOMPARE(fluid_synth_program_select(fluid.synth.get(), 0, fluid.fontId, 0, 0), FLUID_OK);
    // Skip the attack, then count upward zero crossings over exactly one second: each of its
    // samples is compared with the next, so one more sample than the second holds is needed.
    constexpr size_t attack = sampleRate / 10;
    // With a 4410-frame attack, this renders 4410 + 44100 + 1 = 48511 frames.
    const auto audio = fluid.render(key, attack + sampleRate + 1);
    int crossings = 0;
    for (size_t i = attack; i < attack + sampleRate; ++i)
        crossings += audio[i] <= 0 && audio[i + 1] > 0;
    // A sine crosses zero upward once per period, so one second's count is its frequency. The ±2
    // allows for the phase at the window's edges: 1046.5 Hz accepts 1045 to 1048 crossings.
    QVERIFY2(std::abs(crossings - hertz) <= 2, qPrintable(QString("%1 crossings for %2 Hz").arg(crossings).arg(hertz)));
}

QTEST_GUILESS_MAIN(BundleSoundFontsTest)
#include "BundleSoundFontsTest.moc"
