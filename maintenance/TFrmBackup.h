#pragma once

#include "ArchiveWindow.h"

// "자료저장": the manual backup of the data folder into "YYMMDD_hhmm.zip" in the backup folder.
class TFrmBackup : public ArchiveWindow
{
    Q_OBJECT
public:
    explicit TFrmBackup(TDm* dm, QWidget* parent = nullptr);

    static void execute(QWidget* parent, TDm* dm, WorkWatcher watcher = {});

    void btnBackupClick();

private:
    QPushButton* btnBackup;
    QPushButton* btnClose;
};
