#pragma once

#include <QString>
#include <QStringList>

// How many automatic backups the backup folder keeps. Automatic and manual backups share their
// names ("YYMMDD_hhmm.zip"), so the automatic backup notes each archive it writes in a list file
// beside them, and only archives on that list are ever removed: the oldest beyond the number to
// keep. Manual backups, the safety copies taken before a restore ("Auto_..."), kept-aside copies,
// links and every other file stay untouched.
class BackupRotation
{
public:
    // BackupKeep when the settings row has no value (a folder of an older version).
    static constexpr int DefaultKeep = 30;
    static QString listFileName() { return QStringLiteral("AutoBackup.lst"); }
    // Exactly a backup's own name: six digits, "_", four digits, ".zip".
    static bool isBackupName(const QString& fileName);

    // Adds the archive (a path in folder) to the folder's list.
    static bool note(const QString& archivePath, QString* error);
    // Takes the archive off the list: a manual backup made under a noted name replaced it.
    static bool forget(const QString& archivePath, QString* error);
    // Removes the noted archives older than the newest keep ones (keep 0 or below keeps all) and
    // returns their names. Entries whose file is gone, or is no plain file, leave the list; a file
    // that cannot be removed stays on it for the next time.
    static QStringList prune(const QString& folder, int keep, QString* error);

private:
    static QStringList readList(const QString& folder);
    static bool writeList(const QString& folder, const QStringList& names, QString* error);
};
