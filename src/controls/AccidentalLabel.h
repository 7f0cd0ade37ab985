#pragma once

#include "ui_kit/AttributedString.h"

#include <QLabel>

#include <optional>

class QPainter;

// A label that draws the sharp and flat signs of its text smaller and raised (or, when asked, at
// full size on the baseline), in the interface's own fonts.
class AccidentalLabel : public QLabel {
    Q_OBJECT

public:
    explicit AccidentalLabel(QWidget* parent = nullptr);

    // Reading gives the plain text; writing stores it and restyles.
    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString& text);

    [[nodiscard]] bool makesAccidentalsSuperscript() const { return makesAccidentalsSuperscript_; }
    void setMakesAccidentalsSuperscript(bool superscript) { makesAccidentalsSuperscript_ = superscript; }

    [[nodiscard]] QColor textColor() const;
    void setTextColor(const QColor& color);

    [[nodiscard]] const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(const std::optional<AttributedString>& text);

    virtual void styleAccidentals();

    // Draws the styled text as the label paints it, into a painter on the label's area; the rim
    // beneath light letters and the gallery's measuring of them draw the same letters.
    virtual void paintLetters(QPainter& painter) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool makesAccidentalsSuperscript_ = true;
    std::optional<AttributedString> attributedText_;
};
