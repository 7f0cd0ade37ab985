#include "onboarding_settings/ExternalLinks.h"

#include "onboarding_settings/EmailAddress.h"
#include "platform/UserDefaults.h"

#include <QUrlQuery>

ExternalLinks::ExternalLinks(UserDefaults& defaults)
    : defaults_(defaults)
{
}

QString ExternalLinks::text(const QString& key) const
{
    const QVariant stored = defaults_.object(key);
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

// A stored value that is no link at all reads as not set; one that is a link of another kind
// (http, file:) is kept, and opening it is refused like any link that cannot be opened.
QUrl ExternalLinks::link(const QString& key) const
{
    const QUrl url(text(key), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

QUrl ExternalLinks::tressaStorePage() const { return link(tressaStorePageKey); }

QUrl ExternalLinks::quintelStorePage() const { return link(quintelStorePageKey); }

QUrl ExternalLinks::kestrelStorePage() const { return link(kestrelStorePageKey); }

QUrl ExternalLinks::writeReviewPage() const
{
    QUrl url = link(writeReviewPageKey);
    if (url.isEmpty())
        return url;
    QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("action")) != QLatin1String("write-review")) {
        query.removeAllQueryItems(QStringLiteral("action"));
        query.addQueryItem(QStringLiteral("action"), QStringLiteral("write-review"));
        url.setQuery(query);
    }
    return url;
}

QString ExternalLinks::supportAddress() const { return text(supportAddressKey); }

std::optional<QString> ExternalLinks::supportMailAddress() const
{
    const QString address = supportAddress();
    if (!EmailAddress::isWellFormed(address))
        return std::nullopt;
    return address;
}
