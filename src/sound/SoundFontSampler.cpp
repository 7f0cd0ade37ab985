#include "sound/SoundFontSampler.h"

#include "platform/Bundle.h"
#include "sound/AudioLibraries.h"
#include "sound/AudioLibraryLog.h"

#include <QFile>

SoundFontSampler::SoundFontSampler()
{
    AudioLibraryLog::capture();
    settings_.reset(new_fluid_settings());
    if (!settings_)
        installationError(QStringLiteral("cannot create the FluidSynth settings"));
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings_.get(), "synth.gain", gain);
    fluid_settings_setint(settings_.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings_.get(), "synth.polyphony", polyphony);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_)
        installationError(QStringLiteral("cannot create the FluidSynth synthesizer"));
}

std::optional<QString> SoundFontSampler::loadSoundBankInstrument(const QString& name, int preset, const Bundle& bundle)
{
    const QString file = name + QStringLiteral(".sf2");
    const auto path = bundle.path(name, QStringLiteral("sf2"));
    if (!path)
        return QStringLiteral("sound font \"%1\" is missing from %2").arg(file, bundle.resourcePath());

    // Nothing of the sound before goes on sounding in the new one.
    fluid_synth_all_sounds_off(synth_.get(), -1);

    int id = FLUID_FAILED;
    if (const auto loaded = soundFonts_.find(*path); loaded != soundFonts_.end()) {
        id = loaded->second;
    } else {
        const QByteArray encodedPath = QFile::encodeName(*path);
        // Checked first, so that no other loader of FluidSynth's (DLS) gets a say about a broken
        // file.
        if (!fluid_is_soundfont(encodedPath.constData()))
            return QStringLiteral("sound font \"%1\" is no SoundFont 2 file (%2)").arg(file, *path);
        AudioLibraries::loadSoundFontsOnOneThread();
        id = fluid_synth_sfload(synth_.get(), encodedPath.constData(), 0);
        if (id == FLUID_FAILED)
            return QStringLiteral("sound font \"%1\" cannot be read (%2)").arg(file, *path);
        soundFonts_.emplace(*path, id);
    }
    // Every channel plays the instrument, so a note sounds whatever channel it is struck on.
    for (int channel = 0; channel < fluid_synth_count_midi_channels(synth_.get()); ++channel) {
        if (fluid_synth_program_select(synth_.get(), channel, id, 0, preset) != FLUID_OK)
            return QStringLiteral("sound font \"%1\" has no preset %2 in bank 0 (%3)").arg(file).arg(preset).arg(*path);
    }
    return std::nullopt;
}

void SoundFontSampler::startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel)
{
    fluid_synth_noteon(synth_.get(), channel, note, velocity);
}

void SoundFontSampler::stopNote(std::uint8_t note, std::uint8_t channel)
{
    fluid_synth_noteoff(synth_.get(), channel, note);
}

void SoundFontSampler::render(float* left, float* right, int frames)
{
    fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
}
