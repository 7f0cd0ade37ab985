#pragma once

#include <QString>
#include <QUrl>

class ViewController;

// Opens the places outside the program that the settings lead to, and never fails in silence: a
// destination that is not set says so and names the setting that sets it, and a link that no browser
// opened is shown in an alert from which it can be copied.
class LinkOpener final {
public:
    LinkOpener() = delete;

    // Opens `link`, the value of the setting `settingKey`, with `screen` presenting what goes wrong.
    static void open(ViewController& screen, const QUrl& link, const QString& settingKey);
    // Tells that the destination of `settingKey` is not set (`reason` says how) and where to set it.
    static void showNotSet(ViewController& screen, const QString& reason, const QString& settingKey);
    // The reason for a destination without a value.
    [[nodiscard]] static QString notSetReason();
};
