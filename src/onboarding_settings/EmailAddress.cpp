#include "onboarding_settings/EmailAddress.h"

#include <QRegularExpression>

bool EmailAddress::isWellFormed(const QString& text)
{
    // Anchored at the very start and end of the text: a plain "$" would also match before a final
    // line feed and let "a@b.c\n" through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                           "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}
