#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class FileLock;
class QTemporaryDir;

// A copy of the table files taken in a moment, for a backup to pack at its leisure once the other
// desks write again. It sits in a hidden folder ".<archive>.picture-XXXXXX" beside the archive
// and goes with this object; while it lives, a lock file inside tells every other backup that it
// is in use. A picture whose backup ended without removing it (the program stopped) is removed by
// the next backup into the same folder.
class TablePicture
{
public:
    ~TablePicture();
    TablePicture(const TablePicture&) = delete;
    TablePicture& operator=(const TablePicture&) = delete;

    // Copies the files of dataFolder named in names (those that are there, no links) beside the
    // archive, each with its modification time and permissions. Null with *error set on failure,
    // nothing left behind.
    static std::unique_ptr<TablePicture> take(const QString& dataFolder, const QStringList& names,
                                              const QString& archivePath, QString* error);
    // Removes the pictures beside the archive that no running backup holds; their names.
    static QStringList sweep(const QString& archiveFolder);

    QString path() const;

    // Copies one file's bytes (a clone of its blocks where the file system can) into a new file.
    static bool copyFile(const QString& from, const QString& to, QString* error);

private:
    TablePicture();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileLock> m_lock;
};
