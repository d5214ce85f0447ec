/*
 * Takes a copy of chosen data files at one moment into a hidden temporary folder beside a backup
 * archive, and removes such folders later. take() makes the folder through QTemporaryDir, locks a
 * file inside it exclusively, and copies each named file with copyFile(). The object owns folder
 * and lock, and its destructor removes the folder before releasing the lock. sweep() tries that
 * lock in each matching folder and removes only folders whose lock it can take, so a folder held
 * by a live picture stays.
 */
#include "TablePicture.h"

#include "FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QLatin1String PictureMark(".picture-");
const QLatin1String LockName(".in-use");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

TablePicture::TablePicture() = default;

TablePicture::~TablePicture()
{
    // The folder first, then the lock: a sweep never sees a free lock on a folder still being removed.
    if (m_dir) m_dir->remove();
    m_lock.reset();
}

QString TablePicture::path() const
{
    return m_dir ? m_dir->path() : QString();
}

bool TablePicture::copyFile(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_LINUX
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(from), systemError());
        return false;
    }
    // O_EXCL makes the copy fail rather than write into an existing file; 0600 keeps it private
    // until take() sets the source's permissions.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), systemError());
        ::close(in);
        return false;
    }
    // FICLONE shares the source's blocks on file systems that support it, so no bytes are copied
    // at all.
    bool ok = ::ioctl(out, FICLONE, in) == 0;
    if (!ok) {
        // In the kernel, without passing the bytes through this process.
        struct stat st;
        ok = ::fstat(in, &st) == 0;
        off_t left = ok ? st.st_size : 0;
        while (ok && left > 0) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            left -= n;
        }
        // These errors mean the kernel copy is not available here. The target is emptied and both
        // offsets rewound, since copy_file_range may already have written part of it and moved the
        // offsets.
        if (!ok && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            // Older kernels and some file systems: copy through a buffer.
            ok = ::ftruncate(out, 0) == 0 && ::lseek(in, 0, SEEK_SET) == 0 && ::lseek(out, 0, SEEK_SET) == 0;
            char buffer[1 << 16];
            while (ok) {
                const ssize_t n = ::read(in, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                // A short write goes on from where it stopped; a zero or negative result ends the
                // copy.
                for (ssize_t done = 0; ok && done < n;) {
                    const ssize_t w = ::write(out, buffer + done, size_t(n - done));
                    if (w < 0 && errno == EINTR) continue;
                    ok = w > 0;
                    done += ok ? w : 0;
                }
            }
        }
    }
    if (!ok) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), systemError());
    // The close result counts too, since a write error can surface only when the file is closed.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
#else
    // Off Linux, QFile::copy, which refuses an existing target.
    if (QFile::copy(from, to)) return true;
    *error = QDir::toNativeSeparators(to);
    return false;
#endif
}

std::unique_ptr<TablePicture> TablePicture::take(const QString& dataFolder, const QStringList& names,
                                                 const QString& archivePath, QString* error)
{
    const QFileInfo archive(archivePath);
    std::unique_ptr<TablePicture> picture(new TablePicture);
    // Example: archive /b/shop.zip gives /b/.shop.picture- followed by six characters chosen by
    // QTemporaryDir; sweep() finds it by the leading dot and the mark.
    picture->m_dir =
        std::make_unique<QTemporaryDir>(archive.absolutePath() + QStringLiteral("/.") + archive.completeBaseName() +
                                        PictureMark + QStringLiteral("XXXXXX"));
    if (!picture->m_dir->isValid()) {
        *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(picture->m_dir->errorString());
        // Returning null destroys the picture, whose destructor removes the folder made so far.
        return nullptr;
    }
    picture->m_lock = std::make_unique<FileLock>(QDir(picture->path()).filePath(LockName));
    // The lock is taken before any copy, so a concurrent sweep() finds it held and skips the
    // folder.
    if (!picture->m_lock->tryLock(FileLock::Mode::Exclusive)) {
        *error = QStringLiteral("임시 폴더를 쓸 수 없습니다: %1").arg(QDir::toNativeSeparators(picture->path()));
        return nullptr;
    }
    const QDir data(dataFolder);
    for (const QString& name : names) {
        const QFileInfo from(data.filePath(name));
        // isFile() follows links, so links are ruled out separately; a name that is missing is
        // skipped, not an error.
        if (!from.isFile() || from.isSymLink()) continue;
        const QString to = QDir(picture->path()).filePath(name);
        QString why;
        if (!copyFile(from.absoluteFilePath(), to, &why)) {
            *error = QStringLiteral("자료 파일을 복사할 수 없습니다: %1").arg(why);
            return nullptr;
        }
        // The archive carries each file's own time and permissions.
        QFile copy(to);
        copy.setPermissions(from.permissions());
        // setFileTime works on an open file, so the copy is opened for it, and the time is set
        // only when that open succeeds.
        if (copy.open(QIODevice::ReadWrite)) copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    }
    return picture;
}

// Only hidden directories, not links, whose names start with a dot and contain the mark are
// candidates.
QStringList TablePicture::sweep(const QString& archiveFolder)
{
    QStringList removed;
    const QDir dir(archiveFolder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString name = info.fileName();
        if (!name.startsWith(QLatin1Char('.')) || !name.contains(PictureMark)) continue;
        FileLock probe(QDir(info.filePath()).filePath(LockName));
        // Held: another backup packs from it right now.
        if (!probe.tryLock(FileLock::Mode::Exclusive)) continue;
        // The probe still holds the lock while the folder, lock file included, is removed; it is
        // released when the probe goes out of scope.
        if (QDir(info.filePath()).removeRecursively()) removed << name;
    }
    return removed;
}
