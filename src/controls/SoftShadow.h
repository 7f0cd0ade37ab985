#pragma once

#include <QImage>

// A soft black shadow of a shape: the shape's alpha blurred by `radius` pixels (three box passes,
// close to a Gaussian) and multiplied by `strength` (above 1, the thin strokes of letters still cast
// a shadow dark enough to read light letters against), in an image of the shape's size.
[[nodiscard]] QImage softShadow(const QImage& shape, int radius, double strength = 1.0);
