/*
 * Computes the pages' shared geometry, and makes their white, centred, wrapped labels in a named
 * font at a pixel size.
 */
#include "onboarding_settings/OnboardingPageLayout.h"

#include <QLabel>

namespace OnboardingPageLayout {

QRect contentColumn(const QSize& page)
{
    // The width is the page less 24 at each side, capped at 440: a page 375 by 667 gives a column
    // 327 wide at x 24, and 547 high.
    const int width = std::max(0, std::min(page.width() - 48, maximumContentWidth));
    return QRect((page.width() - width) / 2, 0, width, std::max(0, page.height() - buttonRoom));
}

QFont font(bool bold, int pixels)
{
    QFont font(bold ? QStringLiteral("SFCompactText-Semibold") : QStringLiteral("SFCompactText-Medium"));
    font.setPixelSize(pixels);
    return font;
}

QLabel* makeLabel(const char* english, bool bold, int pixels, const QString& objectName)
{
    auto* label = new QLabel(QString::fromUtf8(english));
    label->setObjectName(objectName);
    style(label, bold, pixels);
    return label;
}

void style(QLabel* label, bool bold, int pixels)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(bold, pixels));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
}

int heightFor(QLabel* label, int width) { return label->heightForWidth(width); }

}
