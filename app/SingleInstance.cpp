#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Fixed for every copy and version of the program.
const char* const LockName = "Entrylogix-{6F0C5B7E-3D2A-4C51-9E8B-A41D27F3C960}.lock";
} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : m_path(lockPath) {}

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
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        if (tryOnce()) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(unsigned(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
    }
}

#ifdef Q_OS_WIN

bool SingleInstance::tryOnce()
{
    // Not inheritable: a program started from here must not keep the guard after we end.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_path).utf16()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        CloseHandle(file);
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    return true;
}

void SingleInstance::release()
{
    if (!isHeld()) return;
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = InvalidHandle;
}

#else

bool SingleInstance::tryOnce()
{
    const QByteArray path = QFile::encodeName(m_path);
    // Read access is enough for flock, so a file left by another user still serves. O_CLOEXEC:
    // a program started from here (the update utility) must not keep the guard after we end.
    int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) // another user's file in a sticky folder refuses O_CREAT
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    ::fchmod(fd, 0666); // let the next user of the computer open it too; failing that is fine
    m_handle = fd;
    return true;
}

void SingleInstance::release()
{
    if (!isHeld()) return;
    ::close(int(m_handle));
    m_handle = InvalidHandle;
}

#endif
