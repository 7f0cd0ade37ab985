#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

class Bundle;

// The name of the theme image of a theme index: "theme" and the index in decimal.
[[nodiscard]] QString themeImageName(int themeIndex);

// The text of a theme image file that holds its average colour ("#aarrggbb"), computed when the
// build drew the image, so that nobody decodes the picture only to average it.
inline constexpr const char* averageColorKey = "AverageColor";

// The theme image of that index for a screen of `scale` (1, or 2 for sharper screens): the picture
// drawn for that scale when the bundle has one, else the other one. Its pixels are mapped from the
// pixel file the build writes beside the PNG (see PixelFile), which leaves nothing to decode; the PNG
// is decoded where there is none. Each picture is read once and kept while it is the current theme.
// A null image when the bundle has no picture for the index. Safe on any thread.
[[nodiscard]] QImage themeImage(const Bundle& bundle, int themeIndex, double scale);

// The background image of the current theme ("themeIndex") for the screens' scale; the first
// theme's image when the bundle has none for the stored index.
[[nodiscard]] QImage themeBackgroundImage();

// The average colour of the theme image of that index, as UIImage-style averaging of a 50 x 50
// copy gives it: the value the build stored with the pixels or in the PNG when there is one, else
// computed from the picture. Nothing when the bundle has no picture for the index. Safe on any thread.
[[nodiscard]] std::optional<QColor> themeAverageColor(const Bundle& bundle, int themeIndex, double scale);

// The scale of the screens the program shows its window on; 1 before there is a GUI.
[[nodiscard]] double screenScale();
