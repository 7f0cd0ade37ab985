/*
 * A start button whose background image and title colour follow the current training mode. The
 * factory builds and parents the button, then runs the same styling steps as awakeFromNib: note
 * naming, mode style, then accidental styling. Every title change re-applies the mode style, so
 * the colour and insets carry over to the new title.
 */
#include "controls/ColoredButton.h"

#include "controls/BundleFonts.h"
#include "platform/Localization.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

// Builds an opaque QColor from the three channels; alpha is not carried over.
QColor qColor(RgbColor color) { return QColor(color.red, color.green, color.blue); }

ColoredButton::ColoredButton(QWidget* parent)
    : AccidentalButton(parent)
{
}

ColoredButton* ColoredButton::start(QWidget* parent)
{
    auto* button = new ColoredButton;
    button->setObjectName(QStringLiteral("startButton"));
    button->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 22));
    button->setTitle(localized("Start"));
    // The parent is given through addSubview, not the constructor.
    View::addSubview(parent, button);
    // Runs the styling steps here, because the factory builds the button in code.
    button->awakeFromNib();
    return button;
}

// Each mode names its own image from the "button_" prefix.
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
    // Accidentals are styled last, after the title and its colour are in place.
    styleAccidentals();
}

void ColoredButton::setTitle(const std::optional<QString>& title, ControlState state)
{
    AccidentalButton::setTitle(title, state);
    // A new title would lose the mode colour, so the style is applied again.
    applyTrainingModeStyle();
}

void ColoredButton::applyTrainingModeStyle()
{
    setBackgroundImage(sharedImageNamed(backgroundImageName(trainingMode_)), ControlState::normal);
    // The colour is set without animation, so it shows at once.
    View::performWithoutAnimation([this] { setAttributedTitleColor(qColor(trainingMode_.color())); });
    setTitleEdgeInsets(styledTitleInsets);
}
