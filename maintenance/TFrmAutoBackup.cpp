#include "TFrmAutoBackup.h"

#include "Clock.h"
#include "DataBackup.h"
#include "DataFolder.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TFrmAutoBackup::TFrmAutoBackup(QWidget* parent) : ArchiveWindow(QStringLiteral("자료저장"), true, parent)
{
    setObjectName(QStringLiteral("FrmAutoBackup"));
    btnClose = addButton("btnClose", QStringLiteral("종료"));
    connect(btnClose, &QPushButton::clicked, this, &TFrmAutoBackup::close);
}

void TFrmAutoBackup::execute(QWidget* parent)
{
    TFrmAutoBackup window(parent);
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
        if (count >= 0)
            setStatusText(QStringLiteral(" %1 개의 파일을 압축하였습니다.").arg(count));
        else
            setStatusText(error.isEmpty() ? QString() : QLatin1Char(' ') + error);
    }

    setBusy(false);
    btnClose->setEnabled(true);
    m_done = true;
    emit backupDone();
}
