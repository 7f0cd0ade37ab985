/*
 * Converts sound fonts between the flat chunk lists of a RIFF file (RawSoundFont) and a nested
 * model in which presets and instruments own their zones and samples own their points. Reading
 * goes readFile → parseRaw → fromRaw, which splits the bag, generator and modulator lists back
 * into zones and checks every index. Writing goes toRaw → serializeRaw → a temporary file renamed
 * over the target. toRaw rebuilds the terminal EOP, EOI and EOS records and the closing bag,
 * generator and modulator that fromRaw drops, and it rewrites the info list in a fixed order.
 */
#include "SoundFont.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sf2 {

namespace {

    // The SF2 standard asks for at least 46 zero points after each sample's data; toRaw appends
    // them to smpl and sm24.
    constexpr uint32_t zeroPointsAfterSample = 46;
    // Bag, generator and modulator indices are stored in 16 bits, so no list may hold more than
    // 65535 entries.
    constexpr size_t maxIndex = std::numeric_limits<uint16_t>::max();

    std::string quoted(const std::string& name) { return "'" + name + "'"; }

    // Zones of the headers [first, last), each header naming the first of its bags.
    template <typename Header>
    std::vector<std::vector<Zone>> zonesOf(const std::vector<Header>& headers, const std::vector<Bag>& bags,
        const std::vector<Generator>& gens, const std::vector<Modulator>& mods, const char* what)
    {
        // Header h owns bags [headers[h].bagIndex, headers[h+1].bagIndex). Each bag owns
        // generators and modulators up to the next bag's indices, so the last header and the last
        // bag only mark ends and yield no zone. Example: bag indices 0, 2, 3 over four bags give
        // the first header bags 0 and 1 and the second header bag 2; bag 3 closes the list.
        std::vector<std::vector<Zone>> result;
        for (size_t h = 0; h + 1 < headers.size(); ++h) {
            size_t bagBegin = headers[h].bagIndex;
            size_t bagEnd = headers[h + 1].bagIndex;
            // bagEnd must be a valid index, because bags[b + 1] is read when b = bagEnd − 1. A
            // decreasing pair would make a reversed range.
            if (bagBegin > bagEnd || bagEnd + 1 > bags.size())
                throw Error(std::string("corrupt ") + what + " " + quoted(headers[h].name) + ": bag indices "
                    + std::to_string(bagBegin) + ".." + std::to_string(bagEnd) + " out of range 0.."
                    + std::to_string(bags.size() - 1));
            std::vector<Zone> zones;
            for (size_t b = bagBegin; b < bagEnd; ++b) {
                size_t genBegin = bags[b].generatorIndex;
                size_t genEnd = bags[b + 1].generatorIndex;
                size_t modBegin = bags[b].modulatorIndex;
                size_t modEnd = bags[b + 1].modulatorIndex;
                // The same rule applies to generators and modulators: genEnd and modEnd must leave
                // the terminal entry inside its list.
                if (genBegin > genEnd || genEnd + 1 > gens.size())
                    throw Error(std::string("corrupt ") + what + " " + quoted(headers[h].name)
                        + ": generator indices out of range");
                if (modBegin > modEnd || modEnd + 1 > mods.size())
                    throw Error(std::string("corrupt ") + what + " " + quoted(headers[h].name)
                        + ": modulator indices out of range");
                Zone zone;
                zone.generators.assign(
                    gens.begin() + static_cast<ptrdiff_t>(genBegin), gens.begin() + static_cast<ptrdiff_t>(genEnd));
                zone.modulators.assign(
                    mods.begin() + static_cast<ptrdiff_t>(modBegin), mods.begin() + static_cast<ptrdiff_t>(modEnd));
                zones.push_back(std::move(zone));
            }
            result.push_back(std::move(zones));
        }
        return result;
    }

    void checkReferences(
        const std::vector<Zone>& zones, uint16_t oper, size_t count, const std::string& owner, const char* target)
    {
        // An amount equal to count is already out of range: with 3 samples, sample 3 is rejected.
        for (const auto& zone : zones)
            for (const auto& g : zone.generators)
                if (g.oper == oper && g.amount >= count)
                    throw Error("corrupt file: " + owner + " refers to " + target + " " + std::to_string(g.amount)
                        + " of " + std::to_string(count));
    }

