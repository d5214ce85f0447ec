/*
 * Converts between a server location, a postgresql URL, and the ServerAddress fields, in both
 * directions. It also reads the key=value server file, gives a display text for a location, and
 * builds escaped SQLite file URIs from paths. isServer() is the test that parse() and the engine
 * choice rest on.
 */
#include "StoreLocation.h"

#include <QFile>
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
    // An empty host is written as localhost.
    url.setHost(address.host.isEmpty() ? QStringLiteral("localhost") : address.host);
    url.setPort(address.port);
    url.setUserName(address.user);
    // parse() strips this leading slash again with mid(1).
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
    // A string that fails strict parsing returns false with address left as it was.
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) return false;
    address->host = url.host();
    // When the URL has no port, 5432 is used.
    address->port = url.port(5432);
    address->user = url.userName();
    address->database = url.path().mid(1);
    address->service = QUrlQuery(url).queryItemValue(QStringLiteral("service"), QUrl::FullyDecoded);
    return true;
}

bool StoreLocation::readServerFile(const QString& path, ServerAddress* address, QString* passFile)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // trimmed() also removes a trailing \r. Only the first '=' splits a line, keys match exactly,
    // unknown keys are skipped and a later duplicate wins; a port that is not a number gives 0.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("host")) address->host = value;
        else if (key == QLatin1String("port")) address->port = value.toInt();
        else if (key == QLatin1String("user")) address->user = value;
        else if (key == QLatin1String("database")) address->database = value;
        else if (key == QLatin1String("passfile")) *passFile = value;
    }
    // Port, database and passfile may be missing; host and user may not.
    return !address->host.isEmpty() && !address->user.isEmpty();
}

QString StoreLocation::describe(const QString& location)
{
    ServerAddress a;
    if (!parse(location, &a)) return location;
    // A service stands in for host, port and database in the text.
    if (!a.service.isEmpty()) return QStringLiteral("서비스 %1").arg(a.service);
    return QStringLiteral("%1:%2의 %3").arg(a.host).arg(a.port).arg(a.database);
}

QString StoreLocation::fileUri(const QString& path, const QString& query)
{
    QString p = path;
    // '%' is escaped first so the later escapes are not doubled: "a?b" becomes "a%3fb", not
    // "a%253fb".
    p.replace(QLatin1Char('%'), QLatin1String("%25"));
    p.replace(QLatin1Char('?'), QLatin1String("%3f"));
    p.replace(QLatin1Char('#'), QLatin1String("%23"));
    // For example path "/d/x#1.db" with query "mode=ro" gives "file:/d/x%231.db?mode=ro".
    return QStringLiteral("file:") + p + QLatin1Char('?') + query;
}
