#pragma once

#include "model/Sound.h"
#include "sound/Sampler.h"

#include <cstddef>
#include <memory>

class SoundFontSampler;

// Synthesizers kept ready between games. Making one and loading its sound font is most of what a
// game screen pays before its first note; a sampler given back when its generator goes away is
// handed to the next one, fonts and all, so that a second game costs almost nothing.
class SamplerPool final {
public:
    // How many idle samplers are kept; more only exist while that many generators live at once.
    static constexpr std::size_t mostIdle = 2;

    static SamplerPool& shared();

    SamplerPool();
    ~SamplerPool();
    SamplerPool(const SamplerPool&) = delete;
    SamplerPool& operator=(const SamplerPool&) = delete;

    // A sampler for `sound`: an idle one that holds its sound font already, else any idle one,
    // else a new one. The caller loads the sound into it. It comes back to the pool when its last
    // holder lets go of it (after the audio engine that played it has stopped).
    [[nodiscard]] std::shared_ptr<Sampler> acquire(Sound sound);

    // Makes a sampler with the sound loaded and keeps it idle for the first game, unless an idle
    // one holds that sound's font already or the pool is full. Meant for a worker thread while
    // the user is still in the menus. A font that cannot be loaded is left for the game to report.
    void prepare(Sound sound);

    [[nodiscard]] std::size_t idleCount() const;
    // Lets every idle sampler go.
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;
};
