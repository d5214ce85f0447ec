/*
 * Resolves the program's folders: the program folder is the executable's folder or one set by
 * setProgramDir, and the configuration and data folders are that same folder while it counts as
 * writable, otherwise per-user folders named entrylogix. The writability decision is cached for
 * one folder at a time and recomputed whenever programDir() returns a different path;
 * setProgramDir and resetProgramDir also clear the cache.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString& overrideDir()
{
    // Function-local static so it exists before any caller; an empty text means no override is
    // set.
    static QString dir;
    return dir;
}

// The decision is made once per program folder: every ini read asks for it.
struct WritableCache
{
    QString dir;
    bool writable = true;
};

WritableCache& cache()
{
    static WritableCache c;
    return c;
}

bool decideWritable(const QString& dir)
{
    // A marker file beside the executable marks an installed layout, whatever the permissions say.
    if (QFileInfo::exists(QDir(dir).filePath(AppPaths::installedMarker()))) return false;
    const QFileInfo info(dir);
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Both tests must pass: at least one write bit set and isWritable true for the current user.
    if (!(info.permissions() & anyWrite) || !info.isWritable()) return false;
#ifdef Q_OS_WIN
    // Program Files keeps its permission in access lists that the attributes above do not show.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    // The probe file only has to be creatable; the temporary file is removed when probe goes out
    // of scope.
    return probe.open();
#else
    return true;
#endif
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    // mkpath runs on every call and its result is ignored, so a folder that cannot be made is
    // still returned.
    const QString dir = QDir(QStandardPaths::writableLocation(location)).filePath(QStringLiteral("entrylogix"));
    QDir().mkpath(dir);
    return dir;
}
} // namespace

QString AppPaths::programDir()
{
    if (!overrideDir().isEmpty()) return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::programFile(const QString& name)
{
    return QDir(programDir()).filePath(name);
}

void AppPaths::setProgramDir(const QString& dir)
{
    // Stored cleaned, so the cache compares the same text that programDir() returns.
    overrideDir() = QDir::cleanPath(dir);
    cache() = {};
}

void AppPaths::resetProgramDir()
{
    overrideDir().clear();
    cache() = {};
}

bool AppPaths::programDirWritable()
{
    const QString dir = programDir();
    // The cache starts with an empty dir, so the first call decides; later calls decide again only
    // after the program folder changes.
    if (cache().dir != dir) cache() = {dir, decideWritable(dir)};
    return cache().writable;
}

QString AppPaths::configDir()
{
    return programDirWritable() ? programDir() : userFolder(QStandardPaths::GenericConfigLocation);
}

QString AppPaths::configFile(const QString& name)
{
    return QDir(configDir()).filePath(name);
}

QString AppPaths::dataDir()
{
    return programDirWritable() ? programDir() : userFolder(QStandardPaths::GenericDataLocation);
}

QString AppPaths::dataFile(const QString& name)
{
    return QDir(dataDir()).filePath(name);
}
