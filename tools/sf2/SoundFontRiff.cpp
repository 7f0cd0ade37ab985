/*
 * Converts between SoundFont 2 bytes and RawSoundFont records, checking chunk structure only.
 * Reader walks a borrowed byte span, reading little-endian numbers and throwing Error on
 * truncation. chunksIn splits a chunk body into sub-chunks, and parseRaw routes the INFO, sdta and
 * pdta lists to their parsers, which fill one vector per record chunk. serializeRaw goes the other
 * way with Writer, where each beginChunk leaves a zero size field that its matching endChunk
 * patches, so chunks must be closed innermost first.
 */
#include "SoundFont.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace sf2 {

namespace {

    // Fixed width of the name field in phdr, inst and shdr records, and part of their record sizes
    // of 38, 22 and 46 bytes.
    constexpr size_t nameLength = 20;

    // Bytes outside printable ASCII become '?', so a binary chunk id cannot break the one-line
    // error message.
    std::string fourccText(FourCC id)
    {
        std::string text;
        for (char c : id)
            text += (c >= 0x20 && c < 0x7f) ? c : '?';
        return text;
    }

    // m_pos never passes the end of the span, because take checks first and skip clamps. The spans
    // it returns point into the caller's bytes, which must outlive them.
    class Reader final {
    public:
        explicit Reader(std::span<const char> bytes)
            : m_bytes(bytes)
        {
        }

        [[nodiscard]] size_t left() const { return m_bytes.size() - m_pos; }

        // Throws before moving the cursor, and returns a view, not a copy.
        [[nodiscard]] std::span<const char> take(size_t count, const std::string& what)
        {
            if (count > left())
                throw Error("truncated file: " + what + " needs " + std::to_string(count) + " bytes, only "
                    + std::to_string(left()) + " left");
            auto part = m_bytes.subspan(m_pos, count);
            m_pos += count;
            return part;
        }

        // Clamped so that a pad byte missing at the very end of the data is not an error.
        void skip(size_t count) { m_pos += std::min(count, left()); }

        [[nodiscard]] FourCC fourcc(const std::string& what)
        {
            auto part = take(4, what);
            FourCC id {};
            std::copy(part.begin(), part.end(), id.begin());
            return id;
        }

        // Bytes are assembled in unsigned form, low byte first. Each char goes through uint8_t
        // first, so a byte such as 0xFE is not sign-extended. Only the final cast gives a signed
        // type its sign: 0xFE 0xFF read as int16_t gives -2.
        template <typename T> [[nodiscard]] T number(const std::string& what)
        {
            auto part = take(sizeof(T), what);
            std::make_unsigned_t<T> value = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                value |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(part[i])) << (8 * i);
            return static_cast<T>(value);
        }

        // Stops at the first zero byte. A field with no zero keeps all 20 characters, one more
        // than Writer::name writes.
        [[nodiscard]] std::string name(const std::string& what)
        {
            auto part = take(nameLength, what);
            auto end = std::find(part.begin(), part.end(), '\0');
            return std::string(part.begin(), end);
        }

