#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Reads the archives that ZipArchiver writes. Only bare file names are accepted: an entry with a
// folder, "..", an absolute path or a drive in its name makes the whole archive unusable, so a
// restore can never write outside its target folder.
class ZipExtractor
{
public:
    void setProgressHandler(ZipProgressHandler handler) { m_handler = std::move(handler); }
    // Stops a running check or unpack at its next block; may be called from the progress handler.
    void cancel() { m_cancelled = true; }

    // Reads every entry in full, so libzip verifies each CRC; writes nothing.
    bool check(const QString& archivePath, QString* error = nullptr);

    // Unpacks every entry into targetFolder (created when missing), replacing files of the same
    // name and leaving other files alone. The whole archive is first unpacked and verified in a
    // hidden folder on the target's file system; only then are the files moved into place, so a
    // damaged, truncated or foreign archive changes nothing. Returns the number of files
    // unpacked, or -1 with *error set.
    int unpack(const QString& archivePath, const QString& targetFolder, QString* error = nullptr);

    // Unpacks every entry straight into folder, a new private folder of the caller's; -1 with
    // *error set when an entry is damaged (the files written so far stay there).
    int extractInto(const QString& archivePath, const QString& folder, QString* error = nullptr);

    // A name that may be written into the target folder as it is.
    static bool isBareFileName(const QString& name);

private:
    ZipProgressHandler m_handler;
    std::atomic_bool m_cancelled = false;
};
