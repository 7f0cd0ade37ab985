#pragma once

#include "ui_kit/AttributedString.h"

#include <QLabel>

#include <optional>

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

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool makesAccidentalsSuperscript_ = true;
    std::optional<AttributedString> attributedText_;
};
