#include "ZipArchiver.h"

#include "ArchiveFactory.h"
#include "ArchiveModule.h"

int ZipArchiver::packFolder(const QString& folder, const QString& archivePath, QString* error)
{
    m_cancelled = false;
    // libzip is the archive module's: without it (a broken installation) nothing is written.
    ArchiveFactory* zip = ArchiveModule::zip(error);
    if (!zip) return -1;
    return zip->packFolder(folder, archivePath, m_onlyNames, m_level, m_handler, m_cancelled, error);
}
