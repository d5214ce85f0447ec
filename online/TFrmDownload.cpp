/*
 * Update utility download window: the file comes from the host's upfile path, and it is kept only
 * when its SHA-256 equals the administrator's trusted digest. The bytes go to a ".part" file
 * beside the target and are hashed there. They replace the old utility only after the hash
 * matches, and every failure removes the partial file.
 */
#include "TFrmDownload.h"

#include "AppPaths.h"
#include "FileDownloader.h"
#include "UpdateOpener.h"

#include <QFile>

TFrmDownload::TFrmDownload(QWidget* parent)
    : TFrmFileDownload({QStringLiteral("유틸리티 다운로드"),
                        QStringLiteral("/upfile/") + UpdateOpener::utilityFileName(),
                        QStringLiteral("받기가  완료 되었습니다."),
                        QStringLiteral("서버에 파일이 없거나, 서버에 연결할 수 없습니다.")},
                       parent)
{
    setObjectName(QStringLiteral("TFrmDownload"));
}

void TFrmDownload::execute(QWidget* parent)
{
    TFrmDownload window(parent);
    window.exec();
}

bool TFrmDownload::save(const QByteArray&, QString* error)
{
    const QString path = UpdateOpener::utilityPath();
    // Checked beside the program before it replaces anything: only the utility the administrator
    // approved may stay there.
    const QString part = path + QStringLiteral(".part");
    if (!downloader()->saveTo(part, error)) {
        QFile::remove(part);
        return false;
    }
    const QString trusted = UpdateOpener::trustedDigest();
    // An empty trusted digest is refused on its own, because sha256() also returns empty for an
    // unreadable file and the two would match.
    if (trusted.isEmpty() || UpdateOpener::sha256(part) != trusted) {
        QFile::remove(part);
        refuse(trusted.isEmpty() ? UpdateOpener::nothingTrustedMessage() : UpdateOpener::untrustedMessage());
        *error = QStringLiteral("untrusted");
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old utility is removed first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        *error = QStringLiteral("%1: 저장할 수 없습니다.").arg(path);
        return false;
    }
#ifndef Q_OS_WIN
    // Adds execute permission so the saved utility can be started.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
#endif
    return true;
}
