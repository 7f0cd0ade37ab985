#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// Draws an image stretched to `target` while keeping its corners: the middle stretches, the corners
// (half the image's shorter side) stay as drawn, so rounded backgrounds fit controls of any size.
void drawStretchableImage(QPainter& painter, const QRectF& target, const QImage& image);
