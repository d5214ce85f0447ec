#include "DataRestore.h"

#include "ArchiveFactory.h"
#include "ArchiveModule.h"
#include "ArchivedTable.h"
#include "Schema.h"
#include "StoreEngine.h"
#include "TDm.h"
#include "TableFile.h"
#include "ZipExtractor.h"
#include "ZipProgressMeter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

QStringList DataRestore::tableFileNames()
{
    QStringList names;
    for (const TableDef* t : Schema::all())
        names << t->fileName;
    return names;
}

bool DataRestore::checkArchive(const QString& archivePath, QString* error, qint64* unpackedSize)
{
    ArchiveFactory* zip = ArchiveModule::zip(error);
    if (!zip) return false;
    return zip->checkDataArchive(archivePath, tableFileNames(), MinBombBytes, MaxRatio, error, unpackedSize);
}

bool DataRestore::followsMembers(const TableDef& def)
{
    return &def == &Schema::pass() || &def == &Schema::passLog();
}

DataRestore::DataRestore(TDm* dm) : m_dm(dm) {}

DataRestore::~DataRestore() = default;

void DataRestore::readLocalSettings(const QString& dataFolder)
{
    m_local = StoreEngine::forLocation(dataFolder)->keptSettings(m_dm, dataFolder);
}

int DataRestore::prepare(const QString& archivePath, const QString& dataFolder, QString* error)
{
    m_staging.reset();
    m_names.clear();
    m_folder = dataFolder;
    m_engine = StoreEngine::forLocation(dataFolder);
    qint64 unpacked = 0;
    if (!checkArchive(archivePath, error, &unpacked)) return -1;
    std::unique_ptr<QTemporaryDir> staging = m_engine->makeRestoreStaging(dataFolder);
    if (!staging || !staging->isValid()) {
        if (error)
            *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(dataFolder));
        return -1;
    }
    const QString archived = staging->filePath(QStringLiteral("archive"));
    const QString fresh = staging->filePath(QStringLiteral("new"));
    if (!QDir().mkpath(archived) || !QDir().mkpath(fresh) || !QDir().mkpath(staging->filePath(QStringLiteral("old")))) {
        if (error)
            *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(staging->path()));
        return -1;
    }
    // The archive's files and the tables made from them lie side by side for a moment.
    const QStorageInfo storage(staging->path());
    const qint64 needed = m_engine->restoreSpaceNeeded(unpacked) + FreeSpaceMargin;
    if (storage.isValid() && storage.bytesAvailable() >= 0 && needed > storage.bytesAvailable()) {
        if (error)
            *error = QStringLiteral("디스크 공간이 모자랍니다: %1 MB가 필요하고 %2 MB가 남아 있습니다.")
                         .arg(needed >> 20)
                         .arg(storage.bytesAvailable() >> 20);
        return -1;
    }
    ZipExtractor extractor;
    if (m_stop)
        extractor.setProgressHandler([this, &extractor](const ZipProgress& progress) {
            if (m_handler) m_handler(progress);
            if (m_stop()) extractor.cancel();
        });
    else
        extractor.setProgressHandler(m_handler);
    if (extractor.extractInto(archivePath, archived, error) < 0) return -1;
    if (!buildTables(archived, fresh, error)) return -1;
    m_engine->restoreBuilt(archived);
    m_staging = std::move(staging);
    return int(m_names.size());
}

