/*
 * Names each scale and lists its notes as the scale built on C, rising from C. `custom` has no
 * fixed notes, and two of the minor forms share one list.
 */
#include "model/Scale.h"

#include "platform/Localization.h"

std::optional<Scale> Scale::fromRawValue(qint64 rawValue)
{
    // Raw values 0 to 9 cover the enum from `custom` to `chromatic`; any other number gives no
    // scale.
    if (rawValue < custom || rawValue > chromatic)
        return std::nullopt;
    return Scale(static_cast<Value>(rawValue));
}

const std::array<Scale, 10>& Scale::allCases()
{
    // The order is the same as the enum's, so a scale's raw value is its index here.
    static constexpr std::array<Scale, 10> scales { custom, major, naturalMinor, melodicMinorAscending,
        melodicMinorDescending, harmonicMinor, pentatonic, blues, wholeTone, chromatic };
    return scales;
}

QString Scale::name() const
{
    switch (value_) {
    case custom:
        return localized("Custom");
    case major:
        return localized("Major");
    case naturalMinor:
        return localized("Natural Minor");
    case melodicMinorAscending:
        return localized("Melodic Minor Ascending");
    case melodicMinorDescending:
        return localized("Melodic Minor Descending");
    case harmonicMinor:
        return localized("Harmonic Minor");
    case pentatonic:
        return localized("Pentatonic");
    case blues:
        return localized("Blues");
    case wholeTone:
        return localized("Whole Tone");
    case chromatic:
        return localized("Chromatic");
    }
    return {};
}

std::vector<Note> Scale::notes() const
{
    switch (value_) {
    case custom:
        return {};
    case major:
        return { Note::c, Note::d, Note::e, Note::f, Note::g, Note::a, Note::b };
    case naturalMinor:
    case melodicMinorDescending:
        // Written with sharps: D♯, G♯ and A♯ are the lowered third, sixth and seventh, the same
        // keys as E♭, A♭ and B♭.
        return { Note::c, Note::d, Note::dsharp, Note::f, Note::g, Note::gsharp, Note::asharp };
    case melodicMinorAscending:
        return { Note::c, Note::d, Note::dsharp, Note::f, Note::g, Note::a, Note::b };
    case harmonicMinor:
        // Only the seventh is raised, which leaves an augmented second from G♯ up to B.
        return { Note::c, Note::d, Note::dsharp, Note::f, Note::g, Note::gsharp, Note::b };
    case pentatonic:
        return { Note::c, Note::d, Note::e, Note::g, Note::a };
    case blues:
        return { Note::c, Note::dsharp, Note::f, Note::fsharp, Note::g, Note::asharp };
    case wholeTone:
        return { Note::c, Note::d, Note::e, Note::fsharp, Note::gsharp, Note::asharp };
    case chromatic:
        // Copies the twelve notes of `Note::all`, from C to B.
        return { Note::all().begin(), Note::all().end() };
    }
    return {};
}
