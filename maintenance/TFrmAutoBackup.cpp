#include "TFrmAutoBackup.h"

#include "BackupRotation.h"
#include "Clock.h"
#include "DataBackup.h"
#include "DataFolder.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TFrmAutoBackup::TFrmAutoBackup(int keep, QWidget* parent)
    : ArchiveWindow(QStringLiteral("자료저장"), true, parent), m_keep(keep)
{
    setObjectName(QStringLiteral("FrmAutoBackup"));
    btnClose = addButton("btnClose", QStringLiteral("종료"));
    connect(btnClose, &QPushButton::clicked, this, &TFrmAutoBackup::close);
}

void TFrmAutoBackup::execute(QWidget* parent, int keep)
{
    TFrmAutoBackup window(keep, parent);
    window.exec();
}

void TFrmAutoBackup::showEvent(QShowEvent* event)
{
    ArchiveWindow::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Once the window is up and painted.
        QTimer::singleShot(0, this, &TFrmAutoBackup::FormActivate);
    }
}

void TFrmAutoBackup::FormActivate()
{
    btnClose->setEnabled(false);
    setBusy(true);
    lstFiles->clear();

    DataBackup backup;
    backup.setProgressHandler(progressHandler(Direction::Pack));
    QString archive;
    QString error;
    if (backup.prepare(settingsBackupPath(), DataBackup::Kind::Backup, Clock::now(), &archive, &error)) {
        showArchivePath(archive);
        const int count = backup.pack(DataFolder::path(), archive, &error);
        // No message box here: the program is on its way out.
        if (count >= 0) {
            setStatusText(QStringLiteral(" %1 개의 파일을 압축하였습니다.").arg(count));
            keepNewestBackups(archive);
        } else
            setStatusText(error.isEmpty() ? QString() : QLatin1Char(' ') + error);
    }

    setBusy(false);
    btnClose->setEnabled(true);
    m_done = true;
    emit backupDone();
}

void TFrmAutoBackup::keepNewestBackups(const QString& archive)
{
    // Only after a good archive, so a failing backup never thins out the ones that worked.
    QString error;
    if (!BackupRotation::note(archive, &error)) {
        qWarning("automatic backup not noted for removal later: %s", qPrintable(error));
        return;
    }
    const QStringList removed = BackupRotation::prune(QFileInfo(archive).absolutePath(), m_keep, &error);
    for (const QString& name : removed)
        qInfo("removed the older automatic backup %s", qPrintable(name));
    if (!error.isEmpty()) qWarning("older automatic backups: %s", qPrintable(error));
}
