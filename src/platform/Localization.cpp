#include "platform/Localization.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

QString localized(const char* english) { return QCoreApplication::translate("velk", english); }

void installTranslations()
{
    const QString folder = Bundle::main().resourcePath() + QStringLiteral("/translations");
    // The English texts that read differently on a desktop than their keys come first, so that a
    // language without a translation of its own (or without one of those texts) falls back to them.
    auto english = std::make_unique<QTranslator>();
    if (english->load(QStringLiteral("velk_en"), folder)) {
        english->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(english.release());
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(), QStringLiteral("velk"), QStringLiteral("_"), folder)
        && !translator->filePath().endsWith(QStringLiteral("/velk_en.qm"))) {
        translator->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(translator.release());
    }
}
