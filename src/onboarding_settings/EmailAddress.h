#pragma once

#include <QString>

// The check an e-mail address must pass before the program stores it or writes to it.
class EmailAddress final {
public:
    EmailAddress() = delete;

    // Whether the whole text is one address: a local part, "@" and a domain of labels of letters,
    // digits and inner hyphens, separated by single dots. Nothing may follow it, not even a line feed.
    [[nodiscard]] static bool isWellFormed(const QString& text);
};
