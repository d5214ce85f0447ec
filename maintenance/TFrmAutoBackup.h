#pragma once

#include "ArchiveWindow.h"

// "자료저장" at the program's close: backs up as soon as it is shown and reports in its status
// bar only; "종료" closes it.
class TFrmAutoBackup : public ArchiveWindow
{
    Q_OBJECT
public:
    // keep: how many automatic backups the backup folder keeps (BackupKeep; 0 keeps all).
    TFrmAutoBackup(TDm* dm, int keep, QWidget* parent = nullptr);

    static void execute(QWidget* parent, TDm* dm, int keep);

    void FormActivate();
    bool isDone() const { return m_done; }

signals:
    void backupDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* btnClose;
    int m_keep;
    bool m_started = false;
    bool m_done = false;
};
