#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Fixed for every copy and version of the program.
const char* const LockName = "Entrylogix-{6F0C5B7E-3D2A-4C51-9E8B-A41D27F3C960}.lock";
} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath)
{
    // Another user's copy on this computer must be able to lock it for itself.
    m_lock.setOpenToEveryone(true);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultLockPath()
{
    // The user's own runtime folder: a copy started by another user of the computer is another desk.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(QString::fromLatin1(LockName));
}

bool SingleInstance::acquire(int waitMs)
{
    if (isHeld()) return true;
    QDir().mkpath(QFileInfo(lockPath()).absolutePath());
    return m_lock.lock(FileLock::Mode::Exclusive, waitMs);
}

void SingleInstance::release()
{
    m_lock.unlock();
}
