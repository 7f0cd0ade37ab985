#include "onboarding_settings/ExternalLinks.h"

#include "onboarding_settings/EmailAddress.h"
#include "platform/UserDefaults.h"

#include <QUrlQuery>

namespace {

constexpr const char* defaultTressaStorePage = "https://velk.app/apps/tressa";
constexpr const char* defaultQuintelStorePage = "https://velk.app/apps/quintel";
constexpr const char* defaultKestrelStorePage = "https://velk.app/apps/kestrel";
constexpr const char* defaultWriteReviewPage = "https://velk.app/review?action=write-review";
constexpr const char* defaultSupportAddress = "support@velk.app";

}

ExternalLinks::ExternalLinks(UserDefaults& defaults)
    : defaults_(defaults)
{
}

QString ExternalLinks::text(const QString& key, const char* fallback) const
{
    const QVariant stored = defaults_.object(key);
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return stored.toString();
    return QString::fromLatin1(fallback);
}

// A stored value that is no link at all reads as the default; one that is a link of another kind
// (http, file:) is kept, and opening it is refused like any link that cannot be opened.
QUrl ExternalLinks::link(const QString& key, const char* fallback) const
{
    const QUrl url(text(key, fallback), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl(QString::fromLatin1(fallback));
}

QUrl ExternalLinks::tressaStorePage() const { return link(tressaStorePageKey, defaultTressaStorePage); }

QUrl ExternalLinks::quintelStorePage() const { return link(quintelStorePageKey, defaultQuintelStorePage); }

QUrl ExternalLinks::kestrelStorePage() const { return link(kestrelStorePageKey, defaultKestrelStorePage); }

QUrl ExternalLinks::writeReviewPage() const
{
    QUrl url = link(writeReviewPageKey, defaultWriteReviewPage);
    QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("action")) != QLatin1String("write-review")) {
        query.removeAllQueryItems(QStringLiteral("action"));
        query.addQueryItem(QStringLiteral("action"), QStringLiteral("write-review"));
        url.setQuery(query);
    }
    return url;
}

QString ExternalLinks::supportAddress() const { return text(supportAddressKey, defaultSupportAddress); }

std::optional<QString> ExternalLinks::supportMailAddress() const
{
    const QString address = supportAddress();
    if (!EmailAddress::isWellFormed(address))
        return std::nullopt;
    return address;
}
