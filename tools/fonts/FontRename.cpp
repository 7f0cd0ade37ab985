/*
 * Rebuilds a font's naming table so that it names the given family. fontRenamed checks the table
 * directory and reads every record of the old naming table, dropping the family-related ones. It
 * then adds new family, full and PostScript names for two platforms, sorts the records and builds
 * a fresh table. The new table is appended to a copy of the font, and the directory entry is
 * pointed at it. The small helpers do the big-endian reading, writing and checksum work.
 */
#include "FontRename.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// Reads at `at` with no bound check of its own, so every caller checks the size first.
quint16 read16(const QByteArray& data, qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); }

quint32 read32(const QByteArray& data, qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); }

// Appends two bytes, while write32 overwrites four bytes in place, so write32's offset must
// already lie inside `data`.
void put16(QByteArray& data, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    data.append(bytes, 2);
}

void write32(QByteArray& data, qsizetype at, quint32 value) { qToBigEndian(value, data.data() + at); }

struct NameRecord {
    quint16 platform;
    quint16 encoding;
    quint16 language;
    quint16 nameId;
    QByteArray text;
};

// Name identifiers that say which family a font belongs to; every other record is kept as it is.
constexpr std::array<quint16, 8> familyNameIds { 1, 3, 4, 6, 16, 17, 21, 22 };

// Platform 1 gets one Latin-1 byte per character. Any other platform gets big-endian UTF-16 code
// units, so "Ab" becomes the bytes 00 41 00 62.
QByteArray encoded(const QString& text, quint16 platform)
{
    if (platform == 1)
        return text.toLatin1();
    QByteArray utf16;
    for (QChar c : text)
        put16(utf16, c.unicode());
    return utf16;
}

// Sums the big-endian 32-bit words after zero-padding to a multiple of four, wrapping modulo 2^32.
// A 6-byte table gets 2 zero bytes and is summed as two words.
quint32 tableChecksum(const QByteArray& table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += read32(padded, i);
    return sum;
}

}

std::optional<QByteArray> fontRenamed(const QByteArray& font, const QString& family)
{
    // The table directory: a 12-byte header, then 16 bytes per table (tag, checksum, offset, length).
    if (font.size() < 12)
        return std::nullopt;
    const quint32 version = read32(font, 0);
    if (version != 0x00010000 && version != 0x4F54544F)
        return std::nullopt;
    const quint16 tableCount = read16(font, 4);
    // Entries are 16 bytes each from offset 12, so a font with 10 tables must hold at least 172
    // bytes.
    if (font.size() < 12 + 16 * qsizetype(tableCount))
        return std::nullopt;
    std::optional<qsizetype> nameEntry;
    // The loop does not stop at a match, so if "name" appears twice, the last entry is the one
    // rewritten.
    for (quint16 i = 0; i < tableCount; ++i) {
        if (font.mid(12 + 16 * i, 4) == "name")
            nameEntry = 12 + 16 * i;
    }
    if (!nameEntry)
        return std::nullopt;
    const quint32 nameOffset = read32(font, *nameEntry + 8);
    const quint32 nameLength = read32(font, *nameEntry + 12);
    // The sum is taken in 64 bits so that a large offset plus a length cannot wrap past the check.
    // At least 6 bytes are needed for the header read next.
    if (nameLength < 6 || quint64(nameOffset) + nameLength > quint64(font.size()))
        return std::nullopt;
    const QByteArray names = font.mid(nameOffset, nameLength);
    const quint16 recordCount = read16(names, 2);
    const quint16 storage = read16(names, 4);
    if (6 + 12 * qsizetype(recordCount) > names.size())
        return std::nullopt;

    std::vector<NameRecord> records;
    for (quint16 i = 0; i < recordCount; ++i) {
        const qsizetype at = 6 + 12 * qsizetype(i);
        NameRecord record { read16(names, at), read16(names, at + 2), read16(names, at + 4), read16(names, at + 6),
            {} };
        const quint16 length = read16(names, at + 8);
        const quint32 offset = storage + quint32(read16(names, at + 10));
        // Every record's text must lie inside the table, even a record that is dropped next;
        // otherwise the whole font is refused.
        if (quint64(offset) + length > quint64(names.size()))
            return std::nullopt;
        if (std::find(familyNameIds.begin(), familyNameIds.end(), record.nameId) != familyNameIds.end())
            continue;
        record.text = names.mid(offset, length);
        records.push_back(std::move(record));
    }
    QString postScriptName = family;
    postScriptName.remove(QLatin1Char(' '));
    // Four records (ids 1, 3, 4, 6) go in for each of the two platform, encoding and language
    // triples, eight in all. Ids 16, 17, 21 and 22 are removed and not replaced.
    for (const auto& [platform, encoding, language] : { std::array<quint16, 3> { 1, 0, 0 }, { 3, 1, 0x409 } }) {
        for (const auto& [nameId, text] :
            { std::pair<quint16, QString> { 1, family }, { 3, family }, { 4, family }, { 6, postScriptName } })
            records.push_back({ platform, encoding, language, nameId, encoded(text, platform) });
    }
    std::sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
            < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });

    QByteArray table;
    put16(table, 0);
    put16(table, quint16(records.size()));
    // Strings start right after the records: 10 records give 6 + 120 = 126. Each record's offset
    // counts from there, in the order the strings are appended.
    put16(table, quint16(6 + 12 * records.size()));
    QByteArray strings;
    for (const NameRecord& record : records) {
        put16(table, record.platform);
        put16(table, record.encoding);
        put16(table, record.language);
        put16(table, record.nameId);
        put16(table, quint16(record.text.size()));
        put16(table, quint16(strings.size()));
        strings.append(record.text);
    }
    table.append(strings);

    // The new table goes at the end, aligned to four bytes; the old one stays unused in place.
    QByteArray renamed = font;
    // A 1001-byte font gets 3 zero bytes, and the table starts at 1004. The padding after the
    // table is not counted in the stored length.
    renamed.append(QByteArray((4 - renamed.size() % 4) % 4, '\0'));
    const qsizetype newOffset = renamed.size();
    renamed.append(table);
    renamed.append(QByteArray((4 - renamed.size() % 4) % 4, '\0'));
    // Overwrites the checksum, offset and length at +4, +8 and +12 of the directory entry.
    write32(renamed, *nameEntry + 4, tableChecksum(table));
    write32(renamed, *nameEntry + 8, quint32(newOffset));
    write32(renamed, *nameEntry + 12, quint32(table.size()));
    return renamed;
}
