/*
 * Declares a view whose image, content mode, rendering mode and optional tint are stored fields
 * read only at paint time; changing any of them through its setter repaints the view.
 */
#pragma once

#include "ui_kit/View.h"

#include <QImage>

#include <optional>

// A view that shows an image: stretched to fill, fitted, filled or centred; a template image is
// drawn in the tint colour.
class ImageView : public View {
    Q_OBJECT

public:
    enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };
    enum class RenderingMode { original, alwaysTemplate };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QImage& image, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    [[nodiscard]] ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    [[nodiscard]] RenderingMode renderingMode() const { return renderingMode_; }
    void setRenderingMode(RenderingMode mode);
    // Without a tint set, a template image is drawn in a fixed blue; the setter is virtual and may
    // be overridden.
    [[nodiscard]] QColor tintColor() const { return tint_.value_or(QColor(0, 122, 255)); }
    virtual void setTintColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    RenderingMode renderingMode_ = RenderingMode::original;
    std::optional<QColor> tint_;
};
