/*
 * Restore window. btnRestoreClick warns that all data will be replaced, lets the user pick a zip
 * from the backup folder and runs a RestoreJob. On each stage the file list is cleared and
 * switched between packing and unpacking. At the end it reports the restored count or the failure.
 * When the restored data could not be opened again, it logs out and sets m_endProgram, which
 * execute returns so the caller ends the program.
 */
#include "TFrmRestore.h"

#include "DataBackup.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "RestoreJob.h"

#include <QListWidget>
#include <QPushButton>

TFrmRestore::TFrmRestore(TDm* dm, LoginState& login, QWidget* parent)
    : ArchiveWindow(dm, QStringLiteral("자료복구"), false, parent), m_login(login)
{
    setObjectName(QStringLiteral("FrmRestore"));
    btnRestore = addButton("btnRestore", QStringLiteral("복구"));
    btnClose = addButton("btnClose", QStringLiteral("닫기"));
    connect(btnRestore, &QPushButton::clicked, this, &TFrmRestore::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmRestore::close);
}

bool TFrmRestore::execute(QWidget* parent, TDm* dm, LoginState& login, WorkWatcher watcher)
{
    TFrmRestore window(dm, login, parent);
    window.setWorkWatcher(std::move(watcher));
    window.exec();
    // Read after exec returns, when the run has ended.
    return window.mustEndProgram();
}

void TFrmRestore::btnRestoreClick()
{
    if (isBusy()) return;
    if (!Dialogs::question(this, QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.")))
        return;
    const QString archive = Dialogs::openFileName(this, windowTitle(), DataBackup::backupFolder(settingsBackupPath()),
                                                  QStringLiteral("*.ZIP (*.zip *.ZIP)"));
    // A cancelled file dialog ends here: nothing is started and the buttons stay enabled.
    if (archive.isEmpty()) return;

    btnRestore->setEnabled(false);
    btnClose->setEnabled(false);
    lstFiles->clear();
    auto job = std::make_unique<RestoreJob>(dm(), archive, dataFolder(), settingsBackupPath());
    RestoreJob* restore = job.get();
    // Each stage starts on an empty list and status. Safety packs; Unpack and Replace unpack. For
    // example, the entries listed while the archive was read are cleared when the safety copy
    // starts.
    connect(restore, &RestoreJob::stageStarted, this, [this](RestoreJob::Stage stage) {
        lstFiles->clear();
        setStatusText(QString());
        setDirection(stage == RestoreJob::Stage::Safety ? Direction::Pack : Direction::Unpack);
    });
    // The first stage is Unpack, so the window starts in that direction.
    runJob(std::move(job), Direction::Unpack, [this, restore] {
        btnRestore->setEnabled(true);
        btnClose->setEnabled(true);
        setStatusText(QString());
        // The count is the number of tables restored.
        if (restore->succeeded()) {
            Dialogs::information(this, QStringLiteral("압축 풀기 완료 : %1").arg(restore->count()));
        } else if (restore->outcome() == Job::Outcome::Failed) {
            // Nothing was restored: gauges left part-way would say otherwise.
            resetGauges();
            if (!restore->failure().isEmpty()) Dialogs::error(this, restore->failure());
        }
        // Checked outside the outcome branches. The job's reopened flag starts true, so it can
        // only be false once the commit and reopening ran, even if the commit itself reported an
        // error.
        if (!restore->reopened()) {
            Dialogs::error(
                this,
                QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요"));
            // No automatic backup of data that cannot be opened; the main window ends the program.
            m_login.logOut();
            m_endProgram = true;
        }
    });
}
