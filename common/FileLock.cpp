#include "FileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::lock(Mode mode, int waitMs)
{
    QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        if (tryLock(mode)) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(unsigned(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
    }
}

#ifdef Q_OS_WIN

bool FileLock::tryLock(Mode mode)
{
    if (isLocked()) {
        if (m_mode == mode) return true;
        unlock();
    }
    // Not inheritable: a program started from here must not keep the lock after we end.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_path).utf16()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(file, flags, 0, 1, 0, &whole)) {
        CloseHandle(file);
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    m_mode = mode;
    return true;
}

void FileLock::unlock()
{
    if (!isLocked()) return;
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = InvalidHandle;
}

#else

bool FileLock::tryLock(Mode mode)
{
    if (isLocked()) {
        if (m_mode == mode) return true;
        unlock();
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Read access is enough for flock, so a file left by another user still serves. O_CLOEXEC:
    // a program started from here must not keep the lock after we end.
    int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) // another user's file in a sticky folder refuses O_CREAT
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (m_openToEveryone) ::fchmod(fd, 0666); // failing that is fine: the owner's copy still works
    m_handle = fd;
    m_mode = mode;
    return true;
}

void FileLock::unlock()
{
    if (!isLocked()) return;
    ::close(int(m_handle));
    m_handle = InvalidHandle;
}

#endif
