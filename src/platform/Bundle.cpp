#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

QString executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

}

Bundle& Bundle::main()
{
    static Bundle bundle = [] {
        const QString overridden = qEnvironmentVariable("VELK_BUNDLE_DIR");
        return Bundle(overridden.isEmpty() ? executableDirectory() + QStringLiteral("/Resources") : overridden);
    }();
    return bundle;
}

Bundle::Bundle(QString resourcePath)
    : resourcePath_(std::move(resourcePath))
{
}

std::optional<QString> Bundle::path(const QString& name, const QString& type) const
{
    // A name is a plain file name: anything that could climb out of the bundle names nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || type.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString file = QDir(resourcePath_).filePath(type.isEmpty() ? name : name + QLatin1Char('.') + type);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    return file;
}

QString Bundle::requiredPath(const QString& name, const QString& type) const
{
    if (auto found = path(name, type))
        return *found;
    installationError(QStringLiteral("missing resource \"%1.%2\" in %3").arg(name, type, resourcePath_));
}

void installationError(const QString& message)
{
    std::fprintf(stderr, "velk: installation error: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}
