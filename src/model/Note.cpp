/*
 * Turns notes and naming styles into texts, and texts back into notes. The twelve letters look up
 * their four names in one table indexed by raw value, while `none` has a single localized text in
 * every style. `description` reads the current style from the settings on each call, so its result
 * can change between calls. `named` and `matches` compare a text with every name a note has,
 * whatever the current style.
 */
#include "model/Note.h"

#include "platform/Localization.h"
#include "model/VelkUserDefaults.h"

#include <QHash>

namespace {

// The four spellings of one note; a natural note has the same text in its sharp and flat slots.
struct Names {
    const char16_t* sharp;
    const char16_t* flat;
    const char16_t* solfegeSharp;
    const char16_t* solfegeFlat;
};

// Indexed by raw value; `none` is localized and handled apart.
constexpr std::array<Names, 12> names { {
    { u"F♯", u"G♭", u"Fa♯", u"Sol♭" },
    { u"G", u"G", u"Sol", u"Sol" },
    { u"G♯", u"A♭", u"Sol♯", u"La♭" },
    { u"A", u"A", u"La", u"La" },
    { u"A♯", u"B♭", u"La♯", u"Ti♭" },
    { u"B", u"B", u"Ti", u"Ti" },
    { u"C", u"C", u"Do", u"Do" },
    { u"C♯", u"D♭", u"Do♯", u"Re♭" },
    { u"D", u"D", u"Re", u"Re" },
    { u"D♯", u"E♭", u"Re♯", u"Mi♭" },
    { u"E", u"E", u"Mi", u"Mi" },
    { u"F", u"F", u"Fa", u"Fa" },
} };

QString noneName() { return localized("None"); }

}

std::optional<DisplayMode> DisplayMode::fromRawValue(qint64 rawValue)
{
    // Only 0 to 3 map to a style; any other stored number gives no style.
    if (rawValue < sharps || rawValue > solfegeFlats)
        return std::nullopt;
    return DisplayMode(static_cast<Value>(rawValue));
}

QString DisplayMode::description() const
{
    switch (value_) {
    case sharps:
        return QStringLiteral("♯");
    case flats:
        return QStringLiteral("♭");
    case solfegeSharps:
        return localized("Solfege (♯)");
    case solfegeFlats:
        return localized("Solfege (♭)");
    }
    return {};
}

std::optional<Note> Note::fromRawValue(qint64 rawValue)
{
    if (rawValue < fsharp || rawValue > none)
        return std::nullopt;
    return Note(static_cast<Value>(rawValue));
}

const std::array<Note, 12>& Note::all()
{
    static constexpr std::array<Note, 12> notes { c, csharp, d, dsharp, e, f, fsharp, g, gsharp, a, asharp, b };
    return notes;
}

const std::array<Note, 13>& Note::allWithNone()
{
    static constexpr std::array<Note, 13> notes { c, csharp, d, dsharp, e, f, fsharp, g, gsharp, a, asharp, b, none };
    return notes;
}

std::optional<Note> Note::named(const QString& name)
{
    // The search runs from C to B and then `none`; for example "G♭" and "Fa♯" both stop at F♯.
    for (Note note : allWithNone()) {
        if (note.matches(name))
            return note;
    }
    return std::nullopt;
}

// Examples: C (raw 6) gives 12 % 12 = 0, F (raw 11) gives 17 % 12 = 5, and B (raw 5) gives 11.
int Note::semitonesAboveC() const
{
    // F♯ (0) sits six semitones above C (6); the twelve letters wrap round, `none` comes last.
    return value_ == none ? 12 : (value_ + 6) % 12;
}

// Each name getter tests for `none` first, because its raw value 12 lies one past the table's
// twelve rows.
QString Note::sharpName() const { return value_ == none ? noneName() : QString::fromUtf16(names[value_].sharp); }

QString Note::flatName() const { return value_ == none ? noneName() : QString::fromUtf16(names[value_].flat); }

QString Note::solfegeSharpName() const
{
    return value_ == none ? noneName() : QString::fromUtf16(names[value_].solfegeSharp);
}

QString Note::solfegeFlatName() const
{
    return value_ == none ? noneName() : QString::fromUtf16(names[value_].solfegeFlat);
}

QString Note::name(DisplayMode style) const
{
    switch (style.value()) {
    case DisplayMode::sharps:
        return sharpName();
    case DisplayMode::flats:
        return flatName();
    case DisplayMode::solfegeSharps:
        return solfegeSharpName();
    case DisplayMode::solfegeFlats:
        return solfegeFlatName();
    }
    // A style value outside the four cases falls back to the flat name.
    return flatName();
}

QString Note::description() const { return name(VelkUserDefaults().displayMode()); }

bool Note::matches(const QString& text) const
{
    // The four names of `none` are one localized text: looked up once.
    if (value_ == none)
        return text == noneName();
    // A letter matches its names in all four styles, not only in the style currently set.
    return text == sharpName() || text == flatName() || text == solfegeSharpName() || text == solfegeFlatName();
}

size_t qHash(Note note, size_t seed) noexcept { return ::qHash(note.rawValue(), seed); }
