#pragma once

#include "ZipProgress.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DeskLocks;
class ZipArchiver;

// Packs the data folder into a dated archive in the backup folder: "YYMMDD_hhmm.zip" for a
// backup, "Auto_YYMMDD_hhmm.zip" for the safety copy taken before a restore.
class DataBackup
{
public:
    enum class Kind
    {
        Backup,
        Safety
    };

    // The folder named by the settings (BackupPath), or "Backup" in the program folder when empty.
    static QString backupFolder(const QString& backupPath);
    static QString archiveName(const QString& folder, const QDateTime& moment, Kind kind);

    // Moves an archive of the same name to the desktop's trash and leaves an empty file in its
    // place, which proves the name can be written. Where there is no trash, the older archive is
    // kept beside the new one as "<name> (n).zip" instead. False when the file cannot be made.
    static bool prepareArchiveFile(const QString& path, QString* error);
    // QFile::moveToTrash, refused when there is no usable trash folder.
    static bool moveToTrash(const QString& path);
    // Renames the file to the first free "<name> (n).<suffix>" beside it; the new path, or empty.
    static QString keepAside(const QString& path);

    void setProgressHandler(ZipProgressHandler handler) { m_handler = std::move(handler); }
    // Asked at each report of the packing: true stops it (pack() then fails, the archive as it was).
    void setStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }
    // The desk's own locks on the data folder; without them the backup takes locks of its own.
    void setDeskLocks(DeskLocks* desks) { m_desks = desks; }

    // Makes the backup folder (with its parents), names the archive by the moment and prepares
    // its file. The archive's path is set as soon as it is known, even when preparing fails.
    bool prepare(const QString& backupPath, Kind kind, const QDateTime& moment, QString* archivePath, QString* error);
    // The table files of dataFolder into the prepared archive. They are copied while no desk
    // writes to them (a file copied in the middle of a commit would be torn) into a picture beside
    // the archive, and packed from it on every core while the desks write again. Returns the
    // number of files archived, or -1 with *error set (empty when there is nothing to say, as for
    // an empty folder name). An archive that ends up empty or failed is removed, and so is the
    // picture, whatever the outcome.
    int pack(const QString& dataFolder, const QString& archivePath, QString* error);
    // prepare() at Clock::now() and pack() in one.
    int run(const QString& dataFolder, const QString& backupPath, Kind kind, QString* archivePath, QString* error);

private:
    ZipProgressHandler handlerFor(ZipArchiver& archiver) const;

    ZipProgressHandler m_handler;
    std::function<bool()> m_stop;
    DeskLocks* m_desks = nullptr;
};
