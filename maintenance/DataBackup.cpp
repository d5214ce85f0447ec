/*
 * Creates a dated archive in the backup folder and packs the data folder's table files into it.
 * prepare() resolves the folder, names the archive by the moment, and clears any file already
 * holding that name, either to the trash or aside, leaving an empty placeholder. pack() fills that
 * placeholder from the store engine's backup source through the archiver, and removes it again
 * when nothing was packed. run() chains the two at the current time, and handlerFor() carries the
 * object's progress handler and stop check to the archiver.
 */
#include "DataBackup.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DataRestore.h"
#include "StoreEngine.h"
#include "ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {
void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}
} // namespace

QString DataBackup::backupFolder(const QString& backupPath)
{
    const QString path = backupPath.trimmed();
    // A blank setting falls back to the program's data location; a relative path is joined to the
    // data folder, an absolute one is kept by filePath, and cleanPath folds any ".." segments.
    if (path.isEmpty()) return AppPaths::dataFile(QStringLiteral("Backup"));
    return QDir::cleanPath(QDir(AppPaths::dataDir()).filePath(path));
}

QString DataBackup::archiveName(const QString& folder, const QDateTime& moment, Kind kind)
{
    const QString prefix = kind == Kind::Safety ? QStringLiteral("Auto_") : QString();
    // Minutes are the finest unit, so two runs within one minute get the same name;
    // prepareArchiveFile deals with the earlier one.
    return QDir(folder).filePath(prefix + moment.toString(QStringLiteral("yyMMdd_hhmm")) + QStringLiteral(".zip"));
}

bool DataBackup::moveToTrash(const QString& path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without a usable home trash Qt puts the file into a "files" folder under the working
    // directory, which is no trash at all: count that as having none.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome + QStringLiteral("/Trash"))) return false;
#endif
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    // A relative path is the working-directory fallback: the file goes back under its own name and
    // false sends the caller to keepAside.
    if (QFileInfo(inTrash).isRelative()) {
        QFile::rename(inTrash, path);
        return false;
    }
    return true;
}

QString DataBackup::keepAside(const QString& path)
{
    const QFileInfo info(path);
    // For "x.zip" this tries "x (1).zip", then "x (2).zip" and so on up to 999; a name held by a
    // file or a dangling link is skipped.
    for (int n = 1; n < 1000; ++n) {
        const QString aside =
            info.dir().filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
        return QFile::rename(path, aside) ? aside : QString();
    }
    return QString();
}

bool DataBackup::prepareArchiveFile(const QString& path, QString* error)
{
    const QFileInfo existing(path);
    // exists() follows links, so isSymLink also catches a dangling link that would otherwise make
    // NewOnly fail below.
    if (existing.exists() || existing.isSymLink()) {
        if (!moveToTrash(path) && keepAside(path).isEmpty()) {
            setError(
                error,
                QStringLiteral("같은 이름의 압축 파일을 치울 수 없습니다: %1").arg(QDir::toNativeSeparators(path)));
            return false;
        }
    }
    QFile file(path);
    // NewOnly refuses anything that reappeared at the path meanwhile, so no existing file is
    // overwritten; the empty file is closed at once for pack() to fill.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(error, QStringLiteral("압축 파일을 만들 수 없습니다: %1 (%2)")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    file.close();
    return true;
}

bool DataBackup::prepare(const QString& backupPath, Kind kind, const QDateTime& moment, QString* archivePath,
                         QString* error)
{
    const QString folder = backupFolder(backupPath);
    const QString archive = archiveName(folder, moment, kind);
    // Set before mkpath so a caller can name the archive even when the folder cannot be made.
    if (archivePath) *archivePath = archive;
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("폴더를 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return prepareArchiveFile(archive, error);
}

ZipProgressHandler DataBackup::handlerFor(ZipArchiver& archiver) const
{
    if (!m_stop) return m_handler;
    // The lambda holds the archiver by reference, so it must not outlive the pack() call that owns
    // that archiver.
    return [this, &archiver](const ZipProgress& progress) {
        if (m_handler) m_handler(progress);
        if (m_stop()) archiver.cancel();
    };
}

int DataBackup::pack(const QString& dataFolder, const QString& archivePath, QString* error)
{
    int count = -1;
    if (dataFolder.trimmed().isEmpty()) {
        // A blank folder name fails with an empty message, and count stays -1.
        setError(error, QString());
    } else {
        // A picture of the table files taken while no desk writes, or the server's tables written
        // out as files; it goes when the packing ends, however it ends.
        BackupSource source;
        if (StoreEngine::forLocation(dataFolder)->prepareBackup(dataFolder, m_desks, archivePath, &source, error)) {
            ZipArchiver archiver;
            archiver.setProgressHandler(handlerFor(archiver));
            // Journals and other leftovers would make an archive no restore accepts.
            archiver.setOnlyNames(DataRestore::tableFileNames());
            count = archiver.packFolder(source.folder, archivePath, error);
        }
    }
    // A failed or empty run leaves the placeholder alone; an empty file is no archive.
    const QFileInfo written(archivePath);
    // Only a placeholder still at zero bytes is deleted; a failed run that wrote bytes leaves its
    // file in place.
    if (count <= 0 && written.isFile() && written.size() == 0) QFile::remove(archivePath);
    return count;
}

int DataBackup::run(const QString& dataFolder, const QString& backupPath, Kind kind, QString* archivePath,
                    QString* error)
{
    QString archive;
    const bool prepared = prepare(backupPath, kind, Clock::now(), &archive, error);
    if (archivePath) *archivePath = archive;
    // The error from prepare() is already in *error.
    if (!prepared) return -1;
    return pack(dataFolder, archive, error);
}
