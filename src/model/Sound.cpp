/*
 * Maps each instrument sound to the base name of its SoundFont file and to its localized label,
 * and reads stored numbers back into sounds.
 */
#include "model/Sound.h"

#include "platform/Localization.h"

std::optional<Sound> Sound::fromRawValue(qint64 rawValue)
{
    // Raw values 0 to 5 cover the enum; any other stored number gives no sound.
    if (rawValue < piano || rawValue > sine)
        return std::nullopt;
    return Sound(static_cast<Value>(rawValue));
}

QString Sound::soundFontName() const
{
    // The base names are plain lowercase words and are not localized, because they name files in
    // the bundle.
    switch (value_) {
    case piano:
        return QStringLiteral("piano");
    case guitar:
        return QStringLiteral("guitar");
    case cello:
        return QStringLiteral("cello");
    case flute:
        return QStringLiteral("flute");
    case synth:
        return QStringLiteral("synth");
    case sine:
        return QStringLiteral("sine");
    }
    return {};
}

QString Sound::displayName() const
{
    switch (value_) {
    case piano:
        return localized("Piano");
    case guitar:
        return localized("Guitar");
    case cello:
        return localized("Cello");
    case flute:
        return localized("Flute");
    case synth:
        return localized("Synthesizer");
    case sine:
        return localized("Sine Wave");
    }
    return {};
}
