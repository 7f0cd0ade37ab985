#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// The fonts the images are lettered with: the same files the bundle registers.
struct ImageFonts {
    QString text; // family of the key names
    QString sign; // family of the sharp and flat signs
};

// How to draw one image: its size in points and a painter function working in points. A sliced
// image (a control background) keeps its corners when a control stretches it: the PNG carries the
// width of those corners in points as its text entry "Slicing".
struct ImageDrawing {
    QSizeF size;
    std::function<void(QPainter&)> paint;
    bool sliced = false;
    // Whether the file also holds the picture's average colour (the theme backgrounds, whose
    // colour tints the tab bar).
    bool averaged = false;
};

// The drawing for a bundle image name, or nothing when no drawing is known for it.
[[nodiscard]] std::optional<ImageDrawing> drawingFor(const QString& name, const ImageFonts& fonts);