    private:
        std::span<const char> m_bytes;
        size_t m_pos = 0;
    };

    // Appends to one growing buffer, writing numbers low byte first.
    class Writer final {
    public:
        void fourcc(FourCC id) { m_bytes.insert(m_bytes.end(), id.begin(), id.end()); }

        // The value is reinterpreted as unsigned before shifting, so int16_t -2 comes out as 0xFE
        // 0xFF.
        template <typename T> void number(T value)
        {
            auto bits = static_cast<std::make_unsigned_t<T>>(value);
            for (size_t i = 0; i < sizeof(T); ++i)
                m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
        }

        // Names keep a terminating zero, so at most 19 characters survive.
        void name(const std::string& text)
        {
            // The field is always 20 bytes: a 25-character name gives 19 characters and 1 zero,
            // and "Piano" gives 5 characters and 15 zeros.
            size_t used = std::min(text.size(), nameLength - 1);
            m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(used));
            m_bytes.insert(m_bytes.end(), nameLength - used, '\0');
        }

        void bytes(std::span<const char> data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }

        // Returns the offset just past the placeholder size, where the chunk's data begins;
        // endChunk needs this value.
        [[nodiscard]] size_t beginChunk(FourCC id)
        {
            fourcc(id);
            number<uint32_t>(0);
            return m_bytes.size();
        }

        // The size counts only the bytes written since start. The pad byte for an odd size is
        // appended after patching, so it falls outside this chunk but inside any enclosing one.
        // Example: 3 data bytes are recorded as size 3 and followed by one zero.
        void endChunk(size_t start)
        {
            size_t size = m_bytes.size() - start;
            if (size > std::numeric_limits<uint32_t>::max())
                throw Error("font too large for a RIFF file");
            for (size_t i = 0; i < 4; ++i)
                m_bytes[start - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
            if (size % 2)
                m_bytes.push_back('\0');
        }

        // Moves the buffer out, leaving the writer empty.
        [[nodiscard]] std::vector<char> take() { return std::move(m_bytes); }

    private:
        std::vector<char> m_bytes;
    };

    // Both fields are views into the parsed bytes, not copies.
    struct Chunk {
        FourCC id {};
        std::span<const char> data;
    };

    // Sub-chunks of a chunk's data; a missing pad byte after the last one is tolerated.
    std::vector<Chunk> chunksIn(std::span<const char> data, const std::string& where)
    {
        std::vector<Chunk> chunks;
        Reader reader(data);
        // Each chunk needs an 8-byte header of id and size; fewer leftover bytes can only be a
        // truncated chunk.
        while (reader.left() > 0) {
            if (reader.left() < 8)
                throw Error("truncated file: " + std::to_string(reader.left()) + " stray bytes in " + where);
            Chunk chunk;
            chunk.id = reader.fourcc("chunk header");
            auto size = reader.number<uint32_t>("chunk header");
            // A declared size larger than the remaining data throws here rather than reading past
            // the parent.
            chunk.data = reader.take(size, "chunk '" + fourccText(chunk.id) + "' in " + where);
            // Odd-sized chunks are followed by one pad byte, which is not part of the data.
            reader.skip(size % 2);
            chunks.push_back(chunk);
        }
        return chunks;
    }

    // Gives the body after the 4-character list type, or nullopt when the chunk is not a LIST of
    // that type, in which case the caller ignores it.
    std::optional<std::span<const char>> listBody(const Chunk& chunk, const char* type)
    {
        if (chunk.id != toFourCC("LIST") || chunk.data.size() < 4 || !std::equal(type, type + 4, chunk.data.begin()))
            return std::nullopt;
        return chunk.data.subspan(4);
    }

    // Only the first chunk with this id is used, so any later duplicates are ignored. The chunk
    // must hold whole records and at least one, the terminal record. Example: a 12-byte pbag gives
    // 3 bags, and a 10-byte one throws.
    template <typename Record, typename ReadOne>
    std::vector<Record> records(const std::vector<Chunk>& chunks, const char* id, size_t recordSize, ReadOne readOne)
    {
        auto found = std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.id == toFourCC(id); });
        if (found == chunks.end())
            throw Error(std::string("corrupt file: missing '") + id + "' chunk");
        if (found->data.size() % recordSize != 0)
            throw Error(std::string("corrupt '") + id + "' chunk: size " + std::to_string(found->data.size())
                + " is not a multiple of " + std::to_string(recordSize));
        if (found->data.empty())
            throw Error(std::string("corrupt '") + id + "' chunk: no terminal record");
        Reader reader(found->data);
        std::vector<Record> result;
        result.reserve(found->data.size() / recordSize);
        // Each readOne consumes exactly recordSize bytes, so the loop ends with nothing left over:
        // 20+2+2+2+4+4+4 = 38 for phdr, 20+2 = 22 for inst, 20+4·5+1+1+2+2 = 46 for shdr.
        while (reader.left() > 0)
            result.push_back(readOne(reader));
        return result;
    }

    Bag readBag(Reader& r)
    {
        Bag bag;
        bag.generatorIndex = r.number<uint16_t>("bag");
        bag.modulatorIndex = r.number<uint16_t>("bag");
        return bag;
    }

    Modulator readModulator(Reader& r)
    {
        Modulator mod;
        mod.srcOper = r.number<uint16_t>("modulator");
        mod.destOper = r.number<uint16_t>("modulator");
        mod.amount = r.number<int16_t>("modulator");
        mod.amtSrcOper = r.number<uint16_t>("modulator");
        mod.transOper = r.number<uint16_t>("modulator");
        return mod;
    }

    Generator readGenerator(Reader& r)
    {
        Generator g;
        g.oper = r.number<uint16_t>("generator");
        g.amount = r.number<uint16_t>("generator");
        return g;
    }

    // The nine record chunks are looked up by id, so their order in the list does not matter, but
    // a missing one throws.
    void parsePdta(std::span<const char> body, RawSoundFont& raw)
    {
        auto chunks = chunksIn(body, "'pdta'");
        raw.phdr = records<PresetHeader>(chunks, "phdr", 38, [](Reader& r) {
            PresetHeader h;
            h.name = r.name("preset header");
            h.program = r.number<uint16_t>("preset header");
            h.bank = r.number<uint16_t>("preset header");
            h.bagIndex = r.number<uint16_t>("preset header");
            h.library = r.number<uint32_t>("preset header");
            h.genre = r.number<uint32_t>("preset header");
            h.morphology = r.number<uint32_t>("preset header");
            return h;
        });
        raw.pbag = records<Bag>(chunks, "pbag", 4, readBag);
        raw.pmod = records<Modulator>(chunks, "pmod", 10, readModulator);
        raw.pgen = records<Generator>(chunks, "pgen", 4, readGenerator);
        raw.inst = records<InstrumentHeader>(chunks, "inst", 22, [](Reader& r) {
            InstrumentHeader h;
            h.name = r.name("instrument header");
            h.bagIndex = r.number<uint16_t>("instrument header");
            return h;
        });
        raw.ibag = records<Bag>(chunks, "ibag", 4, readBag);
        raw.imod = records<Modulator>(chunks, "imod", 10, readModulator);
        raw.igen = records<Generator>(chunks, "igen", 4, readGenerator);
        raw.shdr = records<SampleHeader>(chunks, "shdr", 46, [](Reader& r) {
            SampleHeader h;
            h.name = r.name("sample header");
            h.start = r.number<uint32_t>("sample header");
            h.end = r.number<uint32_t>("sample header");
            h.loopStart = r.number<uint32_t>("sample header");
            h.loopEnd = r.number<uint32_t>("sample header");
            h.sampleRate = r.number<uint32_t>("sample header");
            h.originalPitch = r.number<uint8_t>("sample header");
            h.pitchCorrection = r.number<int8_t>("sample header");
            h.link = r.number<uint16_t>("sample header");
            h.type = r.number<uint16_t>("sample header");
            return h;
        });
    }

    // A later smpl or sm24 chunk replaces an earlier one. An odd trailing byte in smpl is dropped
    // by the division.
    void parseSdta(std::span<const char> body, RawSoundFont& raw)
    {
        for (const auto& chunk : chunksIn(body, "'sdta'")) {
            if (chunk.id == toFourCC("smpl")) {
                Reader reader(chunk.data);
                raw.smpl.resize(chunk.data.size() / 2);
                for (auto& point : raw.smpl)
                    point = reader.number<int16_t>("smpl");
            } else if (chunk.id == toFourCC("sm24")) {
                raw.sm24.assign(chunk.data.begin(), chunk.data.end());
            }
        }
        // A 24-bit chunk of the wrong size is to be ignored rather than trusted.
        size_t expected = raw.smpl.size() + raw.smpl.size() % 2;
        // The sm24 data holds one byte per point, padded to even: 5 points expect 6 bytes and 4
        // points expect 4. With no smpl chunk, any sm24 is cleared.
        if (!raw.sm24.empty() && raw.sm24.size() != expected)
            raw.sm24.clear();
        // Drops the pad byte, so data24 can pair one byte with each point: 6 bytes for 5 points
        // become 5.
        if (raw.sm24.size() > raw.smpl.size())
            raw.sm24.resize(raw.smpl.size());
    }

}

