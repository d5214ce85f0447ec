/*
 * Turns the alias into the one location the program uses for the session. resolve() reads the
 * alias file and adds a default alias and folder when none exists. It then stores either a server
 * location or a cleaned folder in a static that path(), setPath() and filePath() share. Until
 * resolve() or setPath() runs, that path is empty.
 */
#include "DataFolder.h"

#include "AliasConfig.h"
#include "AppPaths.h"
#include "StoreLocation.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString& currentPath()
{
    static QString p;
    return p;
}

bool isServerAlias(const AliasConfig& config, const QString& alias)
{
    return config.param(alias, QStringLiteral("DRIVER")).compare(QStringLiteral("POSTGRESQL"), Qt::CaseInsensitive) == 0;
}

// The password is never part of the alias: the server's own password or service file holds it.
QString serverLocation(const AliasConfig& config, const QString& alias)
{
    ServerAddress a;
    a.host = config.param(alias, QStringLiteral("SERVER NAME"));
    a.database = config.param(alias, QStringLiteral("DATABASE NAME"));
    a.user = config.param(alias, QStringLiteral("USER NAME"));
    a.service = config.param(alias, QStringLiteral("SERVICE"));
    bool ok = false;
    // A port is kept only when it is a number from 1 to 65535, so "70000" or an empty text leaves
    // a.port untouched.
    const int port = config.param(alias, QStringLiteral("PORT")).toInt(&ok);
    if (ok && port > 0 && port < 65536) a.port = port;
    // A service name alone is enough; without one, host, database and user must all be present.
    if (a.service.isEmpty() && (a.host.isEmpty() || a.database.isEmpty() || a.user.isEmpty())) return QString();
    return StoreLocation::fromServer(a);
}
} // namespace

QString DataFolder::defaultPath()
{
    return AppPaths::dataFile(QStringLiteral("Data"));
}

bool DataFolder::resolve(QString* message)
{
    AliasConfig config;
    QString error;
    if (!config.load(&error)) {
        *message = QStringLiteral("데이터 경로를 알 수 없습니다.");
        return false;
    }
    bool found = false;
    for (const QString& name : config.aliasNames()) {
        // Matched trimmed and without regard to case, the same way AliasConfig::find() matches.
        if (name.trimmed().compare(aliasName(), Qt::CaseInsensitive) == 0)
            found = true;
    }
    if (!found) {
        const QString data = defaultPath();
        // mkdir makes only the last level, so the parent folder must already exist.
        if (!QDir().exists(data) && !QDir().mkdir(data)) {
            *message = QStringLiteral("데이터 경로를 설정할 수 없습니다.");
            return false;
        }
        config.addAlias(aliasName(), QStringLiteral("PARADOX"),
                        {QStringLiteral("TYPE=STANDARD"), QStringLiteral("PATH=") + data,
                         QStringLiteral("ENABLE BCD=FALSE"), QStringLiteral("DEFAULT DRIVER=PARADOX")});
        if (!config.save(&error)) {
            *message = QStringLiteral("데이터 경로를 설정할 수 없습니다.");
            return false;
        }
    }
    // A server alias returns here, before any folder is looked at or made.
    if (isServerAlias(config, aliasName())) {
        const QString location = serverLocation(config, aliasName());
        if (location.isEmpty()) {
            *message = QStringLiteral("데이터베이스 서버의 이름, 데이터베이스 이름, 사용자 이름이 별칭에 모두 있어야 합니다.");
            return false;
        }
        setPath(location);
        return true;
    }
    QString folder = config.param(aliasName(), QStringLiteral("PATH"));
    if (folder.isEmpty())
        folder = defaultPath();
    folder = QDir::cleanPath(folder);
    if (!QDir().exists(folder) && !QDir().mkdir(folder)) {
        *message = QStringLiteral("데이터 경로를 만들 수 없습니다.");
        return false;
    }
    // exists() is also true for a file of that name, which this test turns away.
    if (!QFileInfo(folder).isDir()) {
        *message = QStringLiteral("데이터 경로를 만들 수 없습니다.");
        return false;
    }
    setPath(folder);
    return true;
}

QString DataFolder::path()
{
    return currentPath();
}

void DataFolder::setPath(const QString& folder)
{
    // A server location is kept as written, since cleanPath() could rewrite it.
    currentPath() = StoreLocation::isServer(folder) ? folder : QDir::cleanPath(folder);
}

QString DataFolder::filePath(const QString& fileName)
{
    // "/srv/Data" and "a.db" give "/srv/Data/a.db"; with an empty path the result starts with the
    // separator.
    return currentPath() + QLatin1Char('/') + fileName;
}
