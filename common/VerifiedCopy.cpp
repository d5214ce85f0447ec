/*
 * Reads a file once into memory with its SHA-256 digest, then writes exactly those bytes to a copy
 * that can be opened or run, so the copy matches the hash whatever later happens to the source.
 * read() comes first; placeCopy() then puts the bytes in a sealed memory file (the Linux default)
 * or in a fresh private folder, which is also the fallback when no memory file can be made.
 * removeCopy(), also run by the destructor, closes the descriptor and deletes the folder;
 * keepCopy() takes the folder out of that cleanup, and removeStale() later deletes leftover
 * folders.
 */
#include "VerifiedCopy.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
// One place for every instance: memory files on Linux, where memfd_create exists, the private
// runtime folder elsewhere; setPlace changes it.
VerifiedCopy::Place g_place = VerifiedCopy::Place::Memory;
#else
VerifiedCopy::Place g_place = VerifiedCopy::Place::RuntimeFolder;
#endif

// Call it right after the failing call, before anything else can change errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write continues from where it stopped and EINTR retries; an error or a
        // zero-length write fails the whole copy.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

VerifiedCopy::~VerifiedCopy()
{
    removeCopy();
}

bool VerifiedCopy::read(const QString& path, QString* error)
{
    // Cleared first so that a failed read leaves no earlier file's bytes or digest behind.
    m_bytes.clear();
    m_digest.clear();
    // O_NOFOLLOW refuses a symbolic link as the last path part, and the checks and reads all use
    // this one descriptor, so the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = systemError();
        return false;
    }
    struct stat st;
    // Regular files only, no larger than MaxBytes by the size stat reports; the loop checks again
    // because the file may grow while it is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxBytes;
    if (!ok && error) *error = QStringLiteral("not a plain file");
    QByteArray bytes;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = systemError();
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + n > MaxBytes) {
            if (error) *error = QStringLiteral("file too large");
            ok = false;
        } else {
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    if (!ok) return false;
    m_bytes = bytes;
    m_digest = QString::fromLatin1(QCryptographicHash::hash(m_bytes, QCryptographicHash::Sha256).toHex());
    return true;
}

VerifiedCopy::Place VerifiedCopy::place()
{
    return g_place;
}

void VerifiedCopy::setPlace(Place place)
{
    g_place = place;
}

QString VerifiedCopy::placeCopy(const QString& fileName, bool executable, QString* error)
{
    // An earlier copy is closed and removed first, so one object holds at most one copy.
    removeCopy();
    if (g_place == Place::Memory) {
        const QString path = placeInMemory(fileName, executable, error);
        // A system that makes no memory files (or none that may run) still has the user's folder.
        if (!path.isEmpty()) return path;
    }
    return placeInFolder(fileName, executable, error);
}

QString VerifiedCopy::placeInMemory(const QString& fileName, bool executable, QString* error)
{
#if defined(Q_OS_LINUX)
    Q_UNUSED(executable);
    const int fd = ::memfd_create(QFile::encodeName(fileName).constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return QString();
    // Sealed: not even this process can change the bytes once they are in.
    bool ok = writeAll(fd, m_bytes) &&
              ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    // Kept through a read-only descriptor: a file open for writing cannot be started.
    int readOnly = -1;
    if (ok) {
        // Reopening through /proc gives a read-only descriptor to the same sealed file; the
        // writable one is closed below, leaving m_fd as the only handle.
        readOnly =
            ::open(QFile::encodeName(QStringLiteral("/proc/self/fd/%1").arg(fd)).constData(), O_RDONLY | O_CLOEXEC);
        ok = readOnly >= 0;
    }
    if (!ok && error) *error = systemError();
    ::close(fd);
    if (!ok) {
        if (readOnly >= 0) ::close(readOnly);
        return QString();
    }
    m_fd = readOnly;
    // The path resolves only in this process while m_fd stays open, or in a started child that
    // inherits that descriptor (see setInherited).
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
#else
    Q_UNUSED(fileName);
    Q_UNUSED(executable);
    Q_UNUSED(error);
    // With no memory files, placeCopy falls through to the folder.
    return QString();
#endif
}

QString VerifiedCopy::placeInFolder(const QString& fileName, bool executable, QString* error)
{
    const QString parent = privateRuntimeFolder(error);
    if (parent.isEmpty()) return QString();
    // mkdtemp makes the folder 0700 under a name nobody could have prepared; the runtime folder
    // around it lets no other account rename it or put anything beside it.
    QByteArray folder = QFile::encodeName(QDir(parent).filePath(QStringLiteral(".verified-XXXXXX")));
    if (!::mkdtemp(folder.data())) {
        if (error) *error = systemError();
        return QString();
    }
    // Recorded before the file is written, so removeCopy deletes the folder on any later failure.
    m_folder = QFile::decodeName(folder);
    const QString path = QDir(m_folder).filePath(fileName);
    // O_EXCL with O_NOFOLLOW creates a new file and refuses anything already there; the mode is
    // 0700 for a copy that is to be run, 0600 otherwise.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0700 : 0600);
    // The bytes are flushed to disk before the path is handed out; a failed close below also
    // counts as failure.
    bool ok = fd >= 0 && writeAll(fd, m_bytes) && ::fsync(fd) == 0;
    if (!ok && error) *error = systemError();
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (!ok) {
        removeCopy();
        return QString();
    }
    return path;
}

void VerifiedCopy::setInherited(bool inherited)
{
    // Only a memory copy has a descriptor to pass on; a folder copy is left as it is.
    if (m_fd < 0) return;
    const int flags = ::fcntl(m_fd, F_GETFD);
    // With FD_CLOEXEC cleared, a started child keeps the descriptor, so the /proc/self/fd path
    // still resolves in it.
    if (flags >= 0) ::fcntl(m_fd, F_SETFD, inherited ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC));
}

QString VerifiedCopy::privateRuntimeFolder(QString* error)
{
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (dir.isEmpty()) {
        // No session folder: one of our own in the temporary folder, made private on creation.
        dir = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-%1").arg(::geteuid()));
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    }
    struct stat st;
    // The folder itself, not a link to one; ours alone, so nobody else can rename what is in it.
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0077) != 0) {
        if (error) *error = QStringLiteral("%1: not a private folder of this user").arg(dir);
        return QString();
    }
    return dir;
}

void VerifiedCopy::keepCopy()
{
    // The folder is no longer deleted by removeCopy or the destructor; a memory descriptor is
    // still closed.
    m_folder.clear();
}

int VerifiedCopy::removeStale(const QString& parentFolder, int minAgeSeconds)
{
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir parent(parentFolder);
    const QFileInfoList folders = parent.entryInfoList(
        {QStringLiteral(".verified-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& info : folders) {
        // minAgeSeconds spares copies that may still be in use: with 3600, a folder changed 20
        // minutes ago stays.
        if (info.isSymLink() || info.lastModified().toUTC().secsTo(now) < minAgeSeconds) continue;
        // Counts only folders removed in full.
        if (QDir(info.absoluteFilePath()).removeRecursively()) ++removed;
    }
    return removed;
}

void VerifiedCopy::removeCopy()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folder.isEmpty()) return;
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}
