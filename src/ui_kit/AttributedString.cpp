/*
 * Keeps one attribute set per character next to the text, so a style change over any range simply
 * overwrites the entries in that range. Measuring and drawing first group neighbouring equal
 * entries into runs and shape each run once with its own font's metrics. Measuring gives the
 * line's width and its largest ascent and descent, with baseline offsets turned from points into
 * pixels at the device's resolution. Drawing reuses the per-run advances to step the pen from run
 * to run along one shared baseline.
 */
#include "ui_kit/AttributedString.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// A point is 1/72 inch, so the device's vertical logical DPI over 72 gives pixels per point;
// without a device 96 DPI is assumed, making 1 pt about 1.33 px.
double pixelsPerPoint(const QPaintDevice* device) { return device ? device->logicalDpiY() / 72.0 : 96.0 / 72.0; }

// Extent of one line of runs: width is the sum of the advances, and ascent and descent are the
// furthest any run reaches above and below the shared baseline.
struct LineMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
    // How far each run reaches along the line: shaping a text is the costly part of measuring it.
    QList<double> advances;
};

}

AttributedString::AttributedString(QString text, const QFont& font, const QColor& color)
    : text_(std::move(text))
    , attributes_(text_.size(), Attributes { font, color, 0 })
{
}

template <typename Change> void AttributedString::change(qsizetype start, qsizetype length, Change change)
{
    // Clamping keeps the range inside the text: for a 5-character string, start -2 with length 4
    // covers characters 0 and 1, and a negative length gives nothing because `to` is never below
    // `from`.
    const qsizetype from = std::clamp<qsizetype>(start, 0, text_.size());
    const qsizetype to = std::clamp<qsizetype>(start + length, from, text_.size());
    for (qsizetype i = from; i < to; ++i)
        change(attributes_[i]);
}

void AttributedString::setFont(qsizetype start, qsizetype length, const QFont& font)
{
    change(start, length, [&](Attributes& a) { a.font = font; });
}

void AttributedString::setColor(qsizetype start, qsizetype length, const QColor& color)
{
    change(start, length, [&](Attributes& a) { a.color = color; });
}

void AttributedString::setBaselineOffset(qsizetype start, qsizetype length, double offset)
{
    change(start, length, [&](Attributes& a) { a.baselineOffset = offset; });
}

QList<AttributedString::Run> AttributedString::runs() const
{
    QList<Run> runs;
    for (qsizetype i = 0; i < text_.size(); ++i) {
        // A run starts at the first character and wherever a character's attributes differ from
        // the one before; an empty text gives no runs.
        if (runs.isEmpty() || !(runs.last().attributes == attributes_[i]))
            runs.append(Run { QString(), attributes_[i] });
        runs.last().text.append(text_[i]);
    }
    return runs;
}

static LineMetrics measure(const QList<AttributedString::Run>& runs, QPaintDevice* device)
{
    LineMetrics line;
    const double scale = pixelsPerPoint(device);
    for (const auto& run : runs) {
        const QFontMetricsF metrics(run.attributes.font, device);
        // The offset in pixels: a raised run reaches further above the baseline and less far below
        // it, so it can grow the line's ascent while adding less to its descent.
        const double raise = run.attributes.baselineOffset * scale;
        line.advances.append(metrics.horizontalAdvance(run.text));
        line.width += line.advances.last();
        line.ascent = std::max(line.ascent, metrics.ascent() + raise);
        line.descent = std::max(line.descent, metrics.descent() - raise);
    }
    return line;
}

QSizeF AttributedString::size(const QPaintDevice* device) const
{
    const LineMetrics line = measure(runs(), const_cast<QPaintDevice*>(device));
    // Height is the largest ascent plus the largest descent, so a raised run can make the reported
    // size taller than any single font.
    return { line.width, line.ascent + line.descent };
}

void AttributedString::draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment) const
{
    const QList<Run> parts = runs();
    QPaintDevice* device = painter.device();
    const LineMetrics line = measure(parts, device);
    double x = rect.left();
    // Horizontal centring wins when both centre and right flags are set; with neither, the text
    // starts at the rect's left edge.
    if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - line.width / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - line.width;
    // By default the ink box is centred: with ascent 12 and descent 4 in a rect centred at y 50,
    // the baseline lands at 54 and the text spans 42 to 58.
    double baseline = rect.center().y() + (line.ascent - line.descent) / 2;
    if (alignment & Qt::AlignTop)
        baseline = rect.top() + line.ascent;
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() - line.descent;

    const double scale = pixelsPerPoint(device);
    // The loop changes the painter's font and pen; restoring afterwards hands the caller back its
    // own.
    painter.save();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Run& run = parts[i];
        painter.setFont(run.attributes.font);
        painter.setPen(run.attributes.color);
        // Each run sits raised by its own offset; stepping x by the advances measured earlier
        // keeps the runs abutting without shaping them again.
        painter.drawText(QPointF(x, baseline - run.attributes.baselineOffset * scale), run.text);
        x += line.advances[i];
    }
    painter.restore();
}
