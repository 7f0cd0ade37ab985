#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// The places outside the program that the settings and the other-apps screen lead to: the store
// pages of the maker's other apps, the review page of this program and the support address. Each
// is a setting that a packager or the user fills in; none has a built-in value, because a built-in
// destination would send the user's clicks and mail wherever its domain ends up. An absent or
// unusable value reads as not set (an empty link or address).
class ExternalLinks final {
public:
    static inline const QString tressaStorePageKey = QStringLiteral("tressaStorePage");
    static inline const QString quintelStorePageKey = QStringLiteral("quintelStorePage");
    static inline const QString kestrelStorePageKey = QStringLiteral("kestrelStorePage");
    static inline const QString writeReviewPageKey = QStringLiteral("writeReviewPage");
    static inline const QString supportAddressKey = QStringLiteral("supportAddress");

    explicit ExternalLinks(UserDefaults& defaults);

    [[nodiscard]] QUrl tressaStorePage() const;
    [[nodiscard]] QUrl quintelStorePage() const;
    [[nodiscard]] QUrl kestrelStorePage() const;
    // The review page, always with the query item "action=write-review" (empty while not set).
    [[nodiscard]] QUrl writeReviewPage() const;
    // The support address as stored; see supportMailAddress() before writing to it.
    [[nodiscard]] QString supportAddress() const;
    // The support address when it passes the e-mail check, else nothing: a mail link is only ever
    // made from a well-formed address.
    [[nodiscard]] std::optional<QString> supportMailAddress() const;

private:
    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] QUrl link(const QString& key) const;

    UserDefaults& defaults_;
};
