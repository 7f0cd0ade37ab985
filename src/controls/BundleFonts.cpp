/*
 * Registers the bundled font files with Qt's font database under the family names the interface
 * asks for, once per process, and builds pixel-sized fonts of those families. Each file is found
 * through the bundle, loaded, and checked to have really registered the expected family.
 */
#include "controls/BundleFonts.h"

#include "platform/Bundle.h"

#include <QFontDatabase>
#include <QStringList>

#include <array>

namespace {

struct BundleFont {
    const char* family;
    const char* file;
};

// The files already call themselves by these names: the build renamed them (velk_fontrename).
constexpr std::array<BundleFont, 3> bundleFonts { {
    { "SFCompactText-Medium", "VelkText-Medium" },
    { "SFCompactText-Semibold", "VelkText-Semibold" },
    { "Meiryo-Bold", "VelkSigns-Bold" },
} };

}

void registerBundleFonts()
{
    // The flag is only set after every file has been tried.
    static bool registered = false;
    if (registered)
        return;
    for (const BundleFont& font : bundleFonts) {
        const QString family = QString::fromLatin1(font.family);
        const QString path = Bundle::main().requiredPath(QString::fromLatin1(font.file), QStringLiteral("ttf"));
        const int id = QFontDatabase::addApplicationFont(path);
        // A failed load or a file under another family name is reported as an installation error,
        // since lookups by that family would otherwise fall back to some other font.
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family))
            installationError(QStringLiteral("the font %1 cannot be loaded as %2").arg(path, family));
    }
    registered = true;
}

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    // Sized in pixels, so its pointSizeF is -1 until converted by Accidentals::pointSize.
    font.setPixelSize(pixels);
    return font;
}
