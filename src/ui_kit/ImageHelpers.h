#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

// The image of that name in the main bundle: "name@2x.png" on a screen of scale above 1, "name.png"
// on one of scale 1, else the other of the two; a null image when the bundle has neither. Safe on
// any thread.
[[nodiscard]] QImage imageNamed(const QString& name);

// The PNG picture in that file, or a null image. Only the built-in PNG reader is asked: the general
// lookup loads every image-format plugin to ask whether it knows the file, which costs more than
// decoding a small picture.
[[nodiscard]] QImage readPng(const QString& file);

// Even the PNG reader alone first looks through the image-format plugins' descriptions (a few files
// read). Doing that here, on a worker thread while the first screen is built, spares the main
// thread the wait at its first picture.
void prepareImageReading();

// The image of that name as `imageNamed` reads it, decoded once per process and kept: for the
// small pictures that views show again and again (piano keys, button backgrounds, feedback
// flashes). Safe on any thread.
[[nodiscard]] QImage sharedImageNamed(const QString& name);

// Decodes those of `names` that are not kept yet, so that the first screen to show them finds
// them ready. Meant for a worker thread while the user is still in the menus.
void prepareSharedImages(const QStringList& names);

// Prepares image reading and then the shared pictures of those names on a worker thread, while the
// main thread builds the first screen that shows them. Called on the main thread once the
// application object exists, so that the pictures are the ones for the screens' scale.
void prepareFirstScreenImages(const QStringList& names);

// The image redrawn into a rectangle of `size` points at `scale` pixels a point; the picture is
// stretched, its aspect ratio not kept. The scale is the caller's to give: it is the screens'
// (main thread), and a worker thread takes it from the main thread before it starts.
[[nodiscard]] QImage resized(const QImage& image, const QSizeF& size, double scale);

// The mean of the pixels of a 50 x 50 point copy of the image at `scale`, each 8-bit channel
// divided by 255, or nothing for an empty image.
[[nodiscard]] std::optional<QColor> averageColor(const QImage& image, double scale);

// The image as a template: its shape filled with `color`, keeping its transparency.
[[nodiscard]] QImage tinted(const QImage& image, const QColor& color);

// Blurs one channel of 8-bit samples (`stride` bytes a row) in place with three box passes each way
// of `radius` pixels, close to a Gaussian; beyond the edges the outermost sample repeats.
void blurChannel(uchar* samples, int width, int height, qsizetype stride, int radius);

// Lays copies of `letters` (only their coverage counts) in `colour` around their place, up to
// `reach` pixels away and `drop` pixels lower (each copy rounded to whole pixels), each at the opacity `opacityAt`
// gives for its squared distance: a rim or halo strongest right at the letters, where most copies overlap.
void paintLetterCopies(QPainter& painter, QImage letters, const QColor& colour, int reach,
    const std::function<double(int)>& opacityAt, double drop = 0);
