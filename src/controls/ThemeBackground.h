#pragma once

#include <QImage>
#include <QString>

// The name of the theme image of a theme index: "theme" and the index in decimal.
[[nodiscard]] QString themeImageName(int themeIndex);

// The background image of the current theme ("themeIndex"); the first theme's image when the bundle
// has none for the stored index.
[[nodiscard]] QImage themeBackgroundImage();
