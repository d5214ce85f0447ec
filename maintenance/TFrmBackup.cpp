#include "TFrmBackup.h"

#include "BackupRotation.h"
#include "Clock.h"
#include "DataBackup.h"
#include "DataFolder.h"
#include "Dialogs.h"

#include <QListWidget>
#include <QPushButton>

TFrmBackup::TFrmBackup(QWidget* parent) : ArchiveWindow(QStringLiteral("자료저장"), true, parent)
{
    setObjectName(QStringLiteral("FrmBackup"));
    btnBackup = addButton("btnBackup", QStringLiteral("백업"));
    btnClose = addButton("btnClose", QStringLiteral("닫기"));
    connect(btnBackup, &QPushButton::clicked, this, &TFrmBackup::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmBackup::close);
}

void TFrmBackup::execute(QWidget* parent, WorkWatcher watcher)
{
    TFrmBackup window(parent);
    window.setWorkWatcher(std::move(watcher));
    window.exec();
}

void TFrmBackup::btnBackupClick()
{
    if (isBusy()) return;
    btnBackup->setEnabled(false);
    btnClose->setEnabled(false);
    setBusy(true);
    lstFiles->clear();
    // Cards read meanwhile wait and are recorded as soon as the archive is written.
    WorkSpan work(workWatcher());

    DataBackup backup;
    backup.setProgressHandler(progressHandler(Direction::Pack));
    QString archive;
    QString error;
    int count = -1;
    bool packed = false;
    // A folder or file that cannot be made ends the backup without a word, as does an unknown
    // data folder; a pack that fails on the way says why.
    if (backup.prepare(settingsBackupPath(), DataBackup::Kind::Backup, Clock::now(), &archive, &error)) {
        showArchivePath(archive);
        count = backup.pack(DataFolder::path(), archive, &error);
        packed = true;
        // A manual backup under the name of an automatic one of the same minute is no
        // automatic backup any more: it is never removed to keep their number.
        QString listError;
        if (count >= 0 && !BackupRotation::forget(archive, &listError))
            qWarning("manual backup still listed as automatic: %s", qPrintable(listError));
        setStatusText(QString());
    }
    work.end();

    setBusy(false);
    btnBackup->setEnabled(true);
    btnClose->setEnabled(true);
    if (count >= 0)
        Dialogs::information(this, QString::number(count) + QStringLiteral(" 개의 파일을 압축하였습니다."));
    else if (packed && !error.isEmpty())
        Dialogs::error(this, error);
}