RawSoundFont parseRaw(std::span<const char> bytes)
{
    Reader reader(bytes);
    // Checked up front so that a short file gets one clear message instead of whichever read
    // happens to fail first.
    if (bytes.size() < 12)
        throw Error("truncated file: " + std::to_string(bytes.size()) + " bytes is too short for a RIFF header");
    if (reader.fourcc("RIFF header") != toFourCC("RIFF"))
        throw Error("not a RIFF file");
    auto size = reader.number<uint32_t>("RIFF header");
    // The size must at least cover the form type, or size - 4 below would wrap around.
    if (size < 4)
        throw Error("corrupt RIFF header: size " + std::to_string(size));
    auto form = reader.fourcc("RIFF header");
    if (form != toFourCC("sfbk"))
        throw Error("not a SoundFont 2 file: RIFF form is '" + fourccText(form) + "'");
    // Bytes after the RIFF chunk are ignored; only a shortfall is an error.
    if (size - 4 > reader.left())
        throw Error("truncated file: RIFF chunk claims " + std::to_string(size) + " bytes, file has "
            + std::to_string(bytes.size() - 8));
    auto top = chunksIn(reader.take(size - 4, "RIFF body"), "'sfbk'");

    RawSoundFont raw;
    bool sawSdta = false;
    bool sawPdta = false;
    // Unknown chunks and LISTs of other types are skipped. INFO entries are kept raw and in order,
    // and each INFO list appends to them.
    for (const auto& chunk : top) {
        if (auto info = listBody(chunk, "INFO")) {
            for (const auto& entry : chunksIn(*info, "'INFO'"))
                raw.info.push_back(InfoChunk { entry.id, std::vector<char>(entry.data.begin(), entry.data.end()) });
        } else if (auto sdta = listBody(chunk, "sdta")) {
            parseSdta(*sdta, raw);
            sawSdta = true;
        } else if (auto pdta = listBody(chunk, "pdta")) {
            parsePdta(*pdta, raw);
            sawPdta = true;
        }
    }
    if (!sawSdta)
        throw Error("corrupt file: missing 'sdta' list");
    if (!sawPdta)
        throw Error("corrupt file: missing 'pdta' list");
    return raw;
}

