/*
 * Tests the sf2 library's preset extraction, its renumbering and its generated sine font against
 * fixtureFont(). Fonts pass through the byte form, so what is compared is what a file keeps.
 * Extracted fonts are compared with their source by names rather than indices, since extraction
 * renumbers instruments and samples.
 */
#include "SoundFont.h"
#include "SoundFontFixture.h"

#include <QtTest>

using namespace sf2;

namespace {

// Anything lost in writing or reading a file shows up as a difference after this round trip.
SoundFont throughFile(const SoundFont& font) { return fromRaw(parseRaw(serializeRaw(toRaw(font)))); }

// Throws when no item has the name, instead of handing back an end iterator for the caller to
// dereference.
template <typename T> const T& named(const std::vector<T>& list, const std::string& name)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.name == name; });
    if (found == list.end())
        throw std::runtime_error("nothing named " + name);
    return *found;
}

// Zones with their instrument or sample indices replaced by names, to compare fonts indexed differently.
QStringList described(const std::vector<Zone>& zones, const SoundFont& font)
{
    // Each zone becomes one line. A generator naming instrument 2 of the fixture reads
    // "inst=layered ", so the same instrument at different indices gives the same line. at()
    // throws on an index out of range.
    QStringList lines;
    for (const auto& zone : zones) {
        QString line;
        for (const auto& g : zone.generators) {
            if (g.oper == gen::instrument)
                line += QString("inst=%1 ").arg(QString::fromStdString(font.instruments.at(g.amount).name));
            else if (g.oper == gen::sampleID)
                line += QString("sample=%1 ").arg(QString::fromStdString(font.samples.at(g.amount).name));
            else
                line += QString("%1=%2 ").arg(g.oper).arg(g.amount);
        }
        for (const auto& m : zone.modulators)
            line += QString("mod %1>%2*%3 ").arg(m.srcOper).arg(m.destOper).arg(m.amount);
        lines << line;
    }
    return lines;
}

template <typename T> QStringList names(const std::vector<T>& list)
{
    QStringList result;
    for (const auto& item : list)
        result << QString::fromStdString(item.name);
    return result;
}

}

class SoundFontTest final : public QObject {
    Q_OBJECT

private slots:
    void extractedPresetStandsAlone_data();
    void extractedPresetStandsAlone();
    void renumber_data();
    void renumber();
    void sineLoopJoinsSeamlessly();
};

void SoundFontTest::extractedPresetStandsAlone_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("program");
    QTest::addColumn<QStringList>("instruments");
    QTest::addColumn<QStringList>("samples");
    // Instruments and samples are listed in the order the zones first reach them, each stereo
    // partner right after its mate. Layered reaches layered (mono B), then stereo (left, right).
    QTest::newRow("global zone, two instruments, a stereo pair")
        << 0 << 5 << QStringList { "layered", "stereo" } << QStringList { "mono B", "left", "right" };
    QTest::newRow("bank 1, one mono sample") << 1 << 0 << QStringList { "single" } << QStringList { "mono A" };
    QTest::newRow("half a stereo pair brings its partner")
        << 2 << 9 << QStringList { "half" } << QStringList { "left", "right" };
    // stray right's partner does not link back, so the sample must come alone and turn mono.
    QTest::newRow("stereo half whose partner does not link back")
        << 3 << 1 << QStringList { "stray" } << QStringList { "stray right" };
}

