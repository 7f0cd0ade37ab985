/*
 * Cuts one preset out of a sound font into a font of its own, and changes a preset's bank and
 * program numbers. extractPreset copies the chosen preset, then the instruments its zones name in
 * order of first use, then their samples. Each reference is renumbered through an IndexMap, so the
 * cut font's indices run 0, 1, 2 with no gaps. Stereo partners are added after the samples so that
 * links stay inside the cut font. Both functions throw Error when no preset has the given bank and
 * program.
 */
#include "SoundFont.h"

#include <algorithm>
#include <map>
#include <optional>

namespace sf2 {

namespace {

    std::string presetName(uint16_t bank, uint16_t program)
    {
        return "bank " + std::to_string(bank) + ", program " + std::to_string(program);
    }

    // Assigns new indices to old ones in order of first use.
    class IndexMap final {
    public:
        // Example: calls with 5, 2, 5 return 0, 1, 0 and leave order() as {5, 2}. A new index is
        // the count of distinct old values seen before it.
        uint16_t operator()(uint16_t old)
        {
            auto [it, inserted] = m_newIndex.try_emplace(old, static_cast<uint16_t>(m_order.size()));
            if (inserted)
                m_order.push_back(old);
            return it->second;
        }

        [[nodiscard]] const std::vector<uint16_t>& order() const { return m_order; }

    private:
        std::map<uint16_t, uint16_t> m_newIndex;
        std::vector<uint16_t> m_order;
    };

    // Rewrites in place the amount of every generator of kind oper, so the zones point at the new
    // indices; other generators keep their amounts.
    void remap(std::vector<Zone>& zones, uint16_t oper, IndexMap& map)
    {
        for (auto& zone : zones)
            for (auto& g : zone.generators)
                if (g.oper == oper)
                    g.amount = map(g.amount);
    }

}

SoundFont extractPreset(const SoundFont& font, uint16_t bank, uint16_t program)
{
    auto found = std::find_if(font.presets.begin(), font.presets.end(),
        [&](const Preset& p) { return p.bank == bank && p.program == program; });
    if (found == font.presets.end())
        throw Error("no preset at " + presetName(bank, program));

    SoundFont cut;
    cut.info = font.info;
    cut.presets.push_back(*found);

    IndexMap instruments;
    remap(cut.presets.front().zones, gen::instrument, instruments);
    IndexMap samples;
    // instruments.order() lists each used instrument once. font.instruments.at throws
    // std::out_of_range for an index past the font's list.
    for (auto old : instruments.order()) {
        cut.instruments.push_back(font.instruments.at(old));
        remap(cut.instruments.back().zones, gen::sampleID, samples);
    }
    // A stereo half keeps its partner, so that every link in the cut font points at a sample in it. Many fonts
    // (FluidR3_GM among them) mark samples as stereo halves with links that do not point back; such a link cannot
    // be honoured, so the sample is cut as mono.
    auto pairedWith = [&](uint16_t index) -> std::optional<uint16_t> {
        const auto& sample = font.samples.at(index);
        if (!sampleType::isLinked(sample.type) || sample.link == index || font.samples.at(sample.link).link != index)
            return std::nullopt;
        return sample.link;
    };
    // The loop is indexed because samples(*partner) can append to order(), which would invalidate
    // a range-for. Partners appended this way are checked in turn.
    for (size_t i = 0; i < samples.order().size(); ++i)
        if (auto partner = pairedWith(samples.order()[i]))
            samples(*partner);
    // The loop above has already mapped every partner, so samples(*partner) below only looks up an
    // existing index.
    auto order = samples.order();
    for (auto old : order) {
        cut.samples.push_back(font.samples.at(old));
        auto& sample = cut.samples.back();
        if (auto partner = pairedWith(old)) {
            sample.link = samples(*partner);
        } else {
            sample.link = 0;
            sample.type = sampleType::mono;
        }
    }
    return cut;
}

void renumberPreset(SoundFont& font, uint16_t bank, uint16_t program, uint16_t newBank, uint16_t newProgram)
{
    auto at = [&](uint16_t b, uint16_t p) {
        return std::find_if(font.presets.begin(), font.presets.end(),
            [&](const Preset& preset) { return preset.bank == b && preset.program == p; });
    };
    auto preset = at(bank, program);
    if (preset == font.presets.end())
        throw Error("no preset at " + presetName(bank, program));
    if (newProgram > 127)
        throw Error("program " + std::to_string(newProgram) + " is out of range 0..127");
    auto taken = at(newBank, newProgram);
    // Allowing taken == preset makes renumbering a preset to its own numbers a no-op rather than
    // an error.
    if (taken != font.presets.end() && taken != preset)
        throw Error(presetName(newBank, newProgram) + " is already taken by '" + taken->name + "'");
    preset->bank = newBank;
    preset->program = newProgram;
}

}
