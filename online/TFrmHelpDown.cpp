/*
 * Help file download window: it fetches /help/ followed by fileName() and stores the file in the
 * data folder under the same name. save() ignores the bytes it is passed and has the downloader
 * write its own buffer to that path.
 */
#include "TFrmHelpDown.h"

#include "AppPaths.h"
#include "FileDownloader.h"

TFrmHelpDown::TFrmHelpDown(QWidget* parent)
    : TFrmFileDownload({QStringLiteral("도움말 다운로드"), QStringLiteral("/help/") + fileName(),
                        QStringLiteral("받기가  완료 되었습니다."),
                        QStringLiteral("서버에 파일이 없거나, 서버에 연결할 수 없습니다.")},
                       parent)
{
    setObjectName(QStringLiteral("TFrmHelpDown"));
}

void TFrmHelpDown::execute(QWidget* parent)
{
    TFrmHelpDown window(parent);
    window.exec();
}

bool TFrmHelpDown::save(const QByteArray&, QString* error)
{
    return downloader()->saveTo(AppPaths::dataFile(fileName()), error);
}
