/*
 * Builds the in-memory font the sf2 tests cut presets from, and judges the layout of a parsed
 * file. fixtureFont() spreads four presets over four banks, five instruments and five samples.
 * structureProblem() runs its checks in a fixed order and returns the first broken rule as a
 * message, so a failing test can print why the file is malformed.
 */
#pragma once

#include "SoundFont.h"

#include <algorithm>
#include <string>

// Presets over instruments and samples with a stereo pair and a stereo half whose link is broken, with global zones and
// modulators, so that an extraction has indices of every kind to get wrong.
inline sf2::SoundFont fixtureFont()
{
    using namespace sf2;
    // Makes a ramp of `count` points starting at `first`: 100 and 40 give 100 to 139. Every sample
    // therefore holds distinct data, and a mix-up shows in a data comparison.
    auto samplePoints = [](int16_t first, size_t count) {
        std::vector<int16_t> data(count);
        for (size_t i = 0; i < count; ++i)
            data[i] = static_cast<int16_t>(first + static_cast<int16_t>(i));
        return data;
    };
    SoundFont font;
    setInfoText(font, { 'I', 'N', 'A', 'M' }, "Fixture");
    // Instruments refer to samples by position here, from 0 (mono A) to 4 (stray right). "right"
    // and "left" (1 and 3) link to each other. "stray right" links to 0, whose own link is 0, so
    // its pair is broken. Mono B alone carries 24-bit data, one byte per point.
    font.samples = {
        Sample { "mono A", samplePoints(100, 40), {}, 0, 0, 22050, 60, 0, 0, sampleType::mono },
        Sample { "right", samplePoints(-300, 64), {}, 8, 56, 44100, 62, -3, 3, sampleType::right },
        Sample { "mono B", samplePoints(1000, 90), std::vector<uint8_t>(90, 0x5a), 10, 80, 48000, 72, 5, 0,
            sampleType::mono },
        Sample { "left", samplePoints(-600, 64), {}, 8, 56, 44100, 62, -3, 1, sampleType::left },
        Sample { "stray right", samplePoints(50, 30), {}, 0, 0, 44100, 60, 0, 0, sampleType::right },
    };
    Modulator velocityToFilter { 0x0502, 8, -2400, 0, 0 };
    Modulator wheelToPitch { 0x0081, 51, 200, 0, 0 };
    // "layered" opens with a zone that has no sample, a global zone carrying the wheel modulator.
    // "half" uses only the left sample, so an extraction of it must bring the right one along.
    font.instruments = {
        Instrument { "stereo",
            {
                Zone { { { gen::keyRange, 0x7f00 }, { 17, 0xfe0c }, { gen::sampleID, 3 } }, {} },
                Zone { { { gen::keyRange, 0x7f00 }, { 17, 500 }, { gen::sampleID, 1 } }, {} },
            } },
        Instrument { "single", { Zone { { { gen::sampleID, 0 } }, {} } } },
        Instrument { "layered",
            {
                Zone { { { gen::releaseVolEnv, 0xf830 } }, { wheelToPitch } },
                Zone { { { gen::keyRange, 0x3c00 }, { gen::sampleModes, 1 }, { gen::sampleID, 2 } }, {} },
            } },
        Instrument { "half", { Zone { { { gen::sampleID, 3 } }, {} } } },
        Instrument { "stray", { Zone { { { gen::sampleID, 4 } }, {} } } },
    };
    // Presets are given as name, program, bank. Layered, at bank 0 and program 5, has a global
    // zone of its own and reaches instruments 2 and 0.
    font.presets = {
        Preset { "Layered", 5, 0, 0, 0, 0,
            {
                Zone { { { 48, 20 } }, { velocityToFilter } },
                Zone { { { gen::keyRange, 0x4000 }, { gen::instrument, 2 } }, {} },
                Zone { { { gen::instrument, 0 } }, { wheelToPitch } },
            } },
        Preset { "Single", 0, 1, 0, 0, 0, { Zone { { { gen::instrument, 1 } }, {} } } },
        Preset { "Half", 9, 2, 0, 0, 0, { Zone { { { gen::instrument, 3 } }, {} } } },
        Preset { "Stray", 1, 3, 0, 0, 0, { Zone { { { gen::instrument, 4 } }, {} } } },
    };
    return font;
}

