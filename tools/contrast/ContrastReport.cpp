// velk_contrast_report <gallery folder> [how many worst cases to print]
// Reads each picture of the screens gallery with the list of texts it shows (the .texts file beside
// it: where each text is, the colour it is drawn in and its size; a styled text's letters in the
// letters mask beside it), measures each text against what is painted around its letters (see
// textContrast), and prints the worst cases and how many texts miss their goal; exits 1 when some do.

#include "TextContrast.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Measure {
    double ratio = 0;
    double goal = 0;
    QString picture;
    QString text;
};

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
        QImage letters;
        QTextStream stream(&list);
        while (!stream.atEnd()) {
            const QStringList fields = stream.readLine().split(QLatin1Char(' '));
            if (fields.size() < 7)
                continue;
            const QRectF logical(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
            const QRect rect = QRectF(logical.topLeft() * scale, logical.size() * scale).toAlignedRect();
            double ratio = -1;
            if (fields[4] == QLatin1String("letters")) {
                if (letters.isNull())
                    letters = QImage(folder.filePath(listName.chopped(6) + QStringLiteral(".letters.png")));
                ratio = textContrast(image, rect, letters.copy(rect));
            } else {
                ratio = textContrast(image, rect, QColor(fields[4]));
            }
            if (ratio < 0) {
                ++notFound;
                continue;
            }
            const double goal = contrastGoal(fields[5].toInt());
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
        std::printf("  (%d texts not found where listed, in their colour or letters: not measured)\n", notFound);
    return missing > 0 ? 1 : 0;
}
