/*
 * Calls into FluidSynth, ALSA and PulseAudio go through extern "C" functions defined here under
 * the libraries' own names and signatures, so the program links against no audio library at build
 * time. At its first call each function takes its library's handle from opened<>, which loads the
 * file with dlopen once per library, then resolves the real symbol with dlsym, keeps it in a local
 * static and forwards its arguments. A required library that fails to load, or any function that
 * cannot be found, is reported through installationError. An optional library only leaves a null
 * handle: pulseAvailable() tests that handle, and loadSoundFontsOnOneThread() uses the optional
 * OpenMP runtime when it is present.
 */
#include "sound/AudioLibraries.h"

#include "platform/Bundle.h"

#include <QString>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <pulse/pulseaudio.h>

#include <dlfcn.h>

namespace {

// A library file to load by name. When required is set, a failed load is reported as an
// installation error; otherwise the handle simply stays null.
struct Library {
    const char* file;
    bool required;
};

// The names with the major version the program was built against (VELK_*_LIBRARY, from CMake).
constexpr Library fluidsynth { VELK_FLUIDSYNTH_LIBRARY, true };
constexpr Library alsa { VELK_ALSA_LIBRARY, true };
// Optional: a missing PulseAudio is not reported at load, and pulseAvailable() tells whether it
// loaded.
constexpr Library pulse { VELK_PULSE_LIBRARY, false };
// Optional, and used only to keep OpenMP to one thread in loadSoundFontsOnOneThread().
constexpr Library openMp { VELK_OPENMP_LIBRARY, false };

// Returns the dlopen handle, or null for an optional library that does not load.
void* handle(const Library& library)
{
    // Opened once and never closed: their threads and callbacks may run until the program ends.
    void* opened = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
    // dlerror() is read straight after the failed dlopen, while it still describes that failure.
    if (!opened && library.required)
        installationError(QStringLiteral("cannot load %1: %2")
                              .arg(QString::fromLocal8Bit(library.file), QString::fromLocal8Bit(dlerror())));
    return opened;
}

// Each library is opened at most once, safely from any thread.
template <const Library& library> void* opened()
{
    // The function-local static is initialised once, even when threads race to it. A load that
    // failed stays null and is never tried again.
    static void* const h = handle(library);
    return h;
}

// Function is decltype(&::name), the pointer type of the header's own declaration, so the symbol
// found is called with exactly the declared signature.
template <typename Function, const Library& library> Function resolved(const char* name)
{
    void* h = opened<library>();
    // A library that did not load gets no dlsym call at all: its functions count as missing.
    void* symbol = h ? dlsym(h, name) : nullptr;
    if (!symbol)
        installationError(
            QStringLiteral("%1 has no function %2").arg(QString::fromLocal8Bit(library.file), QLatin1String(name)));
    // Casting the void* from dlsym to a function pointer is the conversion POSIX relies on for
    // dlsym.
    return reinterpret_cast<Function>(symbol);
}

}

// Each function looks the real one up at its first call and keeps it.
#define VELK_FORWARD(library, result, name, parameters, arguments)                                                     \
    result name parameters                                                                                             \
    {                                                                                                                  \
        static const auto real = resolved<decltype(&::name), library>(#name);                                          \
        return real arguments;                                                                                         \
    }

extern "C" {

// Each forwarder keeps the header's name and C linkage, so the program's calls land here rather
// than in the library. The static `real` is resolved thread-safely on the first call and reused
// after that. For example, the first new_fluid_settings() call opens FluidSynth, looks up
// new_fluid_settings and calls it; later calls only call it.
VELK_FORWARD(fluidsynth, fluid_settings_t*, new_fluid_settings, (void), ())
VELK_FORWARD(fluidsynth, void, delete_fluid_settings, (fluid_settings_t * settings), (settings))
VELK_FORWARD(fluidsynth, int, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int value),
    (settings, name, value))
VELK_FORWARD(fluidsynth, int, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double value),
    (settings, name, value))
