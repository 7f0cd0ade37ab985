#include "controls/AccidentalButton.h"

#include "controls/Accidentals.h"
#include "controls/SoftShadow.h"
#include "controls/TextShadow.h"
#include "model/Note.h"
#include "model/VelkUserDefaults.h"

#include <QPainter>

#include <cmath>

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

void AccidentalButton::paintEvent(QPaintEvent* event)
{
    // A light title over a light picture: a soft dark shadow and a rim beneath its letters keep it
    // readable.
    std::optional<AttributedString> title = attributedTitle(state());
    if (!title) {
        if (const std::optional<QString> plain = currentTitle())
            title = AttributedString(*plain, font(), currentTitleColor());
    }
    if (isEnabled() && title && !title->isEmpty() && title->attributesAt(0).color.lightness() > 200) {
        const double scale = devicePixelRatioF();
        QImage letters(size() * scale, QImage::Format_ARGB32_Premultiplied);
        letters.setDevicePixelRatio(scale);
        letters.fill(Qt::transparent);
        {
            QPainter painter(&letters);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            title->draw(painter, QRectF(rect()) - titleEdgeInsets(), Qt::AlignCenter);
        }
        // The rim alone darkens too little of a near-white picture (the lower part of the light
        // themes) around the letters; the shadow reaches a little further, fading out.
        // Blurred once per look of the title, not at every paint.
        if (letters != shadowedLetters_) {
            titleShadow_ = softShadow(letters, int(std::lround(titleShadowRadius * scale)), titleShadowStrength);
            shadowedLetters_ = letters;
        }
        QPainter painter(this);
        if (isDown())
            painter.setOpacity(0.6);
        painter.drawImage(QPointF(0, 0.5), titleShadow_);
        paintTextRim(painter, letters);
    }
    Button::paintEvent(event);
}
