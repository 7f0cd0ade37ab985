// velk_fontrename <source font> <output font> <family>
// Writes a copy of the font that calls itself `family`, for the bundle: the program registers it
// as it is, without rewriting font data at every start.

#include "FontRename.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: velk_fontrename <source font> <output font> <family>\n");
        return EXIT_FAILURE;
    }
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velk_fontrename: cannot read %s\n", qPrintable(arguments[1]));
        return EXIT_FAILURE;
    }
    const std::optional<QByteArray> renamed = fontRenamed(source.readAll(), arguments[3]);
    if (!renamed) {
        std::fprintf(stderr, "velk_fontrename: %s is no TrueType or OpenType font\n", qPrintable(arguments[1]));
        return EXIT_FAILURE;
    }
    QSaveFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(*renamed) != renamed->size() || !output.commit()) {
        std::fprintf(stderr, "velk_fontrename: cannot write %s\n", qPrintable(arguments[2]));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
