#include "DataFolder.h"

#include "AliasConfig.h"
#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString& currentPath()
{
    static QString p;
    return p;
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
        if (name.trimmed().compare(aliasName(), Qt::CaseInsensitive) == 0)
            found = true;
    }
    if (!found) {
        const QString data = defaultPath();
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
    QString folder = config.param(aliasName(), QStringLiteral("PATH"));
    if (folder.isEmpty())
        folder = defaultPath();
    folder = QDir::cleanPath(folder);
    if (!QDir().exists(folder) && !QDir().mkdir(folder)) {
        *message = QStringLiteral("데이터 경로를 만들 수 없습니다.");
        return false;
    }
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
    currentPath() = QDir::cleanPath(folder);
}

QString DataFolder::filePath(const QString& fileName)
{
    return currentPath() + QLatin1Char('/') + fileName;
}

QString DataFolder::lookup(const QString& alias)
{
    AliasConfig config;
    QString error;
    if (!config.load(&error))
        return defaultPath();
    const QString p = config.param(alias, QStringLiteral("PATH"));
    return p.isEmpty() ? defaultPath() : QDir::cleanPath(p);
}
