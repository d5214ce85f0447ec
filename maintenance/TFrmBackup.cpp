/*
 * Manual backup window. Each click of 백업 builds a Manual BackupJob for the data folder and the
 * backup path, disables both buttons while runJob runs it, and reports the outcome in a message
 * box from the finishing callback. The archive path the job announces through archiveReady is
 * shown with showArchivePath. Unlike the automatic window, it can back up again and again.
 */
#include "TFrmBackup.h"

#include "BackupJob.h"
#include "Dialogs.h"

#include <QListWidget>
#include <QPushButton>

TFrmBackup::TFrmBackup(TDm* dm, QWidget* parent) : ArchiveWindow(dm, QStringLiteral("자료저장"), true, parent)
{
    setObjectName(QStringLiteral("FrmBackup"));
    btnBackup = addButton("btnBackup", QStringLiteral("백업"));
    btnClose = addButton("btnClose", QStringLiteral("닫기"));
    connect(btnBackup, &QPushButton::clicked, this, &TFrmBackup::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmBackup::close);
}

void TFrmBackup::execute(QWidget* parent, TDm* dm, WorkWatcher watcher)
{
    TFrmBackup window(dm, parent);
    // Set before exec, so every run started from the modal window reports to the opener's watcher.
    window.setWorkWatcher(std::move(watcher));
    window.exec();
}

void TFrmBackup::btnBackupClick()
{
    // A click while a backup is running is ignored; the buttons are disabled then anyway.
    if (isBusy()) return;
    btnBackup->setEnabled(false);
    btnClose->setEnabled(false);
    lstFiles->clear();
    auto job = std::make_unique<BackupJob>(BackupJob::Kind::Manual, dataFolder(), settingsBackupPath());
    BackupJob* backup = job.get();
    connect(backup, &BackupJob::archiveReady, this, &TFrmBackup::showArchivePath);
    runJob(std::move(job), Direction::Pack, [this, backup] {
        btnBackup->setEnabled(true);
        btnClose->setEnabled(true);
        // A folder or file that cannot be made ends the backup without a word, as does an
        // unknown data folder; a pack that fails on the way says why.
        if (!backup->prepared()) return;
        // The result goes into a message box, so the status line is cleared first.
        setStatusText(QString());
        // Success names the file count, for example "12 개의 파일을 압축하였습니다." A failure with empty text
        // shows nothing.
        if (backup->succeeded())
            Dialogs::information(this,
                                 QString::number(backup->count()) + QStringLiteral(" 개의 파일을 압축하였습니다."));
        else if (!backup->failure().isEmpty())
            Dialogs::error(this, backup->failure());
    });
}
