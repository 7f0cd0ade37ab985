/*
 * Builds a one-sample font holding a looped 440 Hz sine at key 69. It has one instrument covering
 * every key and one preset at the given program in bank 0.
 */
#include "SoundFont.h"

#include <cmath>
#include <numbers>

namespace sf2 {

namespace {

    // 440 Hz at 44100 Hz makes exactly 440 periods a second, so a one-second loop joins without a click.
    constexpr uint32_t sampleRate = 44100;
    constexpr double frequency = 440.0;
    constexpr uint8_t rootKey = 69;
    constexpr uint32_t loopLength = sampleRate;
    // Interpolating players read a few points on either side of the loop; the wave continues there.
    constexpr uint32_t guardPoints = 8;
    // 80 percent of full scale, about 26214, which leaves headroom below the 16-bit limit of
    // 32767.
    constexpr double peak = 0.8 * 32767.0;

    // Negative values are stored as their 16-bit two's complement: 0.25 s gives 1200 × −2 = −2400,
    // and 0.005 s gives about −9173.
    uint16_t timecents(double seconds)
    {
        return static_cast<uint16_t>(static_cast<int16_t>(std::lround(1200.0 * std::log2(seconds))));
    }

}

SoundFont makeSineFont(uint16_t program)
{
    SoundFont font;
    setInfoText(font, { 'I', 'N', 'A', 'M' }, "Sine");
    setInfoText(font, { 'I', 'S', 'F', 'T' }, "velk sf2cut");

    Sample sine;
    sine.name = "Sine A4";
    sine.sampleRate = sampleRate;
    sine.originalPitch = rootKey;
    sine.loopStart = guardPoints;
    sine.loopEnd = guardPoints + loopLength;
    // 8 + 44100 + 8 = 44116 points. The phase keeps running past loopEnd, so the points after the
    // loop equal those after loopStart.
    sine.data.resize(guardPoints + loopLength + guardPoints);
    for (size_t n = 0; n < sine.data.size(); ++n) {
        double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(n) / sampleRate;
        sine.data[n] = static_cast<int16_t>(std::lround(peak * std::sin(phase)));
    }
    font.samples.push_back(std::move(sine));

    Zone zone;
    // Under the SF2 standard, keyRange holds the low key in the low byte and the high key in the
    // high byte (here 0..127), and sampleModes 1 loops continuously.
    zone.generators = {
        { gen::keyRange, 127 << 8 },
        { gen::attackVolEnv, timecents(0.005) },
        { gen::sustainVolEnv, 0 },
        { gen::releaseVolEnv, timecents(0.25) },
        { gen::sampleModes, 1 },
        { gen::sampleID, 0 },
    };
    font.instruments.push_back(Instrument { "Sine", { zone } });

    Zone presetZone;
    presetZone.generators = { { gen::instrument, 0 } };
    font.presets.push_back(Preset { "Sine Wave", program, 0, 0, 0, 0, { presetZone } });
    return font;
}

}