// What is wrong with the layout of a file, by the rules any SoundFont 2 reader may rely on; empty if nothing.
inline std::string structureProblem(const sf2::RawSoundFont& raw)
{
    using namespace sf2;
    auto n = [](size_t v) { return std::to_string(v); };
    if (raw.info.size() < 3 || raw.info[0].id != FourCC { 'i', 'f', 'i', 'l' }
        || raw.info[1].id != FourCC { 'i', 's', 'n', 'g' } || raw.info[2].id != FourCC { 'I', 'N', 'A', 'M' })
        return "INFO does not start with ifil, isng, INAM";
    for (const auto& entry : raw.info)
        if (entry.data.size() % 2)
            return "odd-sized INFO chunk";
    // Each header list must end with its terminal record: EOP, EOI or EOS.
    if (raw.phdr.back().name != "EOP" || raw.inst.back().name != "EOI" || raw.shdr.back().name != "EOS")
        return "a header list lacks its terminal record";
    if (raw.pgen.back() != Generator {} || raw.igen.back() != Generator {} || raw.pmod.back() != Modulator {}
        || raw.imod.back() != Modulator {})
        return "a generator or modulator list lacks its zero terminal record";

    // Bag indices must never fall, and the terminal header must point at the last bag. With 8
    // bags, the terminal header's index must be 7.
    auto checkHeaders = [&](const auto& headers, const std::vector<Bag>& bags) -> std::string {
        for (size_t i = 0; i + 1 < headers.size(); ++i)
            if (headers[i].bagIndex > headers[i + 1].bagIndex)
                return "bag indices decrease at header " + n(i);
        if (headers.back().bagIndex != bags.size() - 1)
            return "terminal header points at bag " + n(headers.back().bagIndex) + " of " + n(bags.size());
        return {};
    };
    auto checkBags = [&](const std::vector<Bag>& bags, size_t gens, size_t mods) -> std::string {
        for (size_t i = 0; i + 1 < bags.size(); ++i)
            if (bags[i].generatorIndex > bags[i + 1].generatorIndex
                || bags[i].modulatorIndex > bags[i + 1].modulatorIndex)
                return "generator or modulator indices decrease at bag " + n(i);
        // The terminal bag must likewise point at the last generator and modulator, the zero
        // records checked above.
        if (bags.back().generatorIndex != gens - 1 || bags.back().modulatorIndex != mods - 1)
            return "terminal bag does not point at the terminal generator and modulator";
        return {};
    };
    // All four checks run, and the first non-empty message in this order is returned.
    for (const auto& problem : { checkHeaders(raw.phdr, raw.pbag), checkHeaders(raw.inst, raw.ibag),
             checkBags(raw.pbag, raw.pgen.size(), raw.pmod.size()),
             checkBags(raw.ibag, raw.igen.size(), raw.imod.size()) })
        if (!problem.empty())
            return problem;
    // The last instrument record is the terminal one, so with 5 instruments (size 6) an amount of
    // 5 or more fails.
    for (const auto& g : raw.pgen)
        if (g.oper == gen::instrument && g.amount >= raw.inst.size() - 1)
            return "preset generator refers to instrument " + n(g.amount);
    for (const auto& g : raw.igen)
        if (g.oper == gen::sampleID && g.amount >= raw.shdr.size() - 1)
            return "instrument generator refers to sample " + n(g.amount);

    size_t expectedPoints = 0;
    // Samples must lie back to back, each followed by 46 zero points. A first sample ending at 40
    // has zeros through 85, so the next must start at 86.
    for (size_t i = 0; i + 1 < raw.shdr.size(); ++i) {
        const auto& s = raw.shdr[i];
        if (s.start != expectedPoints)
            return "sample " + s.name + " starts at " + n(s.start) + ", not right after the previous one";
        if (s.end < s.start || s.loopStart < s.start || s.loopEnd < s.loopStart || s.end < s.loopEnd)
            return "sample " + s.name + " has its points out of order";
        if (s.end + 46 > raw.smpl.size())
            return "sample " + s.name + " runs past the sample data";
        if (std::any_of(raw.smpl.begin() + s.end, raw.smpl.begin() + s.end + 46, [](int16_t p) { return p != 0; }))
            return "sample " + s.name + " is not followed by 46 zero points";
        // A left, right or linked sample must name a non-terminal sample that names it in return.
        if (s.type & (sampleType::left | sampleType::right | sampleType::linked)) {
            if (s.link >= raw.shdr.size() - 1 || raw.shdr[s.link].link != i)
                return "sample " + s.name + " is linked to a sample that does not link back";
        }
        expectedPoints = s.end + 46;
    }
    if (raw.smpl.size() != expectedPoints)
        return "sample data holds " + n(raw.smpl.size()) + " points, the samples use " + n(expectedPoints);
    // sm24 holds one byte per point, padded to an even count: 261 points need 262 bytes.
    if (!raw.sm24.empty() && raw.sm24.size() != raw.smpl.size() + raw.smpl.size() % 2)
        return "sm24 size does not match smpl";
    // Readers ignore 24-bit data in files that claim a version before 2.04.
    if (!raw.sm24.empty() && (raw.info[0].data.size() != 4 || raw.info[0].data[2] < 4))
        return "sm24 present but the version is below 2.04";
    return {};
}
