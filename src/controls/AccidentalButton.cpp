#include "controls/AccidentalButton.h"

#include "controls/Accidentals.h"
#include "model/Note.h"
#include "model/VelkUserDefaults.h"

AccidentalButton::AccidentalButton(QWidget* parent)
    : Button(parent)
{
}

void AccidentalButton::awakeFromNib() { applyNoteNaming(); }

void AccidentalButton::setTitle(const std::optional<QString>& title, ControlState state)
{
    Button::setTitle(title, state);
    styleAccidentals();
}

void AccidentalButton::applyNoteNaming()
{
    const std::optional<QString> text = currentTitle();
    if (!text)
        return;
    const std::optional<Note> note = Note::named(*text);
    if (!note)
        return;
    setTitle(note->name(VelkUserDefaults().displayMode()), ControlState::normal);
}

void AccidentalButton::styleAccidentals()
{
    const std::optional<QString> text = title(ControlState::normal);
    if (!text)
        return;
    const QFont font = this->font();
    const double size = Accidentals::pointSize(font);
    setAttributedTitle(Accidentals::styled(*text, font, currentTitleColor(), size * Accidentals::signSizeRatio,
                           size * Accidentals::signRaiseRatio),
        ControlState::normal);
}
