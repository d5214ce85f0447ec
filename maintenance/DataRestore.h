#pragma once

#include "ZipProgress.h"

#include <QString>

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
    // cut short, and one holding names that cannot be unpacked into a single folder.
    static bool checkArchive(const QString& archivePath, QString* error);

    // Closes every table and the connection, then unpacks the archive into dataFolder. Returns
    // the number of files unpacked, or -1 with *error set and the data folder as it was. The
    // tables stay closed either way until reopen().
    int unpack(const QString& archivePath, const QString& dataFolder, QString* error);
    // Opens the connection and every table again.
    bool reopen(QString* error);

private:
    TDm* m_dm;
    ZipProgressHandler m_handler;
};
