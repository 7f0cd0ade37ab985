#include "controls/TextShadow.h"

#include "controls/AccidentalLabel.h"
#include "controls/FittedLabel.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ViewLayer.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace {

bool isSmall(const QFont& font)
{
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels < 18;
}

// Draws the rim of `letters`: copies of them in black a little around their place. Each copy darkens a
// little; where many overlap, right at the letters, the rim is darkest. Small letters (under 18 px)
// need the darker ground closer around them to be read, and their thin strokes carry a wider rim
// without looking heavy: theirs reaches a pixel further and is a little darker.
void drawRim(QPainter& painter, QImage letters, bool small)
{
    // Half a pixel down, rounded here: a position between pixels is rounded one way when the whole
    // view is painted and the other when only some of its rows are, which would shift the upper
    // copies a row in the rows repainted under a moving edge.
    const auto opacity = [small](int distance) {
        if (small)
            return distance <= 2 ? 0.2 : distance <= 5 ? 0.16 : distance <= 10 ? 0.12 : 0.08;
        return distance <= 4 ? 0.16 : 0.1;
    };
    paintLetterCopies(painter, std::move(letters), Qt::black, small ? 4 : 3, opacity, 0.5);
}

// Paints, before the label's own painting, its letters again in black a little around their place:
// a soft dark rim that fades within 3 px of the letters (4 px under small text). A blurred shadow
// of thin letters spreads too thin to darken what lies right beside them; this rim does, and leaves
// the rest of the picture behind the label untouched. The rim is made once per text, font and size,
// not at every paint: a label over a moving picture repaints often.
class TextRim final : public QObject {
public:
    explicit TextRim(QLabel* label)
        : QObject(label)
    {
    }

    // A label whose text turns dark (the chosen row of a list, on its light card) goes without: a
    // dark rim and shadow would only blur dark letters.
    static void followColour(QLabel* label)
    {
        ViewLayer& layer = ViewLayer::of(label);
        const double opacity = isLight(label) ? 1.0 : 0.0;
        if (layer.shadowOpacity() != opacity)
            layer.setShadowOpacity(opacity);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paint(static_cast<QLabel*>(watched));
        else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            followColour(static_cast<QLabel*>(watched));
        return false;
    }

private:
    // A styled text carries its own colour; the palette of a label under a style sheet need not
    // be the colour it draws in.
    static bool isLight(const QLabel* label)
    {
        const auto* styled = qobject_cast<const AccidentalLabel*>(label);
        const QColor colour = styled && styled->attributedText() && !styled->attributedText()->isEmpty()
            ? styled->attributedText()->attributesAt(0).color
            : label->palette().color(label->foregroundRole());
        return colour.lightness() > 127;
    }

    void paint(QLabel* label)
    {
        const bool light = isLight(label);
        // A styled text's colour changes without a palette change: the shadow follows after this paint.
        if ((ViewLayer::of(label).shadowOpacity() > 0) != light)
            QMetaObject::invokeMethod(
                label, [label] { followColour(label); }, Qt::QueuedConnection);
        if (label->text().isEmpty() || !light)
            return;
        const auto* styled = qobject_cast<AccidentalLabel*>(label);
        const QString key = label->text() + QLatin1Char('\n') + label->font().key() + QLatin1Char('\n')
            + QString::number(label->width()) + QLatin1Char('x') + QString::number(label->height()) + QLatin1Char('@')
            + QString::number(label->devicePixelRatioF()) + QLatin1Char('/') + QString::number(int(label->alignment()))
            + QLatin1Char('/') + QString::number(label->wordWrap()) + QLatin1Char('/')
            + QString::number(label->margin()) + QLatin1Char('/')
            + QString::number(styled && styled->makesAccidentalsSuperscript());
        if (key != key_) {
            key_ = key;
            const double scale = label->devicePixelRatioF();
            QImage letters(label->size() * scale, QImage::Format_ARGB32_Premultiplied);
            letters.setDevicePixelRatio(scale);
            letters.fill(Qt::transparent);
            {
                QPainter painter(&letters);
                drawLabelLetters(painter, *label, true);
            }
            rim_ = QImage(letters.size(), QImage::Format_ARGB32_Premultiplied);
            rim_.setDevicePixelRatio(scale);
            rim_.fill(Qt::transparent);
            QPainter painter(&rim_);
            drawRim(painter, std::move(letters), isSmall(label->font()));
        }
        QPainter painter(label);
        painter.drawImage(QPointF(0, 0), rim_);
    }

    QString key_;
    QImage rim_;
};

}

void paintTextRim(QPainter& painter, QImage letters) { drawRim(painter, std::move(letters), false); }

void drawLabelLetters(QPainter& painter, const QLabel& label, bool opaque)
{
    if (const auto* styled = qobject_cast<const AccidentalLabel*>(&label); styled && styled->attributedText()) {
        styled->paintLetters(painter);
        return;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor colour = label.palette().color(label.foregroundRole());
    if (opaque)
        colour.setAlpha(255);
    if (const auto* fitted = qobject_cast<const FittedLabel*>(&label)) {
        fitted->paintLetters(painter, colour);
        return;
    }
    const QRect area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    if (label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
        // Laid out as the label lays out a rich text: its own alignment and wrapping, no margin
        // round the document, the whole block placed in the label by its vertical alignment.
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setHtml(label.text());
        QTextOption option = document.defaultTextOption();
        option.setAlignment(label.alignment());
        option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        document.setDefaultTextOption(option);
        QTextFrameFormat frame = document.rootFrame()->frameFormat();
        frame.setMargin(0);
        document.rootFrame()->setFrameFormat(frame);
        document.setTextWidth(area.width());
        const double height = document.documentLayout()->documentSize().height();
        double top = 0;
        if (label.alignment() & Qt::AlignVCenter)
            top = std::max((area.height() - height) / 2, 0.0);
        else if (label.alignment() & Qt::AlignBottom)
            top = std::max(area.height() - height, 0.0);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = label.palette();
        context.palette.setColor(QPalette::Text, colour);
        painter.save();
        painter.translate(area.x(), area.y() + top);
        painter.setClipRect(QRectF(0, 0, area.width(), area.height()));
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        return;
    }
    painter.setFont(label.font());
    painter.setPen(colour);
    painter.drawText(area, int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0), label.text());
}

void addTextShadow(QLabel* label)
{
    label->installEventFilter(new TextRim(label));
    // Beyond the rim, a wider soft shadow of the whole label.
    ViewLayer& layer = ViewLayer::of(label);
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowRadius(3);
    layer.setShadowOffset(QPointF(0, 0.5));
    TextRim::followColour(label);
}
