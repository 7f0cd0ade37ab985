/*
 * Places notes in octaves 0 to 8 and converts pitches to table positions, MIDI numbers and keyed
 * maps. Table position and MIDI number both come from the octave times twelve plus the note's
 * offset above C, and ordering compares those same two parts.
 */
#include "model/Pitch.h"

#include "model/VelkUserDefaults.h"

#include <QByteArray>
#include <algorithm>

const std::vector<Pitch>& Pitch::allPitches()
{
    static const std::vector<Pitch> table = [] {
        std::vector<Pitch> pitches;
        pitches.reserve(108);
        for (int octave = 0; octave <= 8; ++octave) {
            for (Note note : Note::all())
                pitches.push_back({ note, octave });
        }
        return pitches;
    }();
    return table;
}

QString Pitch::noteName() const
{
    return note.description();
}

Pitch Pitch::transposed(int semitones) const
{
    if (note == Note::none || octave < 0 || octave > 8)
        return *this;
    // A4 is 4 * 12 + 9 = 57; moved up by 5 it becomes 62, which is D5 in the table.
    const int index = octave * 12 + note.semitonesAboveC();
    const int moved = std::clamp(index + semitones, 0, 107);
    return allPitches()[static_cast<size_t>(moved)];
}

std::uint8_t Pitch::midiNoteNumber() const
{
    // C4 gives 0 + 5 * 12 = 60, and 36 on cello; C1 (24) drops to 0 on cello and the clamp raises
    // it to 12.
    int number = note.semitonesAboveC() + (octave + 1) * 12;
    if (VelkUserDefaults().sound() == Sound::cello && number >= 24)
        number -= 24;
    return static_cast<std::uint8_t>(std::clamp(number, 12, 255));
}

QVariantMap Pitch::encoded() const
{
    return { { QStringLiteral("note"), note.rawValue() }, { QStringLiteral("octave"), octave } };
}

std::optional<Pitch> Pitch::decoded(const QVariantMap& map)
{
    bool noteOk = false;
    bool octaveOk = false;
    const auto note = Note::fromRawValue(map.value(QStringLiteral("note")).toLongLong(&noteOk));
    const int octave = map.value(QStringLiteral("octave")).toInt(&octaveOk);
    // A missing or non-numeric key leaves its flag false; the octave is not range-checked here.
    if (!noteOk || !octaveOk || !note)
        return std::nullopt;
    return Pitch { *note, octave };
}

std::strong_ordering operator<=>(const Pitch& lhs, const Pitch& rhs)
{
    if (auto byOctave = lhs.octave <=> rhs.octave; byOctave != 0)
        return byOctave;
    // `none` has offset 12, so it sorts above B of the same octave.
    return lhs.note.semitonesAboveC() <=> rhs.note.semitonesAboveC();
}

char* toString(const Pitch& pitch)
{
    return qstrdup((pitch.note.sharpName() + QString::number(pitch.octave)).toUtf8().constData());
}
