/*
 * Reads zip archives through the archive module's libzip factory. check and extractInto pass
 * straight through. unpack replaces the target's files with the archive's entries as a whole or
 * not at all. It refuses entries that clash with folders, unpacks everything into a staging "new"
 * folder, then for each entry moves the present file into "old" and the new one into place. A
 * failed move undoes the earlier ones in reverse. Every call clears m_cancelled first, so a cancel
 * stops only the call that is running.
 */
#include "ZipExtractor.h"

#include "ArchiveFactory.h"
#include "ArchiveModule.h"
#include "RestoreJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void setError(QString* error, const QString& text)
{
    // The error pointer may be null; the text is then dropped.
    if (error) *error = text;
}
} // namespace

bool ZipExtractor::isBareFileName(const QString& name)
{
    return isBareArchiveName(name);
}

// libzip is the archive module's: without it (a broken installation) each call fails at once
// with the reinstall text and touches nothing.
bool ZipExtractor::check(const QString& archivePath, QString* error)
{
    // A cancel left over from an earlier call would otherwise stop this one at once.
    m_cancelled = false;
    ArchiveFactory* zip = ArchiveModule::zip(error);
    return zip && zip->check(archivePath, m_handler, m_cancelled, error);
}

int ZipExtractor::extractInto(const QString& archivePath, const QString& folder, QString* error)
{
    m_cancelled = false;
    ArchiveFactory* zip = ArchiveModule::zip(error);
    if (!zip) return -1;
    return zip->extractInto(archivePath, folder, m_handler, m_cancelled, error);
}

int ZipExtractor::unpack(const QString& archivePath, const QString& targetFolder, QString* error)
{
    m_cancelled = false;
    ArchiveFactory* zip = ArchiveModule::zip(error);
    if (!zip) return -1;
    QStringList names;
    // Names are read first, so the folder clash check runs before anything is written.
    if (!zip->entryNames(archivePath, &names, error)) return -1;

    const QDir target(targetFolder);
    for (const QString& name : std::as_const(names)) {
        const QFileInfo existing(target.filePath(name));
        // Only a real folder is refused. A symlink under an entry's name is moved aside like a
        // file.
        if (existing.exists() && existing.isDir() && !existing.isSymLink()) {
            setError(error,
                     QStringLiteral("같은 이름의 폴더가 있어 풀 수 없습니다: %1").arg(native(existing.filePath())));
            return -1;
        }
    }

    std::unique_ptr<QTemporaryDir> staging = RestoreJournal::makeStaging(targetFolder);
    // A null staging folder means it could not be made; the target is still untouched.
    if (!staging) {
        setError(error, QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(native(targetFolder)));
        return -1;
    }
    // "new" receives the unpacked files; "old" the target's files they replace, until the end.
    const QDir fresh(staging->filePath(QStringLiteral("new")));
    const QDir aside(staging->filePath(QStringLiteral("old")));
    if (!QDir().mkpath(fresh.path()) || !QDir().mkpath(aside.path())) {
        setError(error, QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(native(staging->path())));
        return -1;
    }

    // Unpacking into the staging folder is the full check: a damaged, truncated or foreign
    // archive is found before any file of the target is touched.
    if (zip->extractInto(archivePath, fresh.path(), m_handler, m_cancelled, error) < 0) return -1;

    // Recorded before mkpath, so the rollback removes only a folder this call created.
    const bool createdTarget = !target.exists();
    if (!QDir().mkpath(target.absolutePath())) {
        setError(error, QStringLiteral("폴더를 만들 수 없습니다: %1").arg(native(targetFolder)));
        return -1;
    }
    // Each replaced file is first moved aside, so a failed move can put every file back.
    struct Move
    {
        QString name;
        bool setAside = false;
    };
    std::vector<Move> done;
    QString failure;
    for (const QString& name : std::as_const(names)) {
        const QString destination = target.filePath(name);
        Move m{name, false};
        // exists() follows links, so a dangling symlink reads as absent. isSymLink() catches it,
        // so the link is kept in "old" to be put back.
        if (QFileInfo(destination).exists() || QFileInfo(destination).isSymLink()) {
            // The present file moves into "old" under the same name. If that fails, nothing of
            // this entry has changed yet.
            if (std::rename(QFile::encodeName(destination).constData(),
                            QFile::encodeName(aside.filePath(name)).constData()) != 0) {
                failure = QStringLiteral("%1 (%2)").arg(native(destination), QString::fromLocal8Bit(strerror(errno)));
                break;
            }
            // Marks that a rollback must move the old file back rather than just remove the new
            // one.
            m.setAside = true;
        }
        if (std::rename(QFile::encodeName(fresh.filePath(name)).constData(),
                        QFile::encodeName(destination).constData()) != 0) {
            failure = QStringLiteral("%1 (%2)").arg(native(destination), QString::fromLocal8Bit(strerror(errno)));
            // This entry is not in done yet, so its own set-aside file is put back here.
            if (m.setAside)
                std::rename(QFile::encodeName(aside.filePath(name)).constData(),
                            QFile::encodeName(destination).constData());
            break;
        }
        // Only entries fully moved in are recorded for the rollback.
        done.push_back(m);
    }
    // Success returns the entry count: an archive of 12 entries returns 12.
    if (failure.isEmpty()) return int(names.size());

    // Undone newest first. With entries a, b, c and a failure at c (already handled above), b and
    // then a get their old files back, or are removed where none existed.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        const QByteArray destination = QFile::encodeName(target.filePath(it->name));
        if (it->setAside)
            std::rename(QFile::encodeName(aside.filePath(it->name)).constData(), destination.constData());
        else
            std::remove(destination.constData());
    }
    // rmdir removes only an empty folder, so a created target that still holds files stays.
    if (createdTarget) QDir().rmdir(target.absolutePath());
    // The failure names the file and the system's reason, for example the path followed by the
    // strerror text in parentheses.
    setError(error, QStringLiteral("파일을 바꿀 수 없습니다: %1").arg(failure));
    return -1;
}
