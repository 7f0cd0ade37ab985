// velk_imagegen <name list> <output folder> <text font file> <sign font file>
// Draws every image the list names into the output folder as name.png (1x) and name@2x.png, the
// theme backgrounds also as name.pixels and name@2x.pixels (see ui_kit/PixelFile.h).

#include "Drawings.h"

#include "ui_kit/ImageHelpers.h"
#include "ui_kit/PixelFile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "velk_imagegen: %s\n", qPrintable(message));
    std::exit(EXIT_FAILURE);
}

QStringList readNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(path));
    QStringList names;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (names.contains(line))
            fail(QStringLiteral("%1 is listed twice").arg(line));
        names << line;
    }
    return names;
}

QString loadFamily(const QString& fontFile)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        fail(QStringLiteral("cannot load the font %1").arg(fontFile));
    return families.first();
}

// The mean of the pixels of a 50 x 50 point copy at the image's scale, each 8-bit channel rounded,
// as the program's averageColor() computes it on a screen of that scale.
QColor averageColor(const QImage& image, int scale)
{
    QImage small(50 * scale, 50 * scale, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small.rect(), image);
    }
    small = small.convertToFormat(QImage::Format_RGBA8888);
    double sums[4] = { 0, 0, 0, 0 };
    for (int y = 0; y < small.height(); ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            for (int c = 0; c < 4; ++c)
                sums[c] += row[x * 4 + c];
        }
    }
    const double count = double(small.width()) * small.height();
    const auto channel = [&](int c) { return int(std::lround(sums[c] / count)); };
    return QColor(channel(0), channel(1), channel(2), channel(3));
}

void render(const ImageDrawing& drawing, double scale, const QString& path)
{
    const QSize pixels(int(std::ceil(drawing.size.width() * scale)), int(std::ceil(drawing.size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        drawing.paint(painter);
    }
    if (drawing.sliced)
        image.setText(QStringLiteral("Slicing"),
            QString::number(std::floor(std::min(drawing.size.width(), drawing.size.height()) / 2) - 1));
    // Read by the program without decoding the picture (the key of controls/ThemeBackground.h).
    const QColor average = drawing.averaged ? averageColor(image, int(scale)) : QColor();
    if (drawing.averaged)
        image.setText(QStringLiteral("AverageColor"), average.name(QColor::HexArgb));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
    // The large pictures of start-up also as the pixels themselves, which the program maps rather
    // than decodes: the same pixels the PNG gives once decoded.
    if (drawing.averaged) {
        const QString pixelsPath = path.chopped(int(std::strlen(".png"))) + QLatin1Char('.') + PixelFile::type;
        QSaveFile pixelFile(pixelsPath);
        if (!pixelFile.open(QIODevice::WriteOnly) || !PixelFile::write(readPng(path), average, pixelFile)
            || !pixelFile.commit())
            fail(QStringLiteral("cannot write %1").arg(pixelsPath));
    }
}

}

int main(int argc, char** argv)
{
    // Drawing text needs a GUI application but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--square")) {
        const ImageFonts fonts { loadFamily(args[5]), loadFamily(args[6]) };
        const std::optional<ImageDrawing> drawing = drawingFor(args[2], fonts);
        const int pixels = args[3].toInt();
        if (!drawing || drawing->size.width() != drawing->size.height() || pixels <= 0)
            fail(QStringLiteral("no square drawing for %1 at %2 pixels").arg(args[2], args[3]));
        render(*drawing, pixels / drawing->size.width(), args[4]);
        return 0;
    }
    if (args.size() != 5)
        fail(QStringLiteral("usage: velk_imagegen <name list> <output folder> <text font> <sign font>"));

    const QStringList names = readNames(args[1]);
    const QString folder = args[2];
    const ImageFonts fonts { loadFamily(args[3]), loadFamily(args[4]) };

    for (const QString& name : names) {
        const std::optional<ImageDrawing> drawing = drawingFor(name, fonts);
        if (!drawing)
            fail(QStringLiteral("no drawing for the image %1").arg(name));
        render(*drawing, 1, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        render(*drawing, 2, folder + QLatin1Char('/') + name + QStringLiteral("@2x.png"));
    }
    return 0;
}
