#include "platform/NumberSpellOut.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Formatters cost a rule parse to make, and one must not be used by two threads at once: each
// thread keeps its own for the locale it last used.
struct Speller {
    QString localeName;
    icu::Locale locale;
    std::unique_ptr<icu::RuleBasedNumberFormat> format;
};

Speller& spellerForCurrentLocale()
{
    thread_local Speller speller;
    const QLocale current;
    const QString name = current.bcp47Name();
    if (!speller.format || speller.localeName != name) {
        speller.localeName = name;
        UErrorCode status = U_ZERO_ERROR;
        speller.locale = icu::Locale::forLanguageTag(name.toStdString(), status);
        if (U_FAILURE(status))
            speller.locale = icu::Locale::getRoot();
        status = U_ZERO_ERROR;
        speller.format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, speller.locale, status);
        if (U_FAILURE(status))
            speller.format.reset();
    }
    return speller;
}

icu::UnicodeString spelled(int number, Speller& speller)
{
    icu::UnicodeString text;
    if (speller.format)
        speller.format->format(static_cast<int32_t>(number), text);
    if (text.isEmpty())
        text = icu::UnicodeString::fromUTF8(QLocale().toString(number).toStdString());
    return text;
}

}

QString spellOut(int number)
{
    Speller& speller = spellerForCurrentLocale();
    return fromIcu(spelled(number, speller));
}

QString spellOutCapitalized(int number)
{
    Speller& speller = spellerForCurrentLocale();
    icu::UnicodeString text = spelled(number, speller);
    // Title case by word boundaries: "twenty-five" has the words "twenty" and "five".
    text.toTitle(nullptr, speller.locale);
    return fromIcu(text);
}