VELK_FORWARD(fluidsynth, int, fluid_settings_setstr, (fluid_settings_t * settings, const char* name, const char* value),
    (settings, name, value))
VELK_FORWARD(fluidsynth, fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings))
VELK_FORWARD(fluidsynth, void, delete_fluid_synth, (fluid_synth_t * synth), (synth))
VELK_FORWARD(fluidsynth, int, fluid_is_soundfont, (const char* filename), (filename))
VELK_FORWARD(fluidsynth, int, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int resetPresets),
    (synth, filename, resetPresets))
VELK_FORWARD(fluidsynth, int, fluid_synth_program_select,
    (fluid_synth_t * synth, int channel, int soundFont, int bank, int preset),
    (synth, channel, soundFont, bank, preset))
VELK_FORWARD(fluidsynth, int, fluid_synth_count_midi_channels, (fluid_synth_t * synth), (synth))
VELK_FORWARD(fluidsynth, int, fluid_synth_all_sounds_off, (fluid_synth_t * synth, int channel), (synth, channel))
VELK_FORWARD(fluidsynth, int, fluid_synth_noteon, (fluid_synth_t * synth, int channel, int key, int velocity),
    (synth, channel, key, velocity))
VELK_FORWARD(fluidsynth, int, fluid_synth_noteoff, (fluid_synth_t * synth, int channel, int key), (synth, channel, key))
VELK_FORWARD(fluidsynth, int, fluid_synth_write_float,
    (fluid_synth_t * synth, int frames, void* left, int leftOffset, int leftStep, void* right, int rightOffset,
        int rightStep),
    (synth, frames, left, leftOffset, leftStep, right, rightOffset, rightStep))
VELK_FORWARD(fluidsynth, fluid_audio_driver_t*, new_fluid_audio_driver2,
    (fluid_settings_t * settings, fluid_audio_func_t render, void* data), (settings, render, data))
VELK_FORWARD(fluidsynth, void, delete_fluid_audio_driver, (fluid_audio_driver_t * driver), (driver))
VELK_FORWARD(fluidsynth, fluid_log_function_t, fluid_set_log_function,
    (int level, fluid_log_function_t function, void* data), (level, function, data))

VELK_FORWARD(alsa, int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler))
VELK_FORWARD(alsa, const char*, snd_strerror, (int error), (error))

VELK_FORWARD(pulse, pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), ())
VELK_FORWARD(pulse, void, pa_threaded_mainloop_free, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, int, pa_threaded_mainloop_start, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(
    pulse, void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * loop, int waitForAccept), (loop, waitForAccept))