// Writes the records exactly as given, adding no terminal records. The order is INFO, then sdta,
// then pdta with its nine chunks in a fixed sequence.
std::vector<char> serializeRaw(const RawSoundFont& raw)
{
    Writer w;
    auto riff = w.beginChunk(toFourCC("RIFF"));
    w.fourcc(toFourCC("sfbk"));

    auto info = w.beginChunk(toFourCC("LIST"));
    w.fourcc(toFourCC("INFO"));
    for (const auto& entry : raw.info) {
        auto chunk = w.beginChunk(entry.id);
        w.bytes(entry.data);
        w.endChunk(chunk);
    }
    w.endChunk(info);

    auto sdta = w.beginChunk(toFourCC("LIST"));
    w.fourcc(toFourCC("sdta"));
    auto smpl = w.beginChunk(toFourCC("smpl"));
    for (auto point : raw.smpl)
        w.number(point);
    w.endChunk(smpl);
    // An empty sm24 is left out entirely rather than written as an empty chunk.
    if (!raw.sm24.empty()) {
        auto sm24 = w.beginChunk(toFourCC("sm24"));
        for (auto low : raw.sm24)
            w.number(low);
        w.endChunk(sm24);
    }
    w.endChunk(sdta);

    auto pdta = w.beginChunk(toFourCC("LIST"));
    w.fourcc(toFourCC("pdta"));
    // Each writeOne must emit the same bytes per record that parsePdta's readers consume, or the
    // file will not parse back.
    auto chunk = [&](const char* id, const auto& list, auto writeOne) {
        auto start = w.beginChunk(toFourCC(id));
        for (const auto& record : list)
            writeOne(record);
        w.endChunk(start);
    };
    auto writeBag = [&](const Bag& b) {
        w.number(b.generatorIndex);
        w.number(b.modulatorIndex);
    };
    auto writeModulator = [&](const Modulator& m) {
        w.number(m.srcOper);
        w.number(m.destOper);
        w.number(m.amount);
        w.number(m.amtSrcOper);
        w.number(m.transOper);
    };
    auto writeGenerator = [&](const Generator& g) {
        w.number(g.oper);
        w.number(g.amount);
    };
    chunk("phdr", raw.phdr, [&](const PresetHeader& h) {
        w.name(h.name);
        w.number(h.program);
        w.number(h.bank);
        w.number(h.bagIndex);
        w.number(h.library);
        w.number(h.genre);
        w.number(h.morphology);
    });
    chunk("pbag", raw.pbag, writeBag);
    chunk("pmod", raw.pmod, writeModulator);
    chunk("pgen", raw.pgen, writeGenerator);
    chunk("inst", raw.inst, [&](const InstrumentHeader& h) {
        w.name(h.name);
        w.number(h.bagIndex);
    });
    chunk("ibag", raw.ibag, writeBag);
    chunk("imod", raw.imod, writeModulator);
    chunk("igen", raw.igen, writeGenerator);
    chunk("shdr", raw.shdr, [&](const SampleHeader& h) {
        w.name(h.name);
        w.number(h.start);
        w.number(h.end);
        w.number(h.loopStart);
        w.number(h.loopEnd);
        w.number(h.sampleRate);
        // One byte each, matching the uint8_t and int8_t reads in the shdr parser.
        w.number(h.originalPitch);
        w.number(h.pitchCorrection);
        w.number(h.link);
        w.number(h.type);
    });
    w.endChunk(pdta);

    // Closed last, so the RIFF size covers 'sfbk' and every list, pad bytes included.
    w.endChunk(riff);
    return w.take();
}

}