void SoundFontTest::extractedPresetStandsAlone()
{
    QFETCH(int, bank);
    QFETCH(int, program);
    QFETCH(QStringList, instruments);
    QFETCH(QStringList, samples);

    // The source is read back from bytes first, so both sides of each comparison went through the
    // same writer.
    auto source = throughFile(fixtureFont());
    auto cut = extractPreset(source, static_cast<uint16_t>(bank), static_cast<uint16_t>(program));
    auto raw = parseRaw(serializeRaw(toRaw(cut)));
    auto problem = structureProblem(raw);
    QVERIFY2(problem.empty(), problem.c_str());

    auto back = fromRaw(raw);
    QCOMPARE(back.presets.size(), size_t(1));
    const auto& preset = back.presets.front();
    QCOMPARE(preset.bank, bank);
    QCOMPARE(preset.program, program);
    QCOMPARE(names(back.instruments), instruments);
    QCOMPARE(names(back.samples), samples);

    const auto& original = *std::find_if(source.presets.begin(), source.presets.end(),
        [&](const Preset& p) { return p.bank == bank && p.program == program; });
    QCOMPARE(described(preset.zones, back), described(original.zones, source));
    for (const auto& instrument : back.instruments)
        QCOMPARE(
            described(instrument.zones, back), described(named(source.instruments, instrument.name).zones, source));
    for (const auto& sample : back.samples) {
        const auto& was = named(source.samples, sample.name);
        QVERIFY(sample.data == was.data);
        QVERIFY(sample.data24 == was.data24);
        QCOMPARE(sample.loopStart, was.loopStart);
        QCOMPARE(sample.loopEnd, was.loopEnd);
        QCOMPARE(sample.sampleRate, was.sampleRate);
        QCOMPARE(sample.originalPitch, was.originalPitch);
        QCOMPARE(sample.pitchCorrection, was.pitchCorrection);
        auto wasIndex = static_cast<size_t>(&was - source.samples.data());
        // A sample counts as paired only when it is not mono and its partner links back. A paired
        // sample must keep its type and its partner by name; any other sample must come out mono.
        bool wasPaired = was.type != sampleType::mono && source.samples.at(was.link).link == wasIndex;
        if (wasPaired) {
            QCOMPARE(sample.type, was.type);
            QCOMPARE(back.samples.at(sample.link).name, source.samples.at(was.link).name);
        } else {
            QCOMPARE(sample.type, sampleType::mono);
        }
    }
}

void SoundFontTest::renumber_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("newBank");
    QTest::addColumn<int>("newProgram");
    QTest::addColumn<QString>("error");
    // Moving a preset onto its own slot is no clash and must succeed.
    QTest::newRow("to a free slot") << 0 << 5 << 0 << 3 << QString();
    QTest::newRow("to another bank") << 2 << 9 << 0 << 9 << QString();
    QTest::newRow("onto itself") << 1 << 0 << 1 << 0 << QString();
    QTest::newRow("onto another preset") << 0 << 5 << 1 << 0 << "bank 1, program 0 is already taken by 'Single'";
    QTest::newRow("missing preset") << 0 << 6 << 0 << 3 << "no preset at bank 0, program 6";
    QTest::newRow("program past 127") << 0 << 5 << 0 << 128 << "program 128 is out of range 0..127";
}

void SoundFontTest::renumber()
{
    QFETCH(int, bank);
    QFETCH(int, program);
    QFETCH(int, newBank);
    QFETCH(int, newProgram);
    QFETCH(QString, error);

    auto font = fixtureFont();
    auto before = names(font.presets);
    try {
        renumberPreset(font, static_cast<uint16_t>(bank), static_cast<uint16_t>(program),
            static_cast<uint16_t>(newBank), static_cast<uint16_t>(newProgram));
        // An empty error column means renumbering must succeed.
        QVERIFY2(error.isEmpty(), "renumbering should have failed");
    } catch (const Error& e) {
        QCOMPARE(QString(e.what()), error);
        return;
    }
    auto back = throughFile(font);
    // Renumbering changes only bank and program, so every preset stays, in the same order.
    QCOMPARE(names(back.presets), before);
    int moved = 0;
    for (const auto& p : back.presets)
        moved += p.bank == newBank && p.program == newProgram;
    QCOMPARE(moved, 1);
    // The old slot must be empty afterwards, unless it is also the new one.
    if (bank != newBank || program != newProgram) {
        for (const auto& p : back.presets)
            QVERIFY(!(p.bank == bank && p.program == program));
    }
}

void SoundFontTest::sineLoopJoinsSeamlessly()
{
    auto font = throughFile(makeSineFont(0));
    QCOMPARE(font.samples.size(), size_t(1));
    const auto& sine = font.samples.front();
    // At least 8 points must lie beyond each loop end, and the loop must be at least 1000 points
    // long.
    QVERIFY(sine.loopStart >= 8 && sine.loopEnd + 8 <= sine.data.size());
    QVERIFY(sine.loopEnd - sine.loopStart >= 1000);
    // An interpolating player reads past either end of the loop; it must find the same wave there.
    auto at = [&](int64_t i) { return static_cast<int>(sine.data.at(static_cast<size_t>(i))); };
    // The 16 points from 8 before to 7 after each loop point must agree within 1, which allows for
    // rounding.
    for (int64_t k = -8; k < 8; ++k)
        QVERIFY(std::abs(at(sine.loopStart + k) - at(sine.loopEnd + k)) <= 1);
    auto peak = *std::max_element(sine.data.begin(), sine.data.end());
    // 16000 is about half of the 32767 an int16 can hold, so the sine is loud, not near silence.
    QVERIFY(peak > 16000);
}

QTEST_GUILESS_MAIN(SoundFontTest)
#include "SoundFontTest.moc"
