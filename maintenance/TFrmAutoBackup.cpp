/*
 * Runs one automatic backup as soon as the window is first shown and reports the result only in
 * the status bar. showEvent queues FormActivate once. FormActivate builds an Automatic BackupJob
 * with the keep count and hands it to runJob. runJob's finishing callback writes the status,
 * enables 종료, sets m_done and emits backupDone. m_started and m_done keep a second backup from
 * starting.
 */
#include "TFrmAutoBackup.h"

#include "BackupJob.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TFrmAutoBackup::TFrmAutoBackup(TDm* dm, int keep, QWidget* parent)
    : ArchiveWindow(dm, QStringLiteral("자료저장"), true, parent), m_keep(keep)
{
    setObjectName(QStringLiteral("FrmAutoBackup"));
    btnClose = addButton("btnClose", QStringLiteral("종료"));
    connect(btnClose, &QPushButton::clicked, this, &TFrmAutoBackup::close);
}

void TFrmAutoBackup::execute(QWidget* parent, TDm* dm, int keep)
{
    TFrmAutoBackup window(dm, keep, parent);
    window.exec();
}

void TFrmAutoBackup::showEvent(QShowEvent* event)
{
    ArchiveWindow::showEvent(event);
    // showEvent comes again each time the window is shown again, but the backup is queued only on
    // the first.
    if (!m_started) {
        m_started = true;
        // Once the window is up and painted.
        QTimer::singleShot(0, this, &TFrmAutoBackup::FormActivate);
    }
}

void TFrmAutoBackup::FormActivate()
{
    // A direct call while a job runs, or after the one backup has ended, does nothing.
    if (isBusy() || m_done) return;
    btnClose->setEnabled(false);
    lstFiles->clear();
    auto job = std::make_unique<BackupJob>(BackupJob::Kind::Automatic, dataFolder(), settingsBackupPath(), m_keep);
    // Kept before the job is moved into runJob, so the signal and the finishing callback can still
    // reach it.
    BackupJob* backup = job.get();
    connect(backup, &BackupJob::archiveReady, this, &TFrmAutoBackup::showArchivePath);
    runJob(std::move(job), Direction::Pack, [this, backup] {
        // No message box here: the program is on its way out.
        if (backup->succeeded())
            setStatusText(QStringLiteral(" %1 개의 파일을 압축하였습니다.").arg(backup->count()));
        else if (backup->prepared())
            setStatusText(backup->failure().isEmpty() ? QString() : QLatin1Char(' ') + backup->failure());
        btnClose->setEnabled(true);
        // Set before backupDone, so a listener calling isDone() already sees true.
        m_done = true;
        emit backupDone();
    });
}