VELK_FORWARD(pulse, pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * loop), (loop))
VELK_FORWARD(pulse, pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name))
VELK_FORWARD(pulse, int, pa_context_connect,
    (pa_context * context, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
    (context, server, flags, api))
VELK_FORWARD(pulse, void, pa_context_disconnect, (pa_context * context), (context))
VELK_FORWARD(pulse, void, pa_context_unref, (pa_context * context), (context))
VELK_FORWARD(pulse, pa_context_state_t, pa_context_get_state, (const pa_context* context), (context))
VELK_FORWARD(pulse, void, pa_context_set_state_callback,
    (pa_context * context, pa_context_notify_cb_t callback, void* data), (context, callback, data))
VELK_FORWARD(pulse, pa_operation*, pa_context_get_sink_info_by_index,
    (pa_context * context, uint32_t index, pa_sink_info_cb_t callback, void* data), (context, index, callback, data))
VELK_FORWARD(pulse, void, pa_operation_unref, (pa_operation * operation), (operation))
VELK_FORWARD(pulse, pa_stream*, pa_stream_new,
    (pa_context * context, const char* name, const pa_sample_spec* format, const pa_channel_map* map),
    (context, name, format, map))
VELK_FORWARD(pulse, void, pa_stream_unref, (pa_stream * stream), (stream))
VELK_FORWARD(pulse, pa_stream_state_t, pa_stream_get_state, (const pa_stream* stream), (stream))
VELK_FORWARD(pulse, uint32_t, pa_stream_get_device_index, (const pa_stream* stream), (stream))
VELK_FORWARD(pulse, int, pa_stream_connect_playback,
    (pa_stream * stream, const char* device, const pa_buffer_attr* attr, pa_stream_flags_t flags,
        const pa_cvolume* volume, pa_stream* syncWith),
    (stream, device, attr, flags, volume, syncWith))
VELK_FORWARD(pulse, int, pa_stream_connect_record,
    (pa_stream * stream, const char* device, const pa_buffer_attr* attr, pa_stream_flags_t flags),
    (stream, device, attr, flags))
VELK_FORWARD(pulse, int, pa_stream_disconnect, (pa_stream * stream), (stream))
VELK_FORWARD(pulse, int, pa_stream_begin_write, (pa_stream * stream, void** data, size_t* bytes), (stream, data, bytes))
VELK_FORWARD(pulse, int, pa_stream_cancel_write, (pa_stream * stream), (stream))
VELK_FORWARD(pulse, int, pa_stream_write,
    (pa_stream * stream, const void* data, size_t bytes, pa_free_cb_t free, int64_t offset, pa_seek_mode_t seek),
    (stream, data, bytes, free, offset, seek))
VELK_FORWARD(pulse, int, pa_stream_peek, (pa_stream * stream, const void** data, size_t* bytes), (stream, data, bytes))
VELK_FORWARD(pulse, int, pa_stream_drop, (pa_stream * stream), (stream))
VELK_FORWARD(pulse, pa_operation*, pa_stream_cork,
    (pa_stream * stream, int cork, pa_stream_success_cb_t callback, void* data), (stream, cork, callback, data))
VELK_FORWARD(pulse, pa_operation*, pa_stream_flush, (pa_stream * stream, pa_stream_success_cb_t callback, void* data),
    (stream, callback, data))
VELK_FORWARD(pulse, const pa_buffer_attr*, pa_stream_get_buffer_attr, (pa_stream * stream), (stream))
VELK_FORWARD(pulse, pa_operation*, pa_stream_set_buffer_attr,
    (pa_stream * stream, const pa_buffer_attr* attr, pa_stream_success_cb_t callback, void* data),
    (stream, attr, callback, data))
VELK_FORWARD(pulse, void, pa_stream_set_state_callback,
    (pa_stream * stream, pa_stream_notify_cb_t callback, void* data), (stream, callback, data))
VELK_FORWARD(pulse, void, pa_stream_set_write_callback,
    (pa_stream * stream, pa_stream_request_cb_t callback, void* data), (stream, callback, data))
VELK_FORWARD(pulse, void, pa_stream_set_read_callback,
    (pa_stream * stream, pa_stream_request_cb_t callback, void* data), (stream, callback, data))
VELK_FORWARD(pulse, void, pa_stream_set_underflow_callback,
    (pa_stream * stream, pa_stream_notify_cb_t callback, void* data), (stream, callback, data))
}

// Loads PulseAudio on the first call and returns true only when dlopen succeeded. A pa_ forwarder
// called while this is false finds no handle and reports its function as missing.
bool AudioLibraries::pulseAvailable() { return opened<pulse>() != nullptr; }

// Loading FluidSynth first brings in its OpenMP dependency. Opening the same file again then
// returns the copy already in the process, not a second runtime.
void AudioLibraries::loadSoundFontsOnOneThread()
{
    // FluidSynth's own OpenMP runtime: opened with FluidSynth, found again here.
    static_cast<void>(opened<fluidsynth>());
    using SetThreads = void (*)(int);
    // Looked up once and kept. It stays null when no OpenMP runtime loads or the symbol is absent,
    // and nothing is changed in that case.
    static void* const symbol = opened<openMp>() ? dlsym(opened<openMp>(), "omp_set_num_threads") : nullptr;
    // Under OpenMP, omp_set_num_threads applies to parallel regions started by the calling thread.
    // It therefore takes effect only when it is called on the thread that then loads the
    // SoundFonts.
    if (symbol)
        reinterpret_cast<SetThreads>(symbol)(1);
}
