#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>

class TDm;

// Puts the files of a backup archive back into the data folder. The data folder is touched only
// once the whole archive has been unpacked and every entry's CRC has passed; until then a bad
// archive changes nothing.
class DataRestore
{
public:
    explicit DataRestore(TDm* dm) : m_dm(dm) {}

    void setProgressHandler(ZipProgressHandler handler) { m_handler = std::move(handler); }

    // Reads the archive's directory only: refuses, at once, a file that is no zip archive, one
    // cut short, and one holding anything but the table files of the program under the names it
    // writes them (no journals, no dot files, no case twins, no links), or that unpacks to far
    // more than it holds. *unpackedSize receives the bytes it unpacks to.
    static bool checkArchive(const QString& archivePath, QString* error, qint64* unpackedSize = nullptr);
    // The file names a restore may write into the data folder.
    static QStringList tableFileNames();
    // Archives unpacking to more than this many times their own size are refused once they unpack
    // to more than MinBombBytes; tables compress well, but not that well.
    static constexpr qint64 MaxRatio = 100;
    static constexpr qint64 MinBombBytes = qint64(64) << 20;
    // Left free after the unpacked files, for the journals of the first writes.
    static constexpr qint64 FreeSpaceMargin = qint64(16) << 20;

    // Marks the data folder as under maintenance (the other desks stop writing and close their
    // tables), closes every table and the connection, then unpacks the archive into dataFolder.
    // Returns the number of files unpacked, or -1 with *error set and the data folder as it was.
    // The tables stay closed either way until reopen().
    int unpack(const QString& archivePath, const QString& dataFolder, QString* error);
    // Opens the connection and every table again, and ends the maintenance.
    bool reopen(QString* error);

private:
    int unpackIntoServer(const QString& archivePath, const QString& location, QString* error);

public:

private:
    TDm* m_dm;
    ZipProgressHandler m_handler;
};
