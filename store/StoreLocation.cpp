#include "StoreLocation.h"

#include <QUrl>
#include <QUrlQuery>

namespace {
const QString Scheme = QStringLiteral("postgresql");
}

bool StoreLocation::isServer(const QString& location)
{
    return location.startsWith(Scheme + QStringLiteral("://"), Qt::CaseInsensitive);
}

QString StoreLocation::fromServer(const ServerAddress& address)
{
    QUrl url;
    url.setScheme(Scheme);
    url.setHost(address.host.isEmpty() ? QStringLiteral("localhost") : address.host);
    url.setPort(address.port);
    url.setUserName(address.user);
    url.setPath(QLatin1Char('/') + address.database);
    if (!address.service.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("service"), address.service);
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded);
}

bool StoreLocation::parse(const QString& location, ServerAddress* address)
{
    if (!isServer(location)) return false;
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) return false;
    address->host = url.host();
    address->port = url.port(5432);
    address->user = url.userName();
    address->database = url.path().mid(1);
    address->service = QUrlQuery(url).queryItemValue(QStringLiteral("service"), QUrl::FullyDecoded);
    return true;
}

QString StoreLocation::describe(const QString& location)
{
    ServerAddress a;
    if (!parse(location, &a)) return location;
    if (!a.service.isEmpty()) return QStringLiteral("서비스 %1").arg(a.service);
    return QStringLiteral("%1:%2의 %3").arg(a.host).arg(a.port).arg(a.database);
}
