#pragma once

#include <QString>

// The localized text whose key is its English text; English when no translation exists.
QString localized(const char* english);

// Loads the translation of the user's language from the bundle, when there is one.
void installTranslations();
