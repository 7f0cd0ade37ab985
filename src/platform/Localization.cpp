#include "platform/Localization.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

QString localized(const char* english)
{
    return QCoreApplication::translate("velk", english);
}

void installTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(), QStringLiteral("velk"), QStringLiteral("_"),
            Bundle::main().resourcePath() + QStringLiteral("/translations"))) {
        translator->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(translator.release());
    }
}
