/*
 * Turns off FluidSynth's error, warning, info and debug messages and sends ALSA's to a handler
 * that drops them, once however many threads call it.
 */
#include "sound/FluidHandles.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) { }

}

void silenceAudioLibraryMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : { FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG })
            fluid_set_log_function(level, nullptr, nullptr);
        snd_lib_error_set_handler(&ignoreAlsaError);
    });
}
