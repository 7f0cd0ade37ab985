#include "controls/ThemeBackground.h"

#include "model/VelkUserDefaults.h"
#include "platform/Bundle.h"
#include "ui_kit/ImageHelpers.h"

#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The file of the theme picture for the scale, with the scale it was drawn at.
std::optional<std::pair<QString, double>> themeFile(const Bundle& bundle, int themeIndex, double scale)
{
    const QString name = themeImageName(themeIndex);
    const auto sharp = bundle.path(name + QStringLiteral("@2x"), QStringLiteral("png"));
    const auto plain = bundle.path(name, QStringLiteral("png"));
    if (scale > 1 && sharp)
        return std::pair(*sharp, 2.0);
    if (plain)
        return std::pair(*plain, 1.0);
    if (sharp)
        return std::pair(*sharp, 2.0);
    return std::nullopt;
}

// The pictures decoded last, most recent first: the current theme and the one before it, which
// the theme picker may go back to.
class DecodedThemes {
public:
    QImage image(const QString& path, double scale)
    {
        std::lock_guard lock(mutex_);
        const auto found
            = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == path; });
        if (found != entries_.end()) {
            std::rotate(entries_.begin(), found, found + 1);
            return entries_.front().second;
        }
        QImage decoded(path);
        if (decoded.isNull())
            return decoded;
        decoded.setDevicePixelRatio(scale);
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
    const auto file = themeFile(bundle, themeIndex, scale);
    return file ? decodedThemes().image(file->first, file->second) : QImage();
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
    const auto file = themeFile(bundle, themeIndex, scale);
    if (!file)
        return std::nullopt;
    // Only the header chunks are read for the text; the pixels stay undecoded.
    const QString stored = QImageReader(file->first).text(QLatin1String(averageColorKey));
    if (const QColor color = QColor::fromString(stored); !stored.isEmpty() && color.isValid())
        return color;
    return averageColor(decodedThemes().image(file->first, file->second));
}
