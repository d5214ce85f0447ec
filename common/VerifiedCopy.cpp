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

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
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
    m_bytes.clear();
    m_digest.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = systemError();
        return false;
    }
    struct stat st;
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

QString VerifiedCopy::writeCopy(const QString& parentFolder, const QString& fileName, bool executable, QString* error)
{
    removeCopy();
    // mkdtemp makes the folder 0700 under a name nobody could have prepared.
    QByteArray folder = QFile::encodeName(QDir(parentFolder).filePath(QStringLiteral(".verified-XXXXXX")));
    if (!::mkdtemp(folder.data())) {
        if (error) *error = systemError();
        return QString();
    }
    m_folder = QFile::decodeName(folder);
    const QString path = QDir(m_folder).filePath(fileName);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0700 : 0600);
    bool ok = fd >= 0 && writeAll(fd, m_bytes) && ::fsync(fd) == 0;
    if (!ok && error) *error = systemError();
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (!ok) {
        removeCopy();
        return QString();
    }
    return path;
}

int VerifiedCopy::removeStale(const QString& parentFolder, int minAgeSeconds)
{
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir parent(parentFolder);
    const QFileInfoList folders = parent.entryInfoList({QStringLiteral(".verified-*")},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& info : folders) {
        if (info.isSymLink() || info.lastModified().toUTC().secsTo(now) < minAgeSeconds) continue;
        if (QDir(info.absoluteFilePath()).removeRecursively()) ++removed;
    }
    return removed;
}

void VerifiedCopy::removeCopy()
{
    if (m_folder.isEmpty()) return;
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}
