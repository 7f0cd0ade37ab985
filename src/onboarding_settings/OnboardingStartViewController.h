#pragma once

#include "platform/Scheduler.h"
#include "ui_kit/ViewController.h"

#include <optional>

class QLabel;
class SineWaveView;

// The first page of the onboarding: a greeting over a wave that swells and ebbs while the page is
// in sight.
class OnboardingStartViewController : public ViewController {
    Q_OBJECT

public:
    static constexpr double amplitudeStep = 0.004;

    explicit OnboardingStartViewController(QObject* parent = nullptr);
    ~OnboardingStartViewController() override;

    [[nodiscard]] SineWaveView* waveform() const { return waveform_; }
    [[nodiscard]] double currentAmplitude() const { return currentAmplitude_; }
    [[nodiscard]] bool increasing() const { return increasing_; }

    // The wave moves on every frame between these calls; the onboarding starts it while the page is
    // in sight and stops it otherwise, so that nothing is drawn for a page nobody sees.
    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return displayLink_.has_value(); }

    // One frame: the level climbs to 0.7, then swings between 0.3 and 0.7.
    void updateWaveformView();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    SineWaveView* waveform_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    double currentAmplitude_ = 0;
    bool increasing_ = true;
    std::optional<Scheduler::Id> displayLink_;
};
