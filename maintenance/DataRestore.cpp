#include "DataRestore.h"

#include "DeskLocks.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ServerTransfer.h"
#include "StoreLocation.h"
#include "TDm.h"
#include "ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <zip.h>

QStringList DataRestore::tableFileNames()
{
    QStringList names;
    for (const TableDef* t : Schema::all())
        names << t->fileName;
    return names;
}

bool DataRestore::checkArchive(const QString& archivePath, QString* error, qint64* unpackedSize)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        if (error)
            *error = QStringLiteral("압축 파일을 열 수 없습니다: %1 (%2)")
                         .arg(QDir::toNativeSeparators(archivePath), QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    const QStringList known = tableFileNames();
    bool ok = true;
    qint64 unpacked = 0;
    qint64 packed = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const bool described = zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) == 0 &&
                               (st.valid & ZIP_STAT_NAME) && (st.valid & ZIP_STAT_SIZE) &&
                               (st.valid & ZIP_STAT_COMP_SIZE);
        const QString name = described ? QString::fromUtf8(st.name) : QString::number(i + 1);
        // Anything else in the data folder would be read by the engine as part of a table (a hot
        // journal) or sit there unseen; a name in another letter case is a second file here.
        if (!described || !ZipExtractor::isBareFileName(name) || !known.contains(name, Qt::CaseSensitive)) {
            if (error) *error = QStringLiteral("압축 파일에 자료 파일이 아닌 것이 있습니다: %1").arg(name);
            ok = false;
            break;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t type = mode_t(attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG) {
                if (error) *error = QStringLiteral("압축 파일에 보통 파일이 아닌 것이 있습니다: %1").arg(name);
                ok = false;
                break;
            }
        }
        unpacked += qint64(st.size);
        packed += qint64(st.comp_size);
    }
    if (ok && count <= 0) {
        if (error) *error = QStringLiteral("압축 파일에 들어 있는 파일이 없습니다.");
        ok = false;
    }
    if (ok && unpacked > MinBombBytes && unpacked > packed * MaxRatio) {
        if (error)
            *error = QStringLiteral("압축 파일이 풀면 지나치게 커집니다: %1 MB가 %2 MB로")
                         .arg(packed >> 20)
                         .arg(unpacked >> 20);
        ok = false;
    }
    zip_discard(za);
    if (unpackedSize) *unpackedSize = unpacked;
    return ok;
}

int DataRestore::unpack(const QString& archivePath, const QString& dataFolder, QString* error)
{
    qint64 unpacked = 0;
    if (!checkArchive(archivePath, error, &unpacked)) return -1;
    if (StoreLocation::isServer(dataFolder)) return unpackIntoServer(archivePath, dataFolder, error);
    // The unpacked files sit beside the old ones until the moves, on the same file system.
    QFileInfo volume(QFileInfo(dataFolder).absoluteFilePath());
    while (!volume.exists() && !volume.isRoot())
        volume = QFileInfo(volume.absolutePath());
    const QStorageInfo storage(volume.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && unpacked + FreeSpaceMargin > storage.bytesAvailable()) {
        if (error)
            *error = QStringLiteral("디스크 공간이 모자랍니다: %1 MB가 필요하고 %2 MB가 남아 있습니다.")
                         .arg((unpacked + FreeSpaceMargin) >> 20)
                         .arg(storage.bytesAvailable() >> 20);
        return -1;
    }
    if (m_dm) {
        // Held until reopen(): no desk may write, or keep the old files open, meanwhile.
        if (DeskLocks* desks = m_dm->database.desks();
            desks && !desks->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, error))
            return -1;
        // Every table file is replaced under the engine's feet otherwise.
        m_dm->closeAll();
        m_dm->closeDatabase();
    }
    ZipExtractor extractor;
    extractor.setProgressHandler(m_handler);
    extractor.setJournal(true);
    const int count = extractor.unpack(archivePath, dataFolder, error);
    // An archive of an older version lacks the settings added since; the settings window would
    // lose what it writes into them until the next start.
    const QString setupFile = QDir(dataFolder).filePath(Schema::setup().fileName);
    QString columnError;
    if (count >= 0 && QFileInfo::exists(setupFile) && !SchemaUpgrade::addLaterColumns(setupFile, &columnError))
        qWarning("settings columns not added after the restore: %s", qPrintable(columnError));
    return count;
}

int DataRestore::unpackIntoServer(const QString& archivePath, const QString& location, QString* error)
{
    QTemporaryDir staging;
    if (!staging.isValid()) {
        if (error) *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(staging.errorString());
        return -1;
    }
    ZipExtractor extractor;
    extractor.setProgressHandler(m_handler);
    const int files = extractor.unpack(archivePath, staging.path(), error);
    if (files <= 0) return files;
    // Desks go on meanwhile: their checks wait for the one transaction that replaces the tables.
    int count = 0;
    QString text;
    bool ok = false;
    if (m_dm && m_dm->database.isOpen()) {
        ok = ServerTransfer::importTables(m_dm->database, staging.path(), &count, &text);
    } else {
        Database db;
        ok = db.open(location, &text) && ServerTransfer::importTables(db, staging.path(), &count, &text);
    }
    if (!ok) {
        if (error) *error = text;
        return -1;
    }
    return count;
}

bool DataRestore::reopen(QString* error)
{
    if (!m_dm) return true;
    if (m_dm->database.isServer()) {
        // The tables stayed open; their cursors start again on the new rows.
        m_dm->closeAll();
        QString text;
        if (m_dm->openAll(&text)) return true;
        if (error) *error = text;
        return false;
    }
    QString text;
    const bool opened = m_dm->openDatabase(&text) && m_dm->openAll(&text);
    if (DeskLocks* desks = m_dm->database.desks()) desks->end();
    if (opened) return true;
    if (error) *error = text;
    return false;
}
