#pragma once

#include <QLabel>

class QPainter;
class QTextLayout;

// A label for a text that carries what the user typed (a name): the text is always shown whole. It
// wraps at word boundaries, breaks a word wider than the label wherever it must, and where the lines
// still do not fit the label's height, sets them in a smaller size of its font, down to 12 px. Its
// font is the size the text takes when it fits; fittedFont() is the size it is painted in.
class FittedLabel : public QLabel {
    Q_OBJECT

public:
    // The smallest size the text is set in, however little room it has.
    static constexpr int minimumPixelSize = 12;

    explicit FittedLabel(QWidget* parent = nullptr);

    // The font the text is painted in at the label's present size and text.
    [[nodiscard]] QFont fittedFont() const;

    // The height the text needs at that width in the label's own font, before any shrinking.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

    // Draws the letters where and as the label paints them, into a painter on the label's area, in
    // that colour: the rim beneath light letters and the measuring of contrast draw the same letters.
    void paintLetters(QPainter& painter, const QColor& colour) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out in that font at that width, from the top; returns the height of its lines.
    double layOut(QTextLayout& layout, const QFont& font, double width) const;
    [[nodiscard]] QRectF textArea() const;
    [[nodiscard]] static int pixelSize(const QFont& font);

    // The last fit: found again only when the text, the font or the room changes.
    mutable QString fittedKey_;
    mutable QFont fittedFont_;
};