    // Appends zones to the flat lists and returns the index of the first bag.
    uint16_t flatten(const std::vector<Zone>& zones, std::vector<Bag>& bags, std::vector<Generator>& gens,
        std::vector<Modulator>& mods)
    {
        // Each bag records the list sizes before its zone is appended, so a zone's range ends
        // where the next bag, or the closing bag, begins.
        auto first = bags.size();
        for (const auto& zone : zones) {
            bags.push_back(Bag { static_cast<uint16_t>(gens.size()), static_cast<uint16_t>(mods.size()) });
            gens.insert(gens.end(), zone.generators.begin(), zone.generators.end());
            mods.insert(mods.end(), zone.modulators.begin(), zone.modulators.end());
            // Checked after every zone, so an oversized font throws before a size is cut to 16
            // bits in the next bag.
            if (bags.size() > maxIndex || gens.size() > maxIndex || mods.size() > maxIndex)
                throw Error("font too large: more than 65535 zones, generators or modulators");
        }
        return static_cast<uint16_t>(first);
    }

    void terminate(std::vector<Bag>& bags, std::vector<Generator>& gens, std::vector<Modulator>& mods)
    {
        // The closing bag marks the end of the last zone's generators and modulators. The
        // zero-filled generator and modulator are the terminal records the standard places at the
        // end of each list.
        bags.push_back(Bag { static_cast<uint16_t>(gens.size()), static_cast<uint16_t>(mods.size()) });
        gens.push_back(Generator {});
        mods.push_back(Modulator {});
    }

    // ifil and iver hold binary version numbers; every other info chunk is treated as text.
    bool isText(FourCC chunk) { return chunk != toFourCC("ifil") && chunk != toFourCC("iver"); }

    // Text fields end in a zero and have an even size.
    std::vector<char> textData(std::vector<char> data)
    {
        // Example: "Sine" becomes "Sine" plus a zero, 5 bytes, and is padded to 6. Anything after
        // the first zero is dropped.
        auto zero = std::find(data.begin(), data.end(), '\0');
        data.erase(zero, data.end());
        data.push_back('\0');
        if (data.size() % 2)
            data.push_back('\0');
        return data;
    }

    std::vector<char> version(uint16_t major, uint16_t minor)
    {
        // Major then minor, each as two little-endian bytes: version(2, 4) gives the bytes 2, 0,
        // 4, 0.
        return { static_cast<char>(major & 0xff), static_cast<char>(major >> 8), static_cast<char>(minor & 0xff),
            static_cast<char>(minor >> 8) };
    }

