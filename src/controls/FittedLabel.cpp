#include "controls/FittedLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Room kept free beside the lines: the edges of a letter's strokes may reach a little past its
// advance, and a line broken inside a word fills the whole width.
constexpr double sideInset = 2;

}

FittedLabel::FittedLabel(QWidget* parent)
    : QLabel(parent)
{
    // What the user typed is shown as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FittedLabel::pixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

double FittedLabel::layOut(QTextLayout& layout, const QFont& font, double width) const
{
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line break in the text breaks the line, as in any plain label.
    layout.setText(QString(text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
    layout.setFont(font);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::ceil(y);
}

QRectF FittedLabel::textArea() const
{
    const int m = margin();
    return QRectF(contentsRect().adjusted(m, m, -m, -m)).adjusted(sideInset, 0, -sideInset, 0);
}

int FittedLabel::heightForWidth(int width) const
{
    const QMargins frame = contentsMargins();
    const int m = margin();
    const double room = width - frame.left() - frame.right() - 2 * m - 2 * sideInset;
    QTextLayout layout;
    return int(layOut(layout, font(), room)) + frame.top() + frame.bottom() + 2 * m;
}

QFont FittedLabel::fittedFont() const
{
    const QRectF area = textArea();
    const QString key = text() + QLatin1Char('\n') + font().key() + QLatin1Char('\n') + QString::number(area.width())
        + QLatin1Char('x') + QString::number(area.height()) + QLatin1Char('/') + QString::number(int(alignment()));
    if (key == fittedKey_)
        return fittedFont_;
    QFont font = this->font();
    // From the label's own size down, one pixel at a time: the largest size at which every line fits.
    int size = pixelSize(font);
    for (; size > minimumPixelSize; --size) {
        font.setPixelSize(size);
        QTextLayout layout;
        if (layOut(layout, font, area.width()) <= area.height())
            break;
    }
    font.setPixelSize(size);
    fittedKey_ = key;
    fittedFont_ = font;
    return font;
}

void FittedLabel::paintLetters(QPainter& painter, const QColor& colour) const
{
    const QRectF area = textArea();
    QTextLayout layout;
    const double height = layOut(layout, fittedFont(), area.width());
    double top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour);
    layout.draw(&painter, QPointF(area.left(), std::round(top)));
    painter.restore();
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    paintLetters(painter, palette().color(foregroundRole()));
}
