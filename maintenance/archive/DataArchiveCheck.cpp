/*
 * Vets an archive from its directory alone before its entries go into the data folder. Every entry
 * must be a bare name from the known list and, when made on Unix, a regular file, and the archive
 * must hold at least one entry and not expand far beyond its packed size. It writes nothing;
 * *unpackedSize gets the sum of the entry sizes counted.
 */
#include "ZipWork.h"

#include "ArchiveFactory.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <zip.h>

bool ZipWork::checkDataArchive(const QString& archivePath, const QStringList& known, qint64 minBombBytes,
                               qint64 maxRatio, QString* error, qint64* unpackedSize)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks of the archive's structure while
    // opening it.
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
        // An entry libzip cannot fully describe is named by its 1-based position, so the message
        // still points at it.
        const QString name = described ? QString::fromUtf8(st.name) : QString::number(i + 1);
        // Anything else in the data folder would be read by the engine as part of a table (a hot
        // journal) or sit there unseen; a name in another letter case is a second file here.
        if (!described || !isBareArchiveName(name) || !known.contains(name, Qt::CaseSensitive)) {
            if (error) *error = QStringLiteral("압축 파일에 자료 파일이 아닌 것이 있습니다: %1").arg(name);
            ok = false;
            break;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits of a Unix entry's attributes hold its mode; a type of 0 means none
            // was recorded, and the entry passes.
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
    // For example, with minBombBytes of 100 MB and maxRatio of 100, 1 MB packed that unpacks to
    // 150 MB fails, while 2 MB packed that unpacks to 150 MB passes.
    if (ok && unpacked > minBombBytes && unpacked > packed * maxRatio) {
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
