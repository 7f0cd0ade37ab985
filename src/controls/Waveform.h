#pragma once

#include "platform/Scheduler.h"
#include "ui_kit/View.h"

class FocusRing;
class SineWaveView;
class WaveformDelegate;

// The wave the game screen shows while a question sounds: a pulse swells it quickly and lets it die
// away, stepped frame by frame by the scheduler's frame clock; a tap asks the delegate to replay. It
// takes the keyboard focus with Tab, shows the focus ring while it has it, and Space or Return then
// asks for the replay as a tap does, and only when a tap would.
// Once the wave lies flat it leaves the frame clock until the next pulse: a flat line looks the same
// at every phase, and redrawing it would repaint the screen behind it at every frame.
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
    // The ring shown round the control while it has the keyboard focus.
    [[nodiscard]] FocusRing* focusRing() const { return focusRing_; }
    // Whether the control is stepped by the frame clock now: from a pulse until the wave lies flat.
    [[nodiscard]] bool isSteppedByFrames() const { return displayLink_.has_value(); }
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Keeps the wave view covering the control.
    virtual void layoutSubviews();

private:
    void startFrames();
    void stopFrames();
    // Whether a tap would reach the control now: it is set up, takes touches, and neither it nor a
    // view around it is faded out or shut off.
    [[nodiscard]] bool takesTaps() const;
    void placeFocusRing();

    SineWaveView* waveformView_ = nullptr;
    FocusRing* focusRing_ = nullptr;
    int numberOfAnimationFrames_ = risingFrames;
    double currentAmplitude_ = 0;
    bool increasing_ = true;
    bool animating_ = false;
    WaveformDelegate* delegate_ = nullptr;
    std::optional<Scheduler::Id> displayLink_;
    bool tapStarted_ = false;
};
