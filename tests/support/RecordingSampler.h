/*
 * Stands in for a sampler in tests. Each load, note start and note stop lands in public fields for
 * the test to read back, with notes stamped by the main scheduler's current time. Render only
 * counts its calls and writes silence.
 */
#pragma once

#include "platform/Scheduler.h"
#include "sound/Sampler.h"

#include <QList>

#include <algorithm>
#include <atomic>
#include <vector>

// A sampler that plays nothing and writes down what it is told, with the scheduler's time.
class RecordingSampler final : public Sampler {
public:
    struct Note {
        int number;
        int velocity;
        int channel;
        double time;
    };

    QString loadedName;
    // Stays -1 until the first load, so a test can tell no load at all from a load of preset 0.
    int loadedPreset = -1;
    int loadCount = 0;
    std::vector<Note> noteOns;
    std::vector<Note> noteOffs;
    // Written by the audio engine's thread.
    std::atomic<int> renderCalls = 0;
    std::atomic<int> lastRenderFrames = 0;

    std::optional<QString> loadSoundBankInstrument(const QString& name, int preset, const Bundle&) override
    {
        loadedName = name;
        loadedPreset = preset;
        ++loadCount;
        return std::nullopt;
    }

    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) override
    {
        noteOns.push_back({ note, velocity, channel, Scheduler::main().now() });
    }

    void stopNote(std::uint8_t note, std::uint8_t channel) override
    {
        // A stop carries no velocity, so 0 fills that slot of the Note.
        noteOffs.push_back({ note, 0, channel, Scheduler::main().now() });
    }

    void render(float* left, float* right, int frames) override
    {
        ++renderCalls;
        lastRenderFrames = frames;
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    }

    // Only the note numbers, in call order, ready to compare against a list.
    [[nodiscard]] static QList<int> numbers(const std::vector<Note>& notes)
    {
        QList<int> result;
        for (const Note& note : notes)
            result.append(note.number);
        return result;
    }
};