    // Puts ifil, isng and INAM first, each with a default when it is absent, then the other chunks
    // in source order with their text re-terminated.
    std::vector<InfoChunk> normalizedInfo(const std::vector<InfoChunk>& source, bool has24Bit)
    {
        auto find = [&](const char* name) {
            return std::find_if(
                source.begin(), source.end(), [&](const InfoChunk& c) { return c.id == toFourCC(name); });
        };
        std::vector<InfoChunk> info;
        // The 24-bit chunk is only honoured by readers when the version says 2.04.
        auto ifil = find("ifil");
        uint16_t minor = 1;
        // The source's minor version is kept only when its major is 2; otherwise 1 is written.
        if (ifil != source.end() && ifil->data.size() == 4 && ifil->data[0] == 2 && ifil->data[1] == 0)
            minor = static_cast<uint16_t>(
                static_cast<uint8_t>(ifil->data[2]) | (static_cast<uint8_t>(ifil->data[3]) << 8));
        // Example: a 2.01 source that has any 24-bit sample is written as 2.04.
        if (has24Bit)
            minor = std::max<uint16_t>(minor, 4);
        info.push_back(InfoChunk { toFourCC("ifil"), version(2, minor) });
        auto isng = find("isng");
        info.push_back(InfoChunk { toFourCC("isng"),
            textData(isng != source.end() ? isng->data : std::vector<char> { 'E', 'M', 'U', '8', '0', '0', '0' }) });
        auto inam = find("INAM");
        info.push_back(InfoChunk { toFourCC("INAM"),
            textData(
                inam != source.end() ? inam->data : std::vector<char> { 'U', 'n', 't', 'i', 't', 'l', 'e', 'd' }) });
        for (const auto& entry : source) {
            if (entry.id == toFourCC("ifil") || entry.id == toFourCC("isng") || entry.id == toFourCC("INAM"))
                continue;
            // An iver that is not four bytes cannot hold two 16-bit numbers, so it is dropped.
            if (entry.id == toFourCC("iver") && entry.data.size() != 4)
                continue;
            info.push_back(isText(entry.id) ? InfoChunk { entry.id, textData(entry.data) } : entry);
        }
        return info;
    }

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // A file beside the target that disappears unless renamed onto it.
    class TemporaryFile final {
    public:
        explicit TemporaryFile(const std::filesystem::path& target)
        {
            // The dotted name sits in the target's folder, so the rename stays within one file
            // system. mkstemp replaces the six X's in place and needs a writable, zero-terminated
            // buffer, hence the char vector.
            auto pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
            m_path.assign(pattern.begin(), pattern.end());
            m_path.push_back('\0');
            m_fd = ::mkstemp(m_path.data());
            if (m_fd < 0)
                throw Error(std::string("cannot create a temporary file: ") + std::strerror(errno));
        }
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;
        // Runs on every exit, including throws from write or commit, so an unfinished file does
        // not stay beside the target.
        ~TemporaryFile()
        {
            if (m_fd >= 0)
                ::close(m_fd);
            if (!m_committed)
                ::unlink(m_path.data());
        }

        void write(std::span<const char> bytes)
        {
            // write may store fewer bytes than asked. The loop resumes after the stored bytes and
            // retries calls cut short by a signal (EINTR).
            while (!bytes.empty()) {
                auto written = ::write(m_fd, bytes.data(), bytes.size());
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    fail("cannot write");
                bytes = bytes.subspan(static_cast<size_t>(written));
            }
        }

        void commit(const std::filesystem::path& target)
        {
            // mkstemp creates the file readable only by its owner, and 0644 gives the usual
            // permissions. fsync puts the data on disk before the rename shows it under the
            // target's name.
            if (::fchmod(m_fd, 0644) != 0 || ::fsync(m_fd) != 0)
                fail("cannot write");
            int fd = m_fd;
            // Cleared before close so the destructor cannot close the descriptor a second time,
            // even when close fails.
            m_fd = -1;
            if (::close(fd) != 0)
                fail("cannot write");
            // rename replaces the target in one step, so readers see either the old file or the
            // whole new one. On failure m_committed stays false and the destructor removes the
            // temporary file.
            if (::rename(m_path.data(), target.c_str()) != 0)
                fail("cannot rename the temporary file");
            m_committed = true;
        }

    private:
        [[noreturn]] static void fail(const char* what)
        {
            throw Error(std::string(what) + ": " + std::strerror(errno));
        }

        std::vector<char> m_path;
        int m_fd = -1;
        bool m_committed = false;
    };

}

