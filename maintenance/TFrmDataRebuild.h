#pragma once

#include "WorkSpan.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "데이터 정리": packs every table file of the data folder and rebuilds its indexes. One run a
// window: "정리" stays disabled afterwards.
class TFrmDataRebuild : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(QWidget* parent = nullptr);

    static void execute(QWidget* parent, WorkWatcher watcher = {});

    void btnRebuildClick();
    bool isBusy() const { return m_busy; }
    // Told when the packing starts and ends.
    void setWorkWatcher(WorkWatcher watcher) { m_workWatcher = std::move(watcher); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* lblMessage;
    QProgressBar* ProgressBar1;
    QPushButton* btnRebuild;
    QPushButton* btnClose;
    bool m_busy = false;
    WorkWatcher m_workWatcher;
};