bool DataRestore::buildTables(const QString& archived, const QString& into, QString* error)
{
    // Read now, while the desk's own settings are there to read.
    const QVariantMap local = m_local ? *m_local : m_engine->keptSettings(m_dm, m_folder);
    // Passes belong to the members they were sold to: an archive of members made before passes
    // existed brings its members back without any, never beside the passes of the members it replaces.
    const bool members = QFileInfo::exists(QDir(archived).filePath(Schema::gomast().fileName));
    std::vector<const TableDef*> tables;
    for (const TableDef* def : Schema::all()) {
        const QString source = QDir(archived).filePath(def->fileName);
        if (!QFileInfo::exists(source)) {
            if (!members || !followsMembers(*def)) continue;
            if (!TableFile::create(source, *def, error)) return false;
        }
        tables.push_back(def);
    }

    // The full check of each file runs on a thread of its own while the tables are made from the
    // files on this one: nothing made is used before every file has passed. The first file
    // refused, in table order, is the one named, as if they had been taken one after the other.
    const int count = int(tables.size());
    std::vector<QString> refusals(static_cast<size_t>(count));
    std::atomic_int lastToCheck{count - 1};
    std::atomic_bool refused{false};
    int passed = 0;
    const auto checkStop = [this] { return m_stop && m_stop(); };
    // A refused file ends the copying at once.
    const auto copyStop = [&] { return refused.load() || checkStop(); };
    std::thread checker([&] {
        for (int i = 0; i < count && i <= lastToCheck.load() && !checkStop(); ++i) {
            if (!ArchivedTable::checkWhole(QDir(archived).filePath(tables[size_t(i)]->fileName), &refusals[size_t(i)],
                                           checkStop)) {
                refused = true;
                return;
            }
            passed = i + 1;
        }
    });
    QString failure;
    int failed = count;
    bool cutShort = false;
    for (int i = 0; i < count; ++i) {
        const TableDef* def = tables[size_t(i)];
        // The engine asks within a long check or copy; a small table is over before it does.
        if (checkStop()) {
            failure = QStringLiteral("사용자가 작업을 취소하였습니다.");
            failed = i;
            break;
        }
        ArchivedTable table;
        table.setStopCheck(copyStop);
        QString why;
        if (!table.open(QDir(archived).filePath(def->fileName), *def, &failure, ArchivedTable::Check::Separately)) {
            failed = i;
            cutShort = refused.load();
            break;
        }
        if (!m_engine->buildRestoredTable(*def, table, into, local, &why)) {
            failure = QStringLiteral("%1: 자료를 옮길 수 없습니다 (%2)").arg(def->fileName, why);
            failed = i;
            cutShort = refused.load();
            break;
        }
        m_names << def->fileName;
    }
    // Files after a refused one need no check; the ones before it, and it, still do.
    lastToCheck = failed;
    checker.join();
    for (int i = 0; i < count; ++i) {
        // A copy cut short by the check's refusal of a later file says nothing of its own file.
        if (!refusals[size_t(i)].isEmpty() && (i <= failed || cutShort)) {
            failure = refusals[size_t(i)];
            failed = i;
            break;
        }
    }
    // Every file made is also checked, or none is kept (a stop may end the checks first).
    if (failed == count && passed == count) return true;
    if (failed == count) failure = QStringLiteral("사용자가 작업을 취소하였습니다.");
    m_names.clear();
    if (error) *error = failure;
    return false;
}

int DataRestore::commit(QString* error)
{
    if (!m_staging) {
        if (error) *error = QStringLiteral("복구할 자료가 준비되지 않았습니다.");
        return -1;
    }
    const std::unique_ptr<QTemporaryDir> staging = std::move(m_staging);
    // Each table in turn, as the window lists them.
    const QDir made(staging->filePath(m_engine->restoredFolder()));
    qint64 total = 0;
    for (const QString& name : m_names)
        total += QFileInfo(made.filePath(name)).size();
    ZipProgressMeter meter(m_handler, int(m_names.size()), total);
    for (int i = 0; i < m_names.size(); ++i) {
        const qint64 size = QFileInfo(made.filePath(m_names.at(i))).size();
        meter.beginFile(i, m_names.at(i), size);
        meter.advance(size);
    }
    bool keepStaging = false;
    const int count =
        m_engine->putRestoredTables(m_dm, m_folder, staging->path(), m_names, m_moveHook, &keepStaging, error);
    // The journal stays for the next start, which needs the staging folder.
    if (count < 0 && keepStaging) staging->setAutoRemove(false);
    return count;
}

void DataRestore::discard()
{
    m_staging.reset();
    m_names.clear();
}

int DataRestore::unpack(const QString& archivePath, const QString& dataFolder, QString* error)
{
    if (prepare(archivePath, dataFolder, error) < 0) return -1;
    return commit(error);
}

bool DataRestore::reopen(QString* error)
{
    if (!m_dm) return true;
    return m_dm->database.engine().reopenAfterRestore(m_dm, error);
}
