/*
 * Postal code table download window: the received bytes are handed to ZipcodeTableInstaller, which
 * checks them and swaps the table into the data folder.
 */
#include "TFrmZipcodeDownload.h"

#include "DataFolder.h"
#include "TDm.h"
#include "ZipcodeTableInstaller.h"

TFrmZipcodeDownload::TFrmZipcodeDownload(TDm* dm, QWidget* parent)
    : TFrmFileDownload({QStringLiteral("우편번호 다운로드"), QStringLiteral("/zipcode/Zipcode.DB"),
                        QStringLiteral("받기가 완료 되었습니다.프로그램을 다시 실행하세요"),
                        QStringLiteral("서버에 파일[Zipcode.DB]이 없거나, 서버에 연결할 수 없습니다.")},
                       parent),
      m_dm(dm)
{
    setObjectName(QStringLiteral("TFrmZipcodeDownload"));
}

bool TFrmZipcodeDownload::execute(QWidget* parent, TDm* dm)
{
    TFrmZipcodeDownload window(dm, parent);
    window.exec();
    // The outcome of exec() is not looked at.
    return true;
}

bool TFrmZipcodeDownload::save(const QByteArray& content, QString* error)
{
    // The open data module's folder is used when there is one, otherwise DataFolder::path(). m_dm
    // is passed on as well so it can release the table during the swap.
    const QString folder = m_dm && m_dm->database.isOpen() ? m_dm->database.dataFolder() : DataFolder::path();
    return ZipcodeTableInstaller::install(content, folder, error, m_dm);
}
