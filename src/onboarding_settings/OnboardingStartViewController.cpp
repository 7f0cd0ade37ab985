/*
 * Builds the welcome page: a title and a subtitle centred in the content column, above a sine wave
 * that spans the full page width. The wave's level is animated by a per-frame callback on the main
 * scheduler. viewDidLoad creates the three widgets and viewDidLayoutSubviews stacks them.
 * startAnimating and stopAnimating add and remove the callback, and the id kept in displayLink_ is
 * the only sign that it is running. On each frame updateWaveformView moves currentAmplitude_ by
 * amplitudeStep and reverses direction at the bounds.
 */
#include "onboarding_settings/OnboardingStartViewController.h"

#include "controls/SineWaveView.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/View.h"

#include <QLabel>

namespace {

// Makes the storyboard identifier "onboarding1" create this page.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(QStringLiteral("onboarding1"), [] { return new OnboardingStartViewController; });
});

}

OnboardingStartViewController::OnboardingStartViewController(QObject* parent)
    : ViewController(parent)
{
}

// The frame callback captures this, so it must be removed here; a scheduler still holding it would
// otherwise call into a destroyed page.
OnboardingStartViewController::~OnboardingStartViewController() { stopAnimating(); }

void OnboardingStartViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* root = view();
    titleLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "Welcome to Velk"), true, 34, QStringLiteral("titleLabel"));
    View::addSubview(root, titleLabel_);
    subtitleLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "Train your ear a few minutes a day: notes, intervals and chords."), false, 18,
        QStringLiteral("subtitleLabel"));
    View::addSubview(root, subtitleLabel_);

    waveform_ = new SineWaveView;
    waveform_->setObjectName(QStringLiteral("waveform"));
    waveform_->setWaveColor(Qt::white);
    waveform_->setPrimaryWaveLineWidth(3.0);
    waveform_->setSecondaryWaveLineWidth(1.0);
    waveform_->setPhaseShift(-0.2);
    // Lets clicks on the wave reach the widgets beneath it.
    waveform_->setAttribute(Qt::WA_TransparentForMouseEvents);
    View::addSubview(root, waveform_);
}

void OnboardingStartViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has made the widgets; waveform_ is created last, so once
    // it exists all three exist.
    if (!waveform_)
        return;
    const QRect column = OnboardingPageLayout::contentColumn(view()->size());
    const int titleHeight = OnboardingPageLayout::heightFor(titleLabel_, column.width());
    const int subtitleHeight = OnboardingPageLayout::heightFor(subtitleLabel_, column.width());
    // A third of the column, kept within 120 to 260: a 300-high column gives 120, a 900-high one
    // gives 260.
    const int waveHeight = std::clamp(column.height() / 3, 120, 260);
    const int total = titleHeight + 12 + subtitleHeight + 24 + waveHeight;
    // Centres the block vertically but never less than 24 below the column top; with a 600-high
    // column, a title of 40 and a subtitle of 50, the total is 326 and y starts 137 down.
    int y = column.top() + std::max(24, (column.height() - total) / 2);
    titleLabel_->setGeometry(column.left(), y, column.width(), titleHeight);
    y += titleHeight + 12;
    subtitleLabel_->setGeometry(column.left(), y, column.width(), subtitleHeight);
    y += subtitleHeight + 24;
    // The wave runs from edge to edge of the page.
    waveform_->setGeometry(0, y, view()->width(), waveHeight);
}

void OnboardingStartViewController::startAnimating()
{
    // A second start would register a second callback and leave the first one unremovable.
    if (displayLink_)
        return;
    // Makes sure the wave exists before frames start arriving.
    loadViewIfNeeded();
    displayLink_ = Scheduler::main().addFrameCallback([this](double) { updateWaveformView(); });
}

void OnboardingStartViewController::stopAnimating()
{
    if (!displayLink_)
        return;
    Scheduler::main().removeFrameCallback(*displayLink_);
    displayLink_.reset();
}

void OnboardingStartViewController::updateWaveformView()
{
    // Starting at 0 and rising, the level takes about 175 steps of 0.004 to reach 0.7 and then
    // reverses; after that it turns each time it reaches or passes 0.3 or 0.7.
    if (increasing_) {
        currentAmplitude_ += amplitudeStep;
        if (currentAmplitude_ >= 0.7)
            increasing_ = false;
    } else {
        currentAmplitude_ -= amplitudeStep;
        if (currentAmplitude_ <= 0.3)
            increasing_ = true;
    }
    if (waveform_)
        waveform_->updateWithLevel(currentAmplitude_);
}
