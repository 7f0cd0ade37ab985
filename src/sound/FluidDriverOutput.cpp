/*
 * Opens one of FluidSynth's audio drivers with a callback that renders the shared feed straight
 * into the driver's two output buffers. The settings stay owned next to the driver, and the feed
 * pointer handed to the driver lives as long as the object.
 */
#include "sound/FluidDriverOutput.h"

FluidDriverOutput::FluidDriverOutput(std::shared_ptr<AudioFeed> feed)
    : feed_(std::move(feed))
{
}

FluidDriverOutput::~FluidDriverOutput()
{
    // The driver's thread is joined here, before the feed can go.
    driver_.reset();
}

std::unique_ptr<FluidDriverOutput> FluidDriverOutput::open(
    std::shared_ptr<AudioFeed> feed, const QString& driverName, const QString& device, int periodSize, int periodCount)
{
    // The object is made first, so the feed pointer given to the driver is the one the object
    // keeps; on any failure below it is destroyed along with whatever was set up.
    std::unique_ptr<FluidDriverOutput> output(new FluidDriverOutput(std::move(feed)));
    output->settings_.reset(new_fluid_settings());
    fluid_settings_t* settings = output->settings_.get();
    if (!settings)
        return nullptr;
    fluid_settings_setstr(settings, "audio.driver", qPrintable(driverName));
    fluid_settings_setnum(settings, "synth.sample-rate", Sampler::sampleRate);
    fluid_settings_setint(settings, "audio.period-size", periodSize);
    fluid_settings_setint(settings, "audio.periods", periodCount);
    // For driver "alsa" the key becomes "audio.alsa.device"; an empty device leaves FluidSynth's
    // default.
    if (!device.isEmpty())
        fluid_settings_setstr(
            settings, (QStringLiteral("audio.%1.device").arg(driverName)).toUtf8().constData(), qPrintable(device));
    output->driver_.reset(new_fluid_audio_driver2(settings, &FluidDriverOutput::renderFeed, output->feed_.get()));
    if (!output->driver_)
        return nullptr;
    return output;
}

int FluidDriverOutput::renderFeed(void* feed, int frames, int, float*[], int outputCount, float* outputs[])
{
    // The feed renders a left and a right channel, so fewer than two output buffers cannot take
    // it.
    if (outputCount < 2)
        return FLUID_FAILED;
    static_cast<AudioFeed*>(feed)->render(outputs[0], outputs[1], frames);
    return FLUID_OK;
}
