/*
 * Keeps a practice toggle's look in step with whether it is on, selectable, and which mode it
 * shows. Each setter calls refresh(), which cross-dissolves to updateAppearance() and lets taps
 * through only when the toggle is selectable.
 */
#include "controls/SelectableColoredButton.h"

#include "controls/ColoredButton.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

SelectableColoredButton::SelectableColoredButton(QWidget* parent)
    : AccidentalButton(parent)
{
}

QString SelectableColoredButton::onImageName(TrainingMode mode)
{
    return mode.imageName(QStringLiteral("button_")) + QStringLiteral("_compressed");
}

void SelectableColoredButton::setSelectable(bool selectable)
{
    isSelectable_ = selectable;
    // On/off and selectability changes fade over 0.1 s, while a mode change switches at once.
    refresh(0.1);
}

void SelectableColoredButton::setOn(bool on)
{
    isOn_ = on;
    refresh(0.1);
}

void SelectableColoredButton::setTrainingMode(TrainingMode mode)
{
    trainingMode_ = mode;
    refresh(0);
}

void SelectableColoredButton::awakeFromNib()
{
    applyNoteNaming();
    styleAccidentals();
    refresh(0);
}

void SelectableColoredButton::refresh(double duration)
{
    View::transition(this, duration, AnimationOption::transitionCrossDissolve, [this] { updateAppearance(); });
    View::setUserInteractionEnabled(this, isSelectable_);
    setTitleEdgeInsets(styledTitleInsets);
}

void SelectableColoredButton::updateAppearance()
{
    QImage background;
    QColor titleColor = Qt::white;
    // On and selectable shows the mode's picture and a title in the mode's colour. On but not
    // selectable shows the grey picture with a white title. Off clears the background and keeps
    // the title white.
    if (isOn_ && isSelectable_) {
        background = sharedImageNamed(onImageName(trainingMode_));
        titleColor = qColor(trainingMode_.color());
    } else if (isOn_) {
        background = sharedImageNamed(unselectableImageName);
    }
    setBackgroundImage(background, ControlState::normal);
    View::performWithoutAnimation([&] { setAttributedTitleColor(titleColor); });
}
