#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <tuple>
#include <vector>

// A sine-wave animation view: one bold primary wave and fainter secondary waves, their height set
// by a level that the owner sends every frame; each update also advances the waves' phase.
class SineWaveView final : public QWidget {
    Q_OBJECT

public:
    explicit SineWaveView(QWidget* parent = nullptr);

    [[nodiscard]] QColor waveColor() const { return waveColor_; }
    void setWaveColor(const QColor& color);
    [[nodiscard]] double primaryWaveLineWidth() const { return primaryWaveLineWidth_; }
    void setPrimaryWaveLineWidth(double width);
    [[nodiscard]] double secondaryWaveLineWidth() const { return secondaryWaveLineWidth_; }
    void setSecondaryWaveLineWidth(double width);
    // Phase added at every update; 0 holds the waves still.
    [[nodiscard]] double phaseShift() const { return phaseShift_; }
    void setPhaseShift(double shift) { phaseShift_ = shift; }
    [[nodiscard]] double idleAmplitude() const { return idleAmplitude_; }
    void setIdleAmplitude(double amplitude);

    [[nodiscard]] int numberOfWaves() const { return numberOfWaves_; }
    [[nodiscard]] double frequency() const { return frequency_; }

    [[nodiscard]] double amplitude() const { return amplitude_; }
    [[nodiscard]] double phase() const { return phase_; }

    // Takes the level of the next frame and redraws.
    void updateWithLevel(double level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where each wave's centre line lies at the current level and phase: its height in the view at
    // every sample column.
    struct Samples {
        std::vector<double> x;
        std::vector<std::vector<double>> y;
    };
    [[nodiscard]] Samples samples() const;
    // The samples at the current level, phase and size, made once for both the repaint's region and
    // the repaint.
    const Samples& currentSamples();
    // The rows the waves may cover at the current level and phase, across the whole width.
    [[nodiscard]] QRect waveBand(const Samples& samples) const;

    QColor waveColor_ = Qt::white;
    double primaryWaveLineWidth_ = 3.0;
    double secondaryWaveLineWidth_ = 1.0;
    double phaseShift_ = -0.15;
    double idleAmplitude_ = 0.01;
    int numberOfWaves_ = 5;
    double frequency_ = 1.5;
    double density_ = 4.0;
    double amplitude_ = 1.0;
    double phase_ = 0;
    QImage layer_;
    Samples samples_;
    std::tuple<double, double, QSize> samplesFor_;
    // Where the waves lie on screen once the pending repaint is done.
    QRect shown_;
};
