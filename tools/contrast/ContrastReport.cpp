// velk_contrast_report <gallery folder> [how many worst cases to print]
// Reads each picture of the screens gallery with the list of texts it shows (the .texts file beside
// it: where each text is, the colour it is drawn in and its size) and measures each text's contrast
// against its actual background: the pixels two to three pixels around its letters, which is what
// the eye compares the letters with, shadows and blur included. The letters are the pixels of the
// text's rectangle drawn nearest to the text's colour; their mean is the colour compared. Goal: 4.5:1 for text under
// 18 px, 3:1 above. Prints the worst cases and how many texts miss their goal; exits 1 when some do.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb pixel)
{
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Measure {
    double ratio = 0;
    double goal = 0;
    QString picture;
    QString text;
};

// The contrast of one text, or a negative value when its letters are not found in its colour.
double measure(const QImage& image, const QRect& rect, const QColor& colour)
{
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return -1;
    const int w = area.width();
    const int h = area.height();
    const auto distanceToText = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
            + std::abs(qBlue(pixel) - colour.blue());
    };
    // A text drawn partly transparent comes out between its colour and the background: its letters
    // are the pixels nearest to its colour, if any come near.
    int nearestDistance = 3 * 255;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            nearestDistance = std::min(nearestDistance, distanceToText(image.pixel(area.x() + x, area.y() + y)));
    }
    if (nearestDistance > 120)
        return -1;
    std::vector<char> letter(std::size_t(w * h), 0);
    int letters = 0;
    double lettersLuminance = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(area.x() + x, area.y() + y);
            if (distanceToText(pixel) < nearestDistance + 40) {
                letter[std::size_t(y * w + x)] = 1;
                ++letters;
                lettersLuminance += luminance(pixel);
            }
        }
    }
    if (letters < 4)
        return -1;
    // As painted: a text drawn partly transparent is measured in the colour it comes out in.
    const double text = lettersLuminance / letters;
    // Distance (in rings of pixels) to the nearest letter pixel, up to 3.
    const auto nearest = [&](int x, int y) {
        for (int ring = 1; ring <= 3; ++ring) {
            for (int dy = -ring; dy <= ring; ++dy) {
                for (int dx = -ring; dx <= ring; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && letter[std::size_t(ny * w + nx)])
                        return ring;
                }
            }
        }
        return 4;
    };
    std::vector<double> around;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (letter[std::size_t(y * w + x)])
                continue;
            const int ring = nearest(x, y);
            if (ring >= 2 && ring <= 3)
                around.push_back(contrast(text, luminance(image.pixel(area.x() + x, area.y() + y))));
        }
    }
    // Letters that fill their rectangle leave nothing around them: the text is its background.
    if (around.empty())
        return 1;
    std::sort(around.begin(), around.end());
    // The worst fifth, not the single worst pixel: an icon or a line may touch a letter.
    return around[around.size() / 5];
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: velk_contrast_report <gallery folder> [worst cases to print]\n");
        return 2;
    }
    const QDir folder(arguments[1]);
    const int shown = arguments.size() > 2 ? arguments[2].toInt() : 25;
    std::vector<Measure> measures;
    int notFound = 0;
    for (const QString& listName : folder.entryList({ QStringLiteral("*.texts") }, QDir::Files, QDir::Name)) {
        const QString pictureName = listName.chopped(6) + QStringLiteral(".png");
        const QImage image = QImage(folder.filePath(pictureName)).convertToFormat(QImage::Format_RGB32);
        QFile list(folder.filePath(listName));
        if (image.isNull() || !list.open(QIODevice::ReadOnly))
            continue;
        const double scale = image.devicePixelRatio();
        QTextStream stream(&list);
        while (!stream.atEnd()) {
            const QStringList fields = stream.readLine().split(QLatin1Char(' '));
            if (fields.size() < 7)
                continue;
            const QRectF logical(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
            const QRect rect = QRectF(logical.topLeft() * scale, logical.size() * scale).toAlignedRect();
            const double ratio = measure(image, rect, QColor(fields[4]));
            if (ratio < 0) {
                ++notFound;
                continue;
            }
            const double goal = fields[5].toInt() < 18 ? 4.5 : 3.0;
            measures.push_back({ ratio, goal, pictureName, fields.mid(6).join(QLatin1Char(' ')) });
        }
    }
    std::sort(measures.begin(), measures.end(),
        [](const Measure& a, const Measure& b) { return a.ratio / a.goal < b.ratio / b.goal; });
    const auto missing
        = std::count_if(measures.begin(), measures.end(), [](const Measure& m) { return m.ratio < m.goal; });
    std::printf("contrast of %zu texts: %td below their goal (4.5:1 under 18 px, 3:1 above); worst:\n", measures.size(),
        missing);
    for (int i = 0; i < std::min<int>(shown, int(measures.size())); ++i) {
        const Measure& m = measures[std::size_t(i)];
        std::printf("  %5.2f:1 (goal %.1f)  %s  %s\n", m.ratio, m.goal, qPrintable(m.picture), qPrintable(m.text));
    }
    if (notFound > 0)
        std::printf("  (%d texts not drawn in their listed colour, e.g. styled titles: not measured)\n", notFound);
    return missing > 0 ? 1 : 0;
}
