/*
 * Picks the summary's closing line for a learning day. praise and consolation first check the
 * locale. Only the identifier "en" draws a random playful text, built from the tables below and
 * the name stored under "name"; any other locale gets one translated line.
 */
#include "training/EncouragementProvider.h"

#include "model/RandomIndex.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace {

// A phrase that addresses the user is followed by ", NAME!".
struct Line {
    const char* text;
    bool addressed;
};

// Entries are read by index, so the table must hold exactly praiseCount lines.
constexpr Line praiseLines[EncouragementProvider::praiseCount] = {
    { "Nice job", true },
    { "You're pitch perfect!", false },
    { "You're killing it", true },
    { "You're an aural aficionado!", false },
    { "You're a natural!", false },
    { "You're a wiz!", false },
    { "Vardolin would be jealous.", false },
    { "Better than sax!", false },
    { "Guac `n roll.", false },
    { "Too hot to Tellick.", false },
};

constexpr const char* consolationPhrases[EncouragementProvider::consolationCount] = {
    "Keep trying",
    "You got this next time",
    "Practice makes perfect",
    "Keep practicing",
    "Keep going",
    "Don't give up",
    "Don't fret",
};

// For example, "Nice job" with "  NAME " gives "Nice job, NAME!", and a name of only spaces gives
// "Nice job!".
QString addressed(const char* phrase, const QString& name)
{
    // Without a name the address would read "Keep trying, !".
    const QString who = name.trimmed();
    if (who.isEmpty())
        return QString::fromUtf8(phrase) + QLatin1Char('!');
    return QString::fromUtf8(phrase) + QStringLiteral(", ") + who + QLatin1Char('!');
}

// Read again at each call, so a changed name shows up in the next text.
QString storedName() { return UserDefaults::standard().string(QStringLiteral("name")); }

}

QString EncouragementProvider::localeIdentifier()
{
    // Goes by the first variable that is set and not empty; with none set, the identifier is empty
    // and the playful texts are not used.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // "en_US.UTF-8@euro" names the locale en_US.
        const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[.@]")));
        return end < 0 ? value : value.left(end);
    }
    return {};
}

bool EncouragementProvider::usesPlayfulTexts() { return localeIdentifier() == QLatin1String("en"); }

QString EncouragementProvider::englishPraise(int index, const QString& name)
{
    // The index must lie in 0 to praiseCount − 1; it is not checked here.
    const Line& line = praiseLines[index];
    return line.addressed ? addressed(line.text, name) : QString::fromUtf8(line.text);
}

QString EncouragementProvider::englishConsolation(int index, const QString& name)
{
    // Every consolation addresses the user, unlike most praise lines.
    return addressed(consolationPhrases[index], name);
}

QString EncouragementProvider::praise()
{
    if (!usesPlayfulTexts())
        return localized("Great job!");
    return englishPraise(int(randomIndex(praiseCount)), storedName());
}

QString EncouragementProvider::consolation()
{
    if (!usesPlayfulTexts())
        return localized("Don't give up!");
    return englishConsolation(int(randomIndex(consolationCount)), storedName());
}
