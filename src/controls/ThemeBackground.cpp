#include "controls/ThemeBackground.h"

#include "ui_kit/ImageHelpers.h"
#include "model/VelkUserDefaults.h"

QString themeImageName(int themeIndex) { return QStringLiteral("theme") + QString::number(themeIndex); }

QImage themeBackgroundImage()
{
    QImage image = imageNamed(themeImageName(VelkUserDefaults().themeIndex()));
    if (image.isNull())
        image = imageNamed(themeImageName(0));
    return image;
}
