#pragma once

#include "Job.h"
#include "WorkSpan.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class RebuildJob;
class TDm;

// "데이터 정리": packs every table file of the data folder and rebuilds its indexes. One run a
// window: "정리" stays disabled afterwards. The work is a RebuildJob; the window shows how far it
// is and answers its question.
class TFrmDataRebuild : public QDialog, public JobQuestions
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(TDm* dm, QWidget* parent = nullptr);
    ~TFrmDataRebuild() override;

    static void execute(QWidget* parent, TDm* dm, WorkWatcher watcher = {});

    void btnRebuildClick();
    bool isBusy() const { return m_busy; }
    // Told when the packing starts and ends.
    void setWorkWatcher(WorkWatcher watcher) { m_workWatcher = std::move(watcher); }
    bool askContinue(const QString& question) override;

signals:
    // The run has ended and its outcome is shown.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void jobEnded();

    TDm* m_dm;
    std::unique_ptr<RebuildJob> m_job;
    QLabel* lblMessage;
    QProgressBar* ProgressBar1;
    QPushButton* btnRebuild;
    QPushButton* btnClose;
    bool m_busy = false;
    WorkWatcher m_workWatcher;
};
