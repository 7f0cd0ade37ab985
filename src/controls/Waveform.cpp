/*
 * Drives a sine wave view's level from a frame callback: pulse ramps the amplitude up over
 * risingFrames frames, then a delayed step ramps it down over the given duration, and the callback
 * is removed once the wave is flat. Taps, by a left-button release inside the control or by Space,
 * Return or Enter while it has focus, go to the delegate. setup, run through awakeFromNib, creates
 * the wave view that resizeEvent keeps covering the control; until then no taps count.
 */
#include "controls/Waveform.h"

#include "controls/SineWaveView.h"
#include "controls/WaveformDelegate.h"
#include "ui_kit/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

Waveform::Waveform(QWidget* parent)
    : View(parent)
    , focusRing_(new FocusRing(this))
{
    // Like the kit's buttons: reached with Tab, not taken by a click.
    setFocusPolicy(Qt::TabFocus);
}

// The frame callback captures this, so it is removed here before the control goes away.
Waveform::~Waveform() { stopFrames(); }

void Waveform::awakeFromNib() { setup(); }

void Waveform::setup()
{
    if (waveformView_)
        return;
    waveformView_ = new SineWaveView(this);
    waveformView_->setGeometry(rect());
    waveformView_->setWaveColor(Qt::white);
    waveformView_->setPrimaryWaveLineWidth(3.0);
    waveformView_->setSecondaryWaveLineWidth(1.0);
    waveformView_->setPhaseShift(-1.0);
    waveformView_->setIdleAmplitude(0.0);
    waveformView_->show();

    View::setBackgroundColor(this, QColor(Qt::transparent));
    // The wave view starts out full; the control starts out at rest.
    updateWaveformView();
}

void Waveform::pulse(double duration)
{
    numberOfAnimationFrames_ = risingFrames;
    increasing_ = true;
    animating_ = true;
    // A pulse at least one frame long: the fall divides by its frame count.
    const int fallingFrames = std::max(1, int(duration * 60));
    startFrames();
    // The QPointer drops the falling phase if the control is gone by then. Example: the rise steps
    // 0.6 / 12 = 0.05 per frame, the fall starts 12 / 60 = 0.2 s later whether or not the rise has
    // reached the top, and a duration of 1.0 gives 60 falling frames of 0.01 each.
    delay(risingFrames / 60.0, [self = QPointer<Waveform>(this), fallingFrames] {
        if (!self)
            return;
        self->numberOfAnimationFrames_ = fallingFrames;
        self->increasing_ = false;
        self->animating_ = true;
        self->startFrames();
    });
}

void Waveform::startFrames()
{
    // Registers at most one callback, so a pulse arriving while the wave still moves only resets
    // the counters.
    if (!displayLink_)
        displayLink_ = Scheduler::main().addFrameCallback([this](double) { updateWaveformView(); });
}

void Waveform::stopFrames()
{
    if (displayLink_)
        Scheduler::main().removeFrameCallback(*displayLink_);
    displayLink_.reset();
}

void Waveform::updateWaveformView()
{
    if (animating_ && increasing_) {
        currentAmplitude_ += maxAmplitude / numberOfAnimationFrames_;
        if (currentAmplitude_ >= maxAmplitude)
            animating_ = false;
    } else if (animating_) {
        currentAmplitude_ -= maxAmplitude / numberOfAnimationFrames_;
        if (currentAmplitude_ <= minAmplitude)
            animating_ = false;
    }
    if (waveformView_)
        waveformView_->updateWithLevel(currentAmplitude_);
    // Flat now, and flat until the next pulse.
    if (!animating_ && currentAmplitude_ <= minAmplitude)
        stopFrames();
}

void Waveform::tapAction()
{
    if (delegate_)
        delegate_->waveformTapped();
}

void Waveform::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutSubviews();
}

void Waveform::layoutSubviews()
{
    if (waveformView_)
        waveformView_->setGeometry(rect());
    if (hasFocus())
        placeFocusRing();
}

bool Waveform::takesTaps() const
{
    return waveformView_ && View::isUserInteractionEnabled(this) && !testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The second argument is capped at half the height: a 20-pixel-high control passes 10, a 40-pixel
// one passes 12.
void Waveform::placeFocusRing() { focusRing_->showAround(rect(), std::min(12.0, height() / 2.0)); }

void Waveform::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    placeFocusRing();
}

void Waveform::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    focusRing_->hide();
}

void Waveform::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A key the control cannot answer now goes on to the window; one held down asks once.
    if ((key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) || !takesTaps()) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat())
        tapAction();
}

void Waveform::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press on a set-up, interaction-enabled control is accepted, and only such
    // a press lets the release count as a tap.
    tapStarted_ = waveformView_ && View::isUserInteractionEnabled(this) && event->button() == Qt::LeftButton;
    event->setAccepted(tapStarted_);
}

void Waveform::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = tapStarted_ && rect().contains(event->position().toPoint());
    tapStarted_ = false;
    if (tapped)
        tapAction();
}
