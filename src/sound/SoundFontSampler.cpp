#include "sound/SoundFontSampler.h"

#include "platform/Bundle.h"
#include "sound/AudioLibraries.h"
#include "sound/AudioLibraryLog.h"

#include <QFile>

#include <algorithm>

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

    // Nothing of the sound before goes on sounding in the new one, nor starts in it: no one
    // renders a sampler while it is given a sound.
    applied_.store(queued_.load());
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
    enqueue({ NoteEvent::Kind::on, note, velocity, channel });
}

void SoundFontSampler::stopNote(std::uint8_t note, std::uint8_t channel)
{
    enqueue({ NoteEvent::Kind::off, note, 0, channel });
}

// Queued like a note, so that the notes before it end before any of their signal is rendered.
void SoundFontSampler::allSoundsOff() { enqueue({ NoteEvent::Kind::allOff, 0, 0, 0 }); }

void SoundFontSampler::enqueue(NoteEvent event)
{
    const std::size_t queued = queued_.load(std::memory_order_relaxed);
    if (queued - applied_.load(std::memory_order_acquire) >= queueLength) {
        // Nothing renders this sampler (no sound device): the note goes to the synthesizer at once.
        apply(event);
        return;
    }
    queue_[queued % queueLength] = event;
    queued_.store(queued + 1, std::memory_order_release);
}

void SoundFontSampler::apply(const NoteEvent& event)
{
    switch (event.kind) {
    case NoteEvent::Kind::on:
        fluid_synth_noteon(synth_.get(), event.channel, event.note, event.velocity);
        break;
    case NoteEvent::Kind::off:
        fluid_synth_noteoff(synth_.get(), event.channel, event.note);
        break;
    case NoteEvent::Kind::allOff:
        fluid_synth_all_sounds_off(synth_.get(), -1);
        break;
    }
}

void SoundFontSampler::applyQueued()
{
    const std::size_t queued = queued_.load(std::memory_order_acquire);
    std::size_t applied = applied_.load(std::memory_order_relaxed);
    for (; applied < queued; ++applied)
        apply(queue_[applied % queueLength]);
    applied_.store(applied, std::memory_order_release);
}

void SoundFontSampler::render(float* left, float* right, int frames)
{
    applyQueued();
    fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
    // Without voices the synthesizer writes exact zeros. Read off the signal rather than asked of
    // the synthesizer, whose lock the main thread may hold while it strikes a note.
    const auto sounds = [](float sample) { return sample != 0.0f; };
    sounding_.store(std::any_of(left, left + frames, sounds) || std::any_of(right, right + frames, sounds),
        std::memory_order_relaxed);
}
