#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Reading, editing and writing SoundFont 2 files, enough to cut single presets out of a large
// General MIDI font and to make small fonts from scratch.
namespace sf2 {

// Every problem with an input file or an edit; the message is one line, fit to print after the file name.
class Error final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using FourCC = std::array<char, 4>;

// The first four characters of `text`, which must have at least four.
[[nodiscard]] constexpr FourCC toFourCC(const char* text) { return { text[0], text[1], text[2], text[3] }; }

namespace gen {
    // Generator operators whose amounts this library has to understand.
    constexpr uint16_t attackVolEnv = 34;
    constexpr uint16_t sustainVolEnv = 37;
    constexpr uint16_t releaseVolEnv = 38;
    constexpr uint16_t instrument = 41;
    constexpr uint16_t keyRange = 43;
    constexpr uint16_t sampleID = 53;
    constexpr uint16_t sampleModes = 54;
}

namespace sampleType {
    constexpr uint16_t mono = 1;
    constexpr uint16_t right = 2;
    constexpr uint16_t left = 4;
    constexpr uint16_t linked = 8;
    constexpr uint16_t rom = 0x8000;

    // A stereo half or a member of a linked chain, whose link names its partner.
    [[nodiscard]] constexpr bool isLinked(uint16_t type) { return (type & (right | left | linked)) != 0; }
}

struct Generator {
    uint16_t oper = 0;
    // Raw 16 bits: a signed or unsigned amount, or a lo/hi byte range, depending on oper.
    uint16_t amount = 0;
    friend bool operator==(const Generator&, const Generator&) = default;
};

struct Modulator {
    uint16_t srcOper = 0;
    uint16_t destOper = 0;
    int16_t amount = 0;
    uint16_t amtSrcOper = 0;
    uint16_t transOper = 0;
    friend bool operator==(const Modulator&, const Modulator&) = default;
};

// On-disk records, one vector per hydra chunk, terminal records included.
struct PresetHeader {
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    uint16_t bagIndex = 0;
    uint32_t library = 0;
    uint32_t genre = 0;
    uint32_t morphology = 0;
};

struct Bag {
    uint16_t generatorIndex = 0;
    uint16_t modulatorIndex = 0;
};

struct InstrumentHeader {
    std::string name;
    uint16_t bagIndex = 0;
};

struct SampleHeader {
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t sampleRate = 0;
    uint8_t originalPitch = 60;
    int8_t pitchCorrection = 0;
    uint16_t link = 0;
    uint16_t type = sampleType::mono;
};

struct InfoChunk {
    FourCC id {};
    std::vector<char> data;
};

// The file as laid out on disk, checked only for chunk structure, not for consistency.
struct RawSoundFont {
    std::vector<InfoChunk> info;
    std::vector<int16_t> smpl;
    std::vector<uint8_t> sm24;
    std::vector<PresetHeader> phdr;
    std::vector<Bag> pbag;
    std::vector<Modulator> pmod;
    std::vector<Generator> pgen;
    std::vector<InstrumentHeader> inst;
    std::vector<Bag> ibag;
    std::vector<Modulator> imod;
    std::vector<Generator> igen;
    std::vector<SampleHeader> shdr;
};

struct Zone {
    std::vector<Generator> generators;
    std::vector<Modulator> modulators;
};

struct Preset {
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    uint32_t library = 0;
    uint32_t genre = 0;
    uint32_t morphology = 0;
    std::vector<Zone> zones;
};

struct Instrument {
    std::string name;
    std::vector<Zone> zones;
};

// A sample owns its data points; loop points count from its first point.
struct Sample {
    std::string name;
    std::vector<int16_t> data;
    // Empty, or the low bytes of 24-bit data, one per point.
    std::vector<uint8_t> data24;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t sampleRate = 44100;
    uint8_t originalPitch = 60;
    int8_t pitchCorrection = 0;
    uint16_t link = 0;
    uint16_t type = sampleType::mono;
};

// A consistent font: generator amounts of `instrument` and `sampleID` and sample links are indices
// into `instruments` and `samples`.
struct SoundFont {
    std::vector<InfoChunk> info;
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;
};

[[nodiscard]] RawSoundFont parseRaw(std::span<const char> bytes);
[[nodiscard]] std::vector<char> serializeRaw(const RawSoundFont& raw);

// Checks every index and offset; throws Error naming the first inconsistency.
[[nodiscard]] SoundFont fromRaw(const RawSoundFont& raw);
// Adds the terminal records and the zero points after each sample.
[[nodiscard]] RawSoundFont toRaw(const SoundFont& font);

[[nodiscard]] SoundFont readFile(const std::filesystem::path& path);
// Writes to a temporary file beside `path` and renames it over `path` only once it is complete.
void writeFileAtomically(const std::filesystem::path& path, const SoundFont& font);

// A standalone font with the one preset and exactly the instruments and samples it uses.
[[nodiscard]] SoundFont extractPreset(const SoundFont& font, uint16_t bank, uint16_t program);
void renumberPreset(SoundFont& font, uint16_t bank, uint16_t program, uint16_t newBank, uint16_t newProgram);

// One looped sine sample under one instrument and one preset at bank 0.
[[nodiscard]] SoundFont makeSineFont(uint16_t program);

[[nodiscard]] std::string infoText(const SoundFont& font, FourCC id);
void setInfoText(SoundFont& font, FourCC id, const std::string& text);

}
