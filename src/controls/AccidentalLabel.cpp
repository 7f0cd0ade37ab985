/*
 * A QLabel that keeps its plain text and draws a styled copy, in which accidental signs can be
 * smaller and raised. Setting the text or the colour rebuilds that copy; sizing and painting use
 * it whenever it exists, and otherwise fall back to QLabel's own.
 */
#include "controls/AccidentalLabel.h"

#include "controls/Accidentals.h"

#include <QPainter>

AccidentalLabel::AccidentalLabel(QWidget* parent)
    : QLabel(parent)
{
}

void AccidentalLabel::setText(const QString& text)
{
    text_ = text;
    QLabel::setText(text);
    styleAccidentals();
}

QColor AccidentalLabel::textColor() const { return palette().color(QPalette::WindowText); }

void AccidentalLabel::setTextColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    // The colour is baked into the styled text, so the text is rebuilt, but only once it has been
    // styled.
    if (attributedText_)
        styleAccidentals();
}

void AccidentalLabel::setAttributedText(const std::optional<AttributedString>& text)
{
    attributedText_ = text;
    updateGeometry();
    update();
}

void AccidentalLabel::styleAccidentals()
{
    // A null text means none was ever set; an empty string is still styled.
    if (text_.isNull())
        return;
    const double size = Accidentals::pointSize(font());
    QFont textFont = font();
    textFont.setFamily(Accidentals::textFontFamily);
    textFont.setPointSizeF(size);
    // With the flag off, signs keep the text's size and stay on the baseline.
    const double signSize = makesAccidentalsSuperscript_ ? size * Accidentals::signSizeRatio : size;
    const double raise = makesAccidentalsSuperscript_ ? size * Accidentals::signRaiseRatio : 0;
    setAttributedText(Accidentals::styled(text_, textFont, textColor(), signSize, raise));
}

QSize AccidentalLabel::sizeHint() const
{
    if (!attributedText_)
        return QLabel::sizeHint();
    const QSizeF size = attributedText_->size(this);
    const QMargins margins = contentsMargins();
    // For example, a styled size of 40.2 x 20 with margin 2 and no contents margins gives 41 + 4 =
    // 45 wide and 20 + 4 = 24 high.
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right() + 2 * margin(),
        int(std::ceil(size.height())) + margins.top() + margins.bottom() + 2 * margin());
}

void AccidentalLabel::paintEvent(QPaintEvent* event)
{
    if (!attributedText_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintLetters(painter);
}

void AccidentalLabel::paintLetters(QPainter& painter) const
{
    if (!attributedText_)
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The rectangle is shrunk by margin on each side, matching the space that sizeHint adds.
    attributedText_->draw(painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()), alignment());
}
