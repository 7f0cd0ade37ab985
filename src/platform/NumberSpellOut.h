#pragma once

#include <QString>

// Numbers written out in words by ICU's rule-based spell-out in the current locale (QLocale()):
// 25 -> "twenty-five" in English. Falls back to digits when the locale has no spell-out rules.
QString spellOut(int number);

// The same with every word capitalised, hyphenated parts included: 25 -> "Twenty-Five", for
// titles such as "Day %@".
QString spellOutCapitalized(int number);
