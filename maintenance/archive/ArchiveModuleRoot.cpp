// The archive module: the one piece of the program that links libzip and libxlsxwriter, loaded
// with the first backup, restore or Excel export.
#include "ArchiveFactory.h"
#include "LxwBook.h"
#include "ZipWork.h"

namespace {
// The module's root object. It holds no state, so its calls work from any thread.
class LibArchiveFactory : public QObject, public ArchiveFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ArchiveFactory_iid)
    Q_INTERFACES(ArchiveFactory)

public:
    int packFolder(const QString& folder, const QString& archivePath, const QStringList& onlyNames, int level,
                   const ZipProgressHandler& handler, const std::atomic_bool& cancelled, QString* error) override
    {
        return ZipWork::packFolder(folder, archivePath, onlyNames, level, handler, cancelled, error);
    }
    bool check(const QString& archivePath, const ZipProgressHandler& handler, const std::atomic_bool& cancelled,
               QString* error) override
    {
        return ZipWork::check(archivePath, handler, cancelled, error);
    }
    bool entryNames(const QString& archivePath, QStringList* names, QString* error) override
    {
        return ZipWork::entryNames(archivePath, names, error);
    }
    int extractInto(const QString& archivePath, const QString& folder, const ZipProgressHandler& handler,
                    const std::atomic_bool& cancelled, QString* error) override
    {
        return ZipWork::extractInto(archivePath, folder, handler, cancelled, error);
    }
    bool checkDataArchive(const QString& archivePath, const QStringList& known, qint64 minBombBytes, qint64 maxRatio,
                          QString* error, qint64* unpackedSize) override
    {
        return ZipWork::checkDataArchive(archivePath, known, minBombBytes, maxRatio, error, unpackedSize);
    }
    XlsxBook* createXlsx() override { return new LxwBook; }
};
} // namespace

#include "ArchiveModuleRoot.moc"
