#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString AppPaths::programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::programFile(const QString& name)
{
    return QDir(programDir()).filePath(name);
}

void AppPaths::setProgramDir(const QString& dir)
{
    overrideDir() = QDir::cleanPath(dir);
}

void AppPaths::resetProgramDir()
{
    overrideDir().clear();
}
