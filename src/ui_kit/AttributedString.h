#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

// Text whose characters carry their own font, colour and baseline offset: the styled titles and
// labels of the interface (smaller, raised sharp and flat signs among ordinary letters).
class AttributedString final {
public:
    struct Attributes {
        QFont font;
        QColor color;
        // Upward shift of the character's baseline, in points (a font's own unit).
        double baselineOffset = 0;
        friend bool operator==(const Attributes&, const Attributes&) = default;
    };

    // A stretch of characters sharing one set of attributes.
    struct Run {
        QString text;
        Attributes attributes;
    };

    AttributedString() = default;
    AttributedString(QString text, const QFont& font, const QColor& color);

    [[nodiscard]] const QString& string() const { return text_; }
    [[nodiscard]] qsizetype length() const { return text_.size(); }
    [[nodiscard]] bool isEmpty() const { return text_.isEmpty(); }
    [[nodiscard]] const Attributes& attributesAt(qsizetype index) const { return attributes_.at(index); }

    void setFont(qsizetype start, qsizetype length, const QFont& font);
    void setColor(qsizetype start, qsizetype length, const QColor& color);
    void setBaselineOffset(qsizetype start, qsizetype length, double offset);

    // Neighbouring characters with equal attributes, in order.
    [[nodiscard]] QList<Run> runs() const;

    // The size the text takes on `device` (its resolution turns points into pixels).
    [[nodiscard]] QSizeF size(const QPaintDevice* device) const;
    // Draws the text as one line inside `rect`, placed by `alignment`.
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    template <typename Change> void change(qsizetype start, qsizetype length, Change change);

    QString text_;
    QList<Attributes> attributes_;
};
