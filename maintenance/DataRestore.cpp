#include "DataRestore.h"

#include "TDm.h"
#include "ZipExtractor.h"

#include <QDir>
#include <QFile>

#include <zip.h>

bool DataRestore::checkArchive(const QString& archivePath, QString* error)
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
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || !ZipExtractor::isBareFileName(QString::fromUtf8(name))) {
            if (error)
                *error = QStringLiteral("압축 파일에 풀 수 없는 이름이 있습니다: %1")
                             .arg(name ? QString::fromUtf8(name) : QString::number(i + 1));
            ok = false;
        }
    }
    if (ok && count <= 0) {
        if (error) *error = QStringLiteral("압축 파일에 들어 있는 파일이 없습니다.");
        ok = false;
    }
    zip_discard(za);
    return ok;
}

int DataRestore::unpack(const QString& archivePath, const QString& dataFolder, QString* error)
{
    // Every table file is replaced under the engine's feet otherwise.
    if (m_dm) {
        m_dm->closeAll();
        m_dm->closeDatabase();
    }
    ZipExtractor extractor;
    extractor.setProgressHandler(m_handler);
    return extractor.unpack(archivePath, dataFolder, error);
}

bool DataRestore::reopen(QString* error)
{
    if (!m_dm) return true;
    QString text;
    if (m_dm->openDatabase(&text) && m_dm->openAll(&text)) return true;
    if (error) *error = text;
    return false;
}