SoundFont fromRaw(const RawSoundFont& raw)
{
    SoundFont font;
    font.info = raw.info;

    // zonesOf returns one entry per header except the terminal one, which the loop's i + 1 bound
    // also skips.
    auto presetZones = zonesOf(raw.phdr, raw.pbag, raw.pgen, raw.pmod, "preset");
    for (size_t i = 0; i + 1 < raw.phdr.size(); ++i) {
        const auto& h = raw.phdr[i];
        font.presets.push_back(
            Preset { h.name, h.program, h.bank, h.library, h.genre, h.morphology, std::move(presetZones[i]) });
    }
    auto instrumentZones = zonesOf(raw.inst, raw.ibag, raw.igen, raw.imod, "instrument");
    for (size_t i = 0; i + 1 < raw.inst.size(); ++i)
        font.instruments.push_back(Instrument { raw.inst[i].name, std::move(instrumentZones[i]) });

    // The last sample header is the terminal record, not a sample.
    size_t sampleCount = raw.shdr.size() - 1;
    // References are checked only after both lists are built, because presets are checked against
    // the instrument count.
    for (const auto& preset : font.presets)
        checkReferences(
            preset.zones, gen::instrument, font.instruments.size(), "preset " + quoted(preset.name), "instrument");
    for (const auto& instrument : font.instruments)
        checkReferences(
            instrument.zones, gen::sampleID, sampleCount, "instrument " + quoted(instrument.name), "sample");

    for (size_t i = 0; i < sampleCount; ++i) {
        const auto& h = raw.shdr[i];
        if (h.type & sampleType::rom)
            throw Error("sample " + quoted(h.name) + " lies in a sound ROM, which is not supported");
        // start and end index 16-bit points in smpl, with end exclusive.
        if (h.start > h.end || h.end > raw.smpl.size())
            throw Error("corrupt sample " + quoted(h.name) + ": points " + std::to_string(h.start) + ".."
                + std::to_string(h.end) + " outside the " + std::to_string(raw.smpl.size()) + " points of sample data");
        if (sampleType::isLinked(h.type) && h.link >= sampleCount)
            throw Error("corrupt sample " + quoted(h.name) + ": linked to sample " + std::to_string(h.link) + " of "
                + std::to_string(sampleCount));
        Sample s;
        s.name = h.name;
        s.data.assign(raw.smpl.begin() + h.start, raw.smpl.begin() + h.end);
        // sm24 is indexed with the same start and end as smpl, one entry per point.
        if (!raw.sm24.empty())
            s.data24.assign(raw.sm24.begin() + h.start, raw.sm24.begin() + h.end);
        // A loop outside its sample cannot be played as written; such samples are kept unlooped.
        if (h.start <= h.loopStart && h.loopStart <= h.loopEnd && h.loopEnd <= h.end) {
            // Loop points are stored relative to the sample's own data: start 1000 and loopStart
            // 1100 give 100.
            s.loopStart = h.loopStart - h.start;
            s.loopEnd = h.loopEnd - h.start;
        }
        s.sampleRate = h.sampleRate;
        s.originalPitch = h.originalPitch;
        s.pitchCorrection = h.pitchCorrection;
        // An unlinked sample gets link 0, whatever its header held.
        s.link = sampleType::isLinked(h.type) ? h.link : 0;
        s.type = h.type;
        font.samples.push_back(std::move(s));
    }
    return font;
}

