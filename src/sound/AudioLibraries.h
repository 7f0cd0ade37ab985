#pragma once

// FluidSynth, ALSA and the PulseAudio client library are opened at their first use, not when the
// program starts: FluidSynth alone brings some forty libraries of its own (JACK, SDL, codecs),
// whose loading and linking at start-up cost as much as all of Qt, for sound that is needed only
// once a game opens. This file defines the library functions the program calls; each finds the
// real one at its first call. A library that cannot be opened then is an installation error,
// except PulseAudio's, which is asked about first.
namespace AudioLibraries {

// Whether the PulseAudio client library can be opened.
[[nodiscard]] bool pulseAvailable();

// FluidSynth reads sound-font samples with a team of OpenMP threads; for fonts of a few megabytes
// the team costs more than it saves, ten times more on a busy machine. Limits the calling thread
// to one.
void loadSoundFontsOnOneThread();

}
