#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// Draws an image stretched to `target`. A sliced image (one whose text entry "Slicing" gives the width
// of its corners in points, as the control backgrounds of the bundle do) keeps its corners as drawn
// and stretches only its middle, so a rounded background fits a control of any size.
void drawStretchableImage(QPainter& painter, const QRectF& target, const QImage& image);
