#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

// A picture kept as the very pixels the screen paints (premultiplied 32-bit ARGB in the machine's
// byte order) behind a small header that also holds its average colour: the build writes it for the
// large pictures of start-up, and the program maps the file instead of decoding anything.
namespace PixelFile {

// The type of such files in the bundle ("theme0.pixels").
inline const QString type = QStringLiteral("pixels");

// Writes the picture (in the pixel format above, whatever its own) and its average colour.
[[nodiscard]] bool write(const QImage& image, const QColor& average, QIODevice& device);

// The picture of the file with its pixels mapped from it, read-only and shared with every other
// process that maps it; a null image for a file that cannot be opened or is not a whole pixel file
// of this machine's byte order.
[[nodiscard]] QImage map(const QString& file);

// The average colour stored in the file's header, or nothing for a file that is not a whole pixel file.
[[nodiscard]] std::optional<QColor> averageColor(const QString& file);

}
