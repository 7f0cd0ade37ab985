#include "controls/ColoredButton.h"

#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

QColor qColor(RgbColor color) { return QColor(color.red, color.green, color.blue); }

ColoredButton::ColoredButton(QWidget* parent)
    : AccidentalButton(parent)
{
}

QString ColoredButton::backgroundImageName(TrainingMode mode) { return mode.imageName(QStringLiteral("button_")); }

QStringList ColoredButton::backgroundImageNames()
{
    QStringList names;
    for (TrainingMode mode : TrainingMode::all())
        names << backgroundImageName(mode);
    return names;
}

void ColoredButton::awakeFromNib()
{
    applyNoteNaming();
    applyTrainingModeStyle();
    styleAccidentals();
}

void ColoredButton::setTitle(const std::optional<QString>& title, ControlState state)
{
    AccidentalButton::setTitle(title, state);
    applyTrainingModeStyle();
}

void ColoredButton::applyTrainingModeStyle()
{
    setBackgroundImage(sharedImageNamed(backgroundImageName(trainingMode_)), ControlState::normal);
    View::performWithoutAnimation([this] { setAttributedTitleColor(qColor(trainingMode_.color())); });
    setTitleEdgeInsets(styledTitleInsets);
}
