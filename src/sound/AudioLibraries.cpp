#include "sound/AudioLibraries.h"

#include "platform/Bundle.h"

#include <QString>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <pulse/pulseaudio.h>

#include <dlfcn.h>

namespace {

struct Library {
    const char* file;
    bool required;
};

// The names with the major version the program was built against (VELK_*_LIBRARY, from CMake).
constexpr Library fluidsynth { VELK_FLUIDSYNTH_LIBRARY, true };
constexpr Library alsa { VELK_ALSA_LIBRARY, true };
constexpr Library pulse { VELK_PULSE_LIBRARY, false };
constexpr Library openMp { VELK_OPENMP_LIBRARY, false };

void* handle(const Library& library)
{
    // Opened once and never closed: their threads and callbacks may run until the program ends.
    void* opened = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
    if (!opened && library.required)
        installationError(QStringLiteral("cannot load %1: %2")
                              .arg(QString::fromLocal8Bit(library.file), QString::fromLocal8Bit(dlerror())));
    return opened;
}

// Each library is opened at most once, safely from any thread.
template <const Library& library> void* opened()
{
    static void* const h = handle(library);
    return h;
}

template <typename Function, const Library& library> Function resolved(const char* name)
{
    void* h = opened<library>();
    void* symbol = h ? dlsym(h, name) : nullptr;
    if (!symbol)
        installationError(
            QStringLiteral("%1 has no function %2").arg(QString::fromLocal8Bit(library.file), QLatin1String(name)));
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

VELK_FORWARD(pulse, pa_mainloop*, pa_mainloop_new, (void), ())
VELK_FORWARD(pulse, void, pa_mainloop_free, (pa_mainloop * loop), (loop))
VELK_FORWARD(pulse, pa_mainloop_api*, pa_mainloop_get_api, (pa_mainloop * loop), (loop))
VELK_FORWARD(pulse, int, pa_mainloop_prepare, (pa_mainloop * loop, int timeout), (loop, timeout))
VELK_FORWARD(pulse, int, pa_mainloop_poll, (pa_mainloop * loop), (loop))
VELK_FORWARD(pulse, int, pa_mainloop_dispatch, (pa_mainloop * loop), (loop))
VELK_FORWARD(pulse, pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name))
VELK_FORWARD(pulse, int, pa_context_connect,
    (pa_context * context, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
    (context, server, flags, api))
VELK_FORWARD(pulse, void, pa_context_disconnect, (pa_context * context), (context))
VELK_FORWARD(pulse, void, pa_context_unref, (pa_context * context), (context))
VELK_FORWARD(pulse, pa_context_state_t, pa_context_get_state, (const pa_context* context), (context))
VELK_FORWARD(pulse, pa_operation*, pa_context_get_sink_input_info_list,
    (pa_context * context, pa_sink_input_info_cb_t callback, void* data), (context, callback, data))
VELK_FORWARD(pulse, pa_operation*, pa_context_get_sink_info_by_index,
    (pa_context * context, uint32_t index, pa_sink_info_cb_t callback, void* data), (context, index, callback, data))
VELK_FORWARD(pulse, pa_operation_state_t, pa_operation_get_state, (const pa_operation* operation), (operation))
VELK_FORWARD(pulse, void, pa_operation_unref, (pa_operation * operation), (operation))
VELK_FORWARD(pulse, const char*, pa_proplist_gets, (const pa_proplist* list, const char* key), (list, key))
}

bool AudioLibraries::pulseAvailable() { return opened<pulse>() != nullptr; }

void AudioLibraries::loadSoundFontsOnOneThread()
{
    // FluidSynth's own OpenMP runtime: opened with FluidSynth, found again here.
    static_cast<void>(opened<fluidsynth>());
    using SetThreads = void (*)(int);
    static void* const symbol = opened<openMp>() ? dlsym(opened<openMp>(), "omp_set_num_threads") : nullptr;
    if (symbol)
        reinterpret_cast<SetThreads>(symbol)(1);
}
