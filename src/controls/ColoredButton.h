#pragma once

#include "controls/AccidentalButton.h"
#include "model/TrainingMode.h"

[[nodiscard]] QColor qColor(RgbColor color);

// An action button in the colours of a training mode: the mode's background picture with the
// title in the mode's colour.
class ColoredButton : public AccidentalButton {
    Q_OBJECT

public:
    explicit ColoredButton(QWidget* parent = nullptr);

    // The Start button of a screen that opens a game, named "startButton", added to `parent`; the
    // caller sets its mode and connects what starting does.
    [[nodiscard]] static ColoredButton* start(QWidget* parent);

    // Screens set the mode and then call applyTrainingModeStyle().
    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }

    // The image names of the mode's controls.
    [[nodiscard]] static QString backgroundImageName(TrainingMode mode);
    // The backgrounds of every mode, for decoding them ahead.
    [[nodiscard]] static QStringList backgroundImageNames();

    virtual void applyTrainingModeStyle();

    void awakeFromNib() override;
    void setTitle(const std::optional<QString>& title, ControlState state = ControlState::normal) override;

private:
    TrainingMode trainingMode_ = TrainingMode::solvane;
};
