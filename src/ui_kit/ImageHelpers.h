#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// The image of that name in the main bundle ("name.png", or "name@2x.png" for sharper screens),
// or a null image when the bundle has none. Safe on any thread.
[[nodiscard]] QImage imageNamed(const QString& name);

// The image redrawn into a rectangle of `size` points at the screen's scale; the picture is
// stretched, its aspect ratio not kept.
[[nodiscard]] QImage resized(const QImage& image, const QSizeF& size);

// The mean of the pixels of a 50 x 50 copy of the image, each 8-bit channel divided by 255, or
// nothing for an empty image.
[[nodiscard]] std::optional<QColor> averageColor(const QImage& image);

// The image as a template: its shape filled with `color`, keeping its transparency.
[[nodiscard]] QImage tinted(const QImage& image, const QColor& color);
