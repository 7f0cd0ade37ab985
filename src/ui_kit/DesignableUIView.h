#pragma once

#include "ui_kit/View.h"

#include <QColor>

#include <optional>

// A plain view whose corner radius and border the layout sets; a positive radius clips the content.
class DesignableUIView : public View {
    Q_OBJECT

public:
    explicit DesignableUIView(QWidget* parent = nullptr);

    [[nodiscard]] double cornerRadius() const;
    void setCornerRadius(double radius);
    [[nodiscard]] double borderWidth() const;
    void setBorderWidth(double width);
    [[nodiscard]] std::optional<QColor> borderColor() const;
    void setBorderColor(const std::optional<QColor>& color);
};
