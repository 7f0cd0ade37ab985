#pragma once

#include "controls/AccidentalButton.h"
#include "model/TrainingMode.h"

// A toggle of the practice options: off shows a plain white title; on shows the mode's compact
// background, or a grey one when the option cannot be chosen (then the button ignores taps).
class SelectableColoredButton : public AccidentalButton {
    Q_OBJECT

public:
    explicit SelectableColoredButton(QWidget* parent = nullptr);

    [[nodiscard]] bool isSelectable() const { return isSelectable_; }
    void setSelectable(bool selectable);
    [[nodiscard]] bool isOn() const { return isOn_; }
    void setOn(bool on);
    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode);

    [[nodiscard]] static QString onImageName(TrainingMode mode);
    static inline const QString unselectableImageName = QStringLiteral("button_unselectable_bg_compressed");

    void updateAppearance();
    void awakeFromNib() override;

private:
    void refresh(double duration);

    bool isSelectable_ = true;
    bool isOn_ = false;
    TrainingMode trainingMode_ = TrainingMode::solvane;
};
