/*
 * Keeps up to mostIdle loaded FluidSynth samplers between games, all behind one mutex. acquire()
 * hands one out in a shared pointer whose deleter puts it back in the idle list, or frees it when
 * that list is full or the pool's state is gone. prepare() loads one ahead of time on any thread.
 * The state sits in its own shared object so that those deleters can hold it weakly.
 */
#include "sound/SamplerPool.h"

#include "platform/Bundle.h"
#include "sound/SoundFontSampler.h"

#include <QString>

#include <algorithm>
#include <mutex>
#include <vector>

// Reached weakly by the deleter of every sampler handed out. The mutex guards idle, which acquire,
// prepare, those deleters, idleCount and clear reach from different threads.
struct SamplerPool::State {
    std::mutex mutex;
    std::vector<std::unique_ptr<SoundFontSampler>> idle;
};

SamplerPool& SamplerPool::shared()
{
    static SamplerPool pool;
    return pool;
}

SamplerPool::SamplerPool()
    : state_(std::make_shared<State>())
{
}

SamplerPool::~SamplerPool() = default;

std::shared_ptr<Sampler> SamplerPool::acquire(Sound sound)
{
    std::unique_ptr<SoundFontSampler> sampler;
    {
        std::lock_guard lock(state_->mutex);
        auto& idle = state_->idle;
        if (!idle.empty()) {
            const auto path = Bundle::main().path(sound.soundFontName(), QStringLiteral("sf2"));
            // The path is looked up once. A sound whose font is missing matches no candidate and
            // takes the first idle sampler.
            auto chosen = std::find_if(idle.begin(), idle.end(),
                [&](const auto& candidate) { return path && candidate->holdsSoundFont(*path); });
            if (chosen == idle.end())
                chosen = idle.begin();
            sampler = std::move(*chosen);
            idle.erase(chosen);
        }
    }
    if (!sampler)
        sampler = std::make_unique<SoundFontSampler>();
    // A sampler given back after the pool is gone (at the end of the program) is simply freed.
    return std::shared_ptr<Sampler>(sampler.release(), [pool = std::weak_ptr(state_)](Sampler* returned) {
        // Owned again as the type it was made as. Declared before the lock, so a sampler that is
        // not kept is freed after the mutex is released.
        std::unique_ptr<SoundFontSampler> owned(static_cast<SoundFontSampler*>(returned));
        if (auto state = pool.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->idle.size() < mostIdle)
                state->idle.push_back(std::move(owned));
        }
    });
}

void SamplerPool::prepare(Sound sound)
{
    const auto path = Bundle::main().path(sound.soundFontName(), QStringLiteral("sf2"));
    const auto ready = [&] {
        std::lock_guard lock(state_->mutex);
        return state_->idle.size() >= mostIdle
            || std::any_of(state_->idle.begin(), state_->idle.end(),
                [&](const auto& idle) { return path && idle->holdsSoundFont(*path); });
    };
    if (ready())
        return;
    auto sampler = std::make_unique<SoundFontSampler>();
    if (sampler->loadSoundBankInstrument(sound.soundFontName(), sound.preset(), Bundle::main()))
        return;
    std::lock_guard lock(state_->mutex);
    if (state_->idle.size() < mostIdle)
        state_->idle.push_back(std::move(sampler));
}

std::size_t SamplerPool::idleCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
}

void SamplerPool::clear()
{
    // Declared before the lock, so the dropped samplers are destroyed only after the mutex is
    // released.
    std::vector<std::unique_ptr<SoundFontSampler>> dropped;
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->idle);
}
