#pragma once

#include <QString>

// The line that crowns a learning day on the summary: praise when it was passed, consolation when
// not. English speakers get one of a set of playful texts with their name; every other language
// gets one translated line.
class EncouragementProvider final {
public:
    EncouragementProvider() = delete;

    static constexpr int praiseCount = 10;
    static constexpr int consolationCount = 7;

    [[nodiscard]] static QString praise();
    [[nodiscard]] static QString consolation();

    // The playful texts by index, for the name the user gave; without a name the texts that would
    // address the user leave the address out ("Nice job!").
    [[nodiscard]] static QString englishPraise(int index, const QString& name);
    [[nodiscard]] static QString englishConsolation(int index, const QString& name);

    // Whether the user's locale is English without a region, the identifier "en", which alone
    // chooses the playful texts ("en_US" does not). Read from LC_ALL, LC_MESSAGES and LANG, the
    // first that is set, without its encoding and modifier.
    [[nodiscard]] static bool usesPlayfulTexts();
    [[nodiscard]] static QString localeIdentifier();
};
