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

void AccidentalButton::setTitleShadowStrength(double strength)
{
    titleShadowStrength_ = strength;
    beneathTitleLook_.reset();
    update();
}

void AccidentalButton::paintBeneathTitle(QPainter& painter, const AttributedString& title)
{
    // A light title over a light picture: a soft dark shadow and a rim beneath its letters keep it
    // readable.
    if (!isEnabled() || title.isEmpty() || title.attributesAt(0).color.lightness() <= 200)
        return;
    const double scale = devicePixelRatioF();
    // Made once per look of the title: the answers repaint a row at a time as the time bar rises
    // behind them, and the letters, their blur and their rim stay the same meanwhile.
    TitleLook look { title, size(), scale, titleRect(), logicalDpiX(), logicalDpiY() };
    if (look != beneathTitleLook_) {
        QImage letters(size() * scale, QImage::Format_ARGB32_Premultiplied);
        letters.setDevicePixelRatio(scale);
        // Texts sized in points come out as large as on the screen.
        letters.setDotsPerMeterX(int(std::lround(look.dpiX / 0.0254)));
        letters.setDotsPerMeterY(int(std::lround(look.dpiY / 0.0254)));
        letters.fill(Qt::transparent);
        {
            QPainter lettersPainter(&letters);
            lettersPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            title.draw(lettersPainter, look.titleRect, Qt::AlignCenter);
        }
        beneathTitle_ = QImage(letters.size(), QImage::Format_ARGB32_Premultiplied);
        beneathTitle_.setDevicePixelRatio(scale);
        beneathTitle_.fill(Qt::transparent);
        QPainter beneath(&beneathTitle_);
        // The rim alone darkens too little of a near-white picture (the lower part of the light
        // themes) around the letters; the shadow reaches a little further, fading out. Half a pixel
        // down, rounded as the rim is (see paintTextRim).
        beneath.drawImage(
            QPoint(0, 1), softShadow(letters, int(std::lround(titleShadowRadius * scale)), titleShadowStrength_));
        paintTextRim(beneath, std::move(letters));
        beneathTitleLook_ = std::move(look);
    }
    painter.drawImage(QPoint(0, 0), beneathTitle_);
}
