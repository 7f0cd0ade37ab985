#pragma once

#include <QColor>

class Button;

// Gives the button a solid background of `color` for its normal state, drawn at the button's
// current size, and rounds its corners (radius 6, clipped). A button without a size yet keeps its
// previous background image.
void setBackgroundColor(Button* button, const QColor& color);
