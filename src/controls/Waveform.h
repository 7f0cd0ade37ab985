#pragma once

#include "platform/Scheduler.h"
#include "ui_kit/View.h"

class SineWaveView;
class WaveformDelegate;

// The wave the game screen shows while a question sounds: a pulse swells it quickly and lets it die
// away, stepped frame by frame by the scheduler's frame clock; a tap asks the delegate to replay.
class Waveform : public View {
    Q_OBJECT

public:
    explicit Waveform(QWidget* parent = nullptr);
    ~Waveform() override;

    static constexpr double minAmplitude = 0;
    static constexpr double maxAmplitude = 0.6;
    // A pulse rises for this many frames, then falls for duration x 60 frames.
    static constexpr int risingFrames = 12;

    [[nodiscard]] SineWaveView* waveformView() const { return waveformView_; }
    [[nodiscard]] int numberOfAnimationFrames() const { return numberOfAnimationFrames_; }
    [[nodiscard]] double currentAmplitude() const { return currentAmplitude_; }
    [[nodiscard]] bool increasing() const { return increasing_; }
    [[nodiscard]] bool animating() const { return animating_; }
    [[nodiscard]] WaveformDelegate* delegate() const { return delegate_; }
    // Not owned: the screen that owns the control.
    void setDelegate(WaveformDelegate* delegate) { delegate_ = delegate; }

    // Called once by the layout when it has created the control; runs setup().
    virtual void awakeFromNib();
    virtual void setup();
    // A swell followed by a decay lasting about `duration` seconds (at least one frame).
    virtual void pulse(double duration);
    virtual void tapAction();
    virtual void updateWaveformView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keeps the wave view covering the control.
    virtual void layoutSubviews();

private:
    SineWaveView* waveformView_ = nullptr;
    int numberOfAnimationFrames_ = risingFrames;
    double currentAmplitude_ = 0;
    bool increasing_ = true;
    bool animating_ = false;
    WaveformDelegate* delegate_ = nullptr;
    std::optional<Scheduler::Id> displayLink_;
    bool tapStarted_ = false;
};