RawSoundFont toRaw(const SoundFont& font)
{
    RawSoundFont raw;
    // A single sample with 24-bit data makes the whole font carry an sm24 chunk and a 2.04
    // version.
    bool has24Bit
        = std::any_of(font.samples.begin(), font.samples.end(), [](const Sample& s) { return !s.data24.empty(); });
    raw.info = normalizedInfo(font.info, has24Bit);

    for (const auto& p : font.presets) {
        auto bag = flatten(p.zones, raw.pbag, raw.pgen, raw.pmod);
        raw.phdr.push_back(PresetHeader { p.name, p.program, p.bank, bag, p.library, p.genre, p.morphology });
    }
    // The terminal EOP header's bag index is the index of the closing bag that terminate adds
    // next.
    raw.phdr.push_back(PresetHeader { "EOP", 0, 0, static_cast<uint16_t>(raw.pbag.size()), 0, 0, 0 });
    terminate(raw.pbag, raw.pgen, raw.pmod);

    for (const auto& i : font.instruments) {
        auto bag = flatten(i.zones, raw.ibag, raw.igen, raw.imod);
        raw.inst.push_back(InstrumentHeader { i.name, bag });
    }
    raw.inst.push_back(InstrumentHeader { "EOI", static_cast<uint16_t>(raw.ibag.size()) });
    terminate(raw.ibag, raw.igen, raw.imod);

    for (const auto& s : font.samples) {
        if (s.loopStart > s.loopEnd || s.loopEnd > s.data.size())
            throw Error("sample " + quoted(s.name) + " has its loop outside its data");
        if (!s.data24.empty() && s.data24.size() != s.data.size())
            throw Error("sample " + quoted(s.name) + " has 24-bit data of the wrong length");
        // Each point takes two bytes, so the point count, including the 46 zero points about to
        // follow, is kept under half of the 32-bit RIFF size limit.
        if (raw.smpl.size() + s.data.size() + zeroPointsAfterSample > std::numeric_limits<uint32_t>::max() / 2)
            throw Error("font too large for a RIFF file");
        auto start = static_cast<uint32_t>(raw.smpl.size());
        raw.smpl.insert(raw.smpl.end(), s.data.begin(), s.data.end());
        // end excludes the zero padding; loop points return to absolute positions by adding start.
        auto end = static_cast<uint32_t>(raw.smpl.size());
        raw.smpl.insert(raw.smpl.end(), zeroPointsAfterSample, 0);
        if (has24Bit) {
            // Samples without 24-bit data get zero low bytes, so sm24 stays aligned point for
            // point with smpl.
            if (s.data24.empty())
                raw.sm24.insert(raw.sm24.end(), s.data.size(), 0);
            else
                raw.sm24.insert(raw.sm24.end(), s.data24.begin(), s.data24.end());
            raw.sm24.insert(raw.sm24.end(), zeroPointsAfterSample, 0);
        }
        raw.shdr.push_back(SampleHeader { s.name, start, end, start + s.loopStart, start + s.loopEnd, s.sampleRate,
            s.originalPitch, s.pitchCorrection, sampleType::isLinked(s.type) ? s.link : uint16_t { 0 }, s.type });
    }
    // RIFF chunks have even sizes, and sm24 holds one byte per point, so an odd point count needs
    // a pad byte.
    if (raw.sm24.size() % 2)
        raw.sm24.push_back(0);
    raw.shdr.push_back(SampleHeader { "EOS", 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    return raw;
}

SoundFont readFile(const std::filesystem::path& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw Error(std::string("cannot open: ") + std::strerror(errno));
    struct stat status { };
    if (::fstat(::fileno(file.get()), &status) != 0)
        throw Error(std::string("cannot read: ") + std::strerror(errno));
    // Folders, devices and pipes are rejected, because st_size sizes the buffer only for a regular
    // file.
    if (!S_ISREG(status.st_mode))
        throw Error("not a regular file");
    std::vector<char> bytes(static_cast<size_t>(status.st_size));
    // The whole file is read at once. A short read without a stream error means the file got
    // smaller between fstat and fread.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw Error(std::string("cannot read: ") + (std::ferror(file.get()) ? std::strerror(errno) : "file shrank"));
    return fromRaw(parseRaw(bytes));
}

void writeFileAtomically(const std::filesystem::path& path, const SoundFont& font)
{
    // The font is serialized in full before the temporary file exists, so a conversion error
    // leaves nothing on disk.
    auto bytes = serializeRaw(toRaw(font));
    TemporaryFile temporary(path);
    temporary.write(bytes);
    temporary.commit(path);
}

std::string infoText(const SoundFont& font, FourCC chunk)
{
    // Returns the first matching chunk's text up to its first zero, or an empty string when no
    // chunk matches.
    for (const auto& entry : font.info)
        if (entry.id == chunk)
            return std::string(entry.data.begin(), std::find(entry.data.begin(), entry.data.end(), '\0'));
    return {};
}

void setInfoText(SoundFont& font, FourCC chunk, const std::string& text)
{
    // Most text fields are limited to 256 bytes with their terminating zero.
    auto data = textData(
        std::vector<char>(text.begin(), text.begin() + static_cast<ptrdiff_t>(std::min<size_t>(text.size(), 254))));
    // 254 bytes plus the zero make 255, padded to 256. The first chunk with this id is replaced;
    // otherwise a new chunk is appended at the end.
    for (auto& entry : font.info)
        if (entry.id == chunk) {
            entry.data = std::move(data);
            return;
        }
    font.info.push_back(InfoChunk { chunk, std::move(data) });
}

}
