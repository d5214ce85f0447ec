#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>

#include <atomic>

// Packs the files of one folder into a zip archive: every regular file directly in the folder
// (hidden ones too, no subfolders), each under its bare name, Deflate, with the file's own
// modification date. The archive is built under a temporary name beside the target and renamed
// over it only when complete, so a failed or cancelled run leaves an older archive as it was.
class ZipArchiver
{
public:
    void setProgressHandler(ZipProgressHandler handler) { m_handler = std::move(handler); }
    // 1 is fastest, 9 smallest; 6 is the usual balance of the two.
    void setCompressionLevel(int level) { m_level = level; }
    // Stops a running pack at its next block; may be called from the progress handler.
    void cancel() { m_cancelled = true; }

    // Returns the number of files archived, or -1 with *error set. A folder with no files writes
    // no archive and returns 0.
    int packFolder(const QString& folder, const QString& archivePath, QString* error = nullptr);
    // Only these names (exact case) when given.
    void setOnlyNames(const QStringList& names) { m_onlyNames = names; }

private:
    ZipProgressHandler m_handler;
    int m_level = 6;
    QStringList m_onlyNames;
    std::atomic_bool m_cancelled = false;
};
