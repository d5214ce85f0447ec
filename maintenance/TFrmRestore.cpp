#include "TFrmRestore.h"

#include "Clock.h"
#include "DataBackup.h"
#include "DataFolder.h"
#include "DataRestore.h"
#include "DeskLocks.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "TDm.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

namespace {
QString badArchiveText(const QString& error)
{
    return QStringLiteral("압축 파일에 문제가 있어 복구하지 않았습니다.\r기존 자료는 그대로 있습니다.\r\r") + error;
}
} // namespace

TFrmRestore::TFrmRestore(QWidget* parent) : ArchiveWindow(QStringLiteral("자료복구"), false, parent)
{
    setObjectName(QStringLiteral("FrmRestore"));
    btnRestore = addButton("btnRestore", QStringLiteral("복구"));
    btnClose = addButton("btnClose", QStringLiteral("닫기"));
    connect(btnRestore, &QPushButton::clicked, this, &TFrmRestore::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmRestore::close);
}

bool TFrmRestore::execute(QWidget* parent, WorkWatcher watcher)
{
    TFrmRestore window(parent);
    window.setWorkWatcher(std::move(watcher));
    window.exec();
    return window.mustEndProgram();
}

void TFrmRestore::btnRestoreClick()
{
    if (isBusy()) return;
    if (!Dialogs::question(this, QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.")))
        return;
    const QString archive = Dialogs::openFileName(this, windowTitle(), DataBackup::backupFolder(settingsBackupPath()),
                                                  QStringLiteral("*.ZIP (*.zip *.ZIP)"));
    if (archive.isEmpty()) return;
    // Not a zip archive at all, or cut short: refused before anything is done.
    QString error;
    if (!DataRestore::checkArchive(archive, &error)) {
        Dialogs::error(this, badArchiveText(error));
        return;
    }

    btnRestore->setEnabled(false);
    btnClose->setEnabled(false);
    setBusy(true);
    lstFiles->clear();
    const bool reopened = run(archive);
    setBusy(false);
    btnRestore->setEnabled(true);
    btnClose->setEnabled(true);

    if (!reopened) {
        Dialogs::error(
            this, QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요"));
        // No automatic backup of data that cannot be opened; the main window ends the program.
        LoginState::setLoggedIn(false);
        m_endProgram = true;
    }
}

// The reading of the archive, the safety copy, the replacing of the tables and the reopening.
// False only when the tables cannot be opened again afterwards.
bool TFrmRestore::run(const QString& chosen)
{
    const QString dataFolder = DataFolder::path();
    // Every table of the archive is read into tables of ours first: an archive that cannot be
    // read that way is refused before anything is done, as one with a bad name is.
    DataRestore restore(TDm::instance());
    restore.setProgressHandler(progressHandler(Direction::Unpack));
    QString error;
    if (restore.prepare(chosen, dataFolder, &error) < 0) {
        setStatusText(QString());
        resetGauges();
        Dialogs::error(this, badArchiveText(error));
        return true;
    }
    lstFiles->clear();
    // From the safety copy to the reopening no other desk writes or keeps the files open.
    Database* db = TDm::instance() ? &TDm::instance()->database : nullptr;
    if (db) {
        const int others = db->otherDesks();
        if (others > 0 && !Dialogs::question(this, DeskLocks::otherDesksQuestion(others, QStringLiteral("복구하는")))) return true;
        QString refusal;
        if (!db->beginMaintenance(&refusal)) {
            Dialogs::error(this, refusal);
            return true;
        }
    }
    const auto endMaintenance = qScopeGuard([db] {
        if (db) db->endMaintenance();
    });
    // Cards read from here on wait and are recorded as soon as the tables are open again.
    WorkSpan work(workWatcher());
    const QDateTime moment = Clock::now();
    // Restoring the safety copy of this same minute (undoing a restore at once): the new safety
    // copy would take its name and send it to the trash, so it moves aside first.
    const QString safetyName =
        DataBackup::archiveName(DataBackup::backupFolder(settingsBackupPath()), moment, DataBackup::Kind::Safety);
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(safetyName).canonicalFilePath() &&
        DataBackup::keepAside(chosen).isEmpty())
        return true;
    DataBackup safety;
    safety.setDeskLocks(db ? db->desks() : nullptr);
    safety.setProgressHandler(progressHandler(Direction::Pack));
    QString safetyArchive;
    // Without a copy of the present data there is no restore. An archive that cannot be made at
    // all, or an unknown data folder, stops it quietly.
    if (!safety.prepare(settingsBackupPath(), DataBackup::Kind::Safety, moment, &safetyArchive, &error)) return true;
    const int saved = safety.pack(dataFolder, safetyArchive, &error);
    setStatusText(QString());
    if (saved < 0) {
        work.end();
        resetGauges();
        if (!error.isEmpty()) Dialogs::error(this, error);
        return true;
    }

    lstFiles->clear();
    const int count = restore.commit(&error);
    setStatusText(QString());
    // The other desks go on as soon as the tables are open again, not when the message is read.
    QString reopenError;
    const bool reopened = restore.reopen(&reopenError);
    work.end();
    if (count >= 0) {
        Dialogs::information(this, QStringLiteral("압축 풀기 완료 : %1").arg(count));
    } else {
        // Nothing was restored: gauges left part-way would say otherwise.
        resetGauges();
        Dialogs::error(this, badArchiveText(error));
    }
    return reopened;
}

