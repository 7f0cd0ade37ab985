#include "sound/AudioEngine.h"

AudioEngine::~AudioEngine() { stop(); }

void AudioEngine::setOutput(std::shared_ptr<Sampler> sampler) { output_ = std::move(sampler); }

bool AudioEngine::start()
{
    if (isRunning())
        return true;
    if (!output_)
        return false;
    silenceAudioLibraryMessages();
    playing_ = output_;
    for (const char* driver : { "pulseaudio", "alsa" }) {
        FluidSettings settings(new_fluid_settings());
        if (!settings)
            break;
        fluid_settings_setstr(settings.get(), "audio.driver", driver);
        fluid_settings_setnum(settings.get(), "synth.sample-rate", Sampler::sampleRate);
        fluid_settings_setint(settings.get(), "audio.period-size", periodSize);
        fluid_settings_setint(settings.get(), "audio.periods", periodCount);
        FluidAudioDriver opened(new_fluid_audio_driver2(settings.get(), &AudioEngine::renderOutput, this));
        if (opened) {
            settings_ = std::move(settings);
            driver_ = std::move(opened);
            driverName_ = QString::fromLatin1(driver);
            return true;
        }
    }
    playing_.reset();
    return false;
}

void AudioEngine::stop()
{
    // The driver's thread is joined here, so nothing reads the sampler afterwards.
    driver_.reset();
    settings_.reset();
    playing_.reset();
    driverName_.clear();
}

int AudioEngine::renderOutput(void* engine, int frames, int, float*[], int outputCount, float* outputs[])
{
    auto* self = static_cast<AudioEngine*>(engine);
    if (outputCount < 2)
        return FLUID_FAILED;
    self->playing_->render(outputs[0], outputs[1], frames);
    return FLUID_OK;
}
