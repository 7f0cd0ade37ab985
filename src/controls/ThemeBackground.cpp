#include "controls/ThemeBackground.h"

#include "model/VelkUserDefaults.h"
#include "platform/Bundle.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/PixelFile.h"

#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The theme picture drawn at one scale, as the build stores it: its pixels ready to be mapped, and
// the same picture as a PNG (the one file of a bundle made by hand).
struct ThemeFiles {
    std::optional<QString> pixels;
    std::optional<QString> png;
    double scale;
};

// The files of the theme picture for the scale.
std::optional<ThemeFiles> themeFiles(const Bundle& bundle, int themeIndex, double scale)
{
    const QString name = themeImageName(themeIndex);
    const auto drawnAt = [&](const QString& file, double drawnScale) -> std::optional<ThemeFiles> {
        ThemeFiles files { bundle.path(file, PixelFile::type), bundle.path(file, QStringLiteral("png")), drawnScale };
        if (!files.pixels && !files.png)
            return std::nullopt;
        return files;
    };
    const auto sharp = drawnAt(name + QStringLiteral("@2x"), 2.0);
    const auto plain = drawnAt(name, 1.0);
    if (scale > 1 && sharp)
        return sharp;
    if (plain)
        return plain;
    return sharp;
}

// The picture mapped from its pixels, else decoded from the PNG: a damaged pixel file costs time,
// not the picture.
QImage loadTheme(const ThemeFiles& files)
{
    QImage image = files.pixels ? PixelFile::map(*files.pixels) : QImage();
    if (image.isNull() && files.png)
        image = readPng(*files.png);
    return image;
}

// The pictures decoded last, most recent first: the current theme and the one before it, which
// the theme picker may go back to.
class DecodedThemes {
public:
    QImage image(const ThemeFiles& files)
    {
        const QString path = files.pixels ? *files.pixels : *files.png;
        std::lock_guard lock(mutex_);
        const auto found
            = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == path; });
        if (found != entries_.end()) {
            std::rotate(entries_.begin(), found, found + 1);
            return entries_.front().second;
        }
        QImage decoded = loadTheme(files);
        if (decoded.isNull())
            return decoded;
        decoded.setDevicePixelRatio(files.scale);
        entries_.insert(entries_.begin(), { path, decoded });
        if (entries_.size() > kept)
            entries_.pop_back();
        return decoded;
    }

private:
    static constexpr std::size_t kept = 2;
    std::mutex mutex_;
    std::vector<std::pair<QString, QImage>> entries_;
};

DecodedThemes& decodedThemes()
{
    static DecodedThemes themes;
    return themes;
}

}

QString themeImageName(int themeIndex) { return QStringLiteral("theme") + QString::number(themeIndex); }

double screenScale()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
}

QImage themeImage(const Bundle& bundle, int themeIndex, double scale)
{
    const auto files = themeFiles(bundle, themeIndex, scale);
    return files ? decodedThemes().image(*files) : QImage();
}

QImage themeBackgroundImage()
{
    const double scale = screenScale();
    QImage image = themeImage(Bundle::main(), VelkUserDefaults().themeIndex(), scale);
    if (image.isNull())
        image = themeImage(Bundle::main(), 0, scale);
    return image;
}

std::optional<QColor> themeAverageColor(const Bundle& bundle, int themeIndex, double scale)
{
    const auto files = themeFiles(bundle, themeIndex, scale);
    if (!files)
        return std::nullopt;
    if (files->pixels) {
        if (const auto stored = PixelFile::averageColor(*files->pixels))
            return stored;
    }
    if (files->png) {
        // Only the header chunks are read for the text; the pixels stay undecoded.
        QImageReader reader(*files->png, "png");
        reader.setAutoDetectImageFormat(false);
        const QString stored = reader.text(QLatin1String(averageColorKey));
        if (const QColor color = QColor::fromString(stored); !stored.isEmpty() && color.isValid())
            return color;
    }
    return averageColor(decodedThemes().image(*files), scale);
}
