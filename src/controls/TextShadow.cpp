#include "controls/TextShadow.h"

#include "controls/AccidentalLabel.h"
#include "ui_kit/ViewLayer.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace {

// Paints, before the label's own painting, its letters again in black a little around their place:
// a soft dark rim that fades within 3 px of the letters. A blurred shadow of thin letters spreads
// too thin to darken what lies right beside them; this rim does, and leaves the rest of the
// picture behind the label untouched.
class TextRim final : public QObject {
public:
    explicit TextRim(QLabel* label)
        : QObject(label)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paintRim(static_cast<QLabel*>(watched));
        return false;
    }

private:
    static void paintRim(QLabel* label)
    {
        // Styled texts (a note name with its raised sign) lay out their own way: the wider shadow
        // alone serves them.
        const bool styled = qobject_cast<AccidentalLabel*>(label) || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->text().isEmpty() || styled)
            return;
        const double scale = label->devicePixelRatioF();
        QImage letters(label->size() * scale, QImage::Format_ARGB32_Premultiplied);
        letters.setDevicePixelRatio(scale);
        letters.fill(Qt::transparent);
        {
            QPainter painter(&letters);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(label->font());
            const QRect area
                = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            painter.setPen(Qt::black);
            painter.drawText(area, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
        }
        QPainter painter(label);
        paintTextRim(painter, letters);
    }
};

}

void paintTextRim(QPainter& painter, QImage letters)
{
    {
        QPainter tint(&letters);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(letters.rect(), Qt::black);
    }
    painter.save();
    // Each copy darkens a little; where many overlap, right at the letters, the rim is darkest.
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const int distance = dx * dx + dy * dy;
            if (distance == 0 || distance > 9)
                continue;
            painter.setOpacity(distance <= 4 ? 0.16 : 0.1);
            // Half a pixel down, rounded here: a position between pixels is rounded one way when the
            // whole view is painted and the other when only some of its rows are, which would
            // shift the upper copies a row in the rows repainted under a moving edge.
            painter.drawImage(QPoint(dx, qRound(dy + 0.5)), letters);
        }
    }
    painter.restore();
}

void addTextShadow(QLabel* label)
{
    label->installEventFilter(new TextRim(label));
    // Beyond the rim, a wider soft shadow of the whole label.
    ViewLayer& layer = ViewLayer::of(label);
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowOpacity(1.0);
    layer.setShadowRadius(3);
    layer.setShadowOffset(QPointF(0, 0.5));
}
