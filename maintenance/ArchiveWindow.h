#pragma once

#include "Job.h"
#include "WorkSpan.h"
#include "ZipProgress.h"

#include <QDialog>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class MaintenanceJob;
class TDm;

// What the backup, automatic backup and restore windows share: the picture, the gauges "전체"
// and "파일", the list box "압축파일", a one-panel status bar and, for the backups, "저장경로".
// The work itself is a job; the window shows its progress and answers its questions. While a
// job runs the window shows the wait cursor and cannot be closed.
class ArchiveWindow : public QDialog, public JobQuestions
{
    Q_OBJECT
public:
    enum class Direction
    {
        Pack,
        Unpack
    };

    QString statusText() const;
    void setStatusText(const QString& text);

    ~ArchiveWindow() override;

    bool isBusy() const { return m_busy; }
    // Told when the window's work on the data files starts and ends.
    void setWorkWatcher(WorkWatcher watcher) { m_workWatcher = std::move(watcher); }
    // The job of the last run, if any.
    MaintenanceJob* job() const { return m_job.get(); }

    // BackupPath of the settings row.
    QString settingsBackupPath() const;
    // The folder the data module has open; with no data module, the data folder found at start.
    QString dataFolder() const;

    bool askContinue(const QString& question) override;

signals:
    // The job of a run has ended and the window has shown its outcome.
    void runEnded();

protected:
    // dm: the desk's data module (its settings row and open folder); may be none.
    ArchiveWindow(TDm* dm, const QString& caption, bool showsPath, QWidget* parent);

    TDm* dm() const { return m_dm; }
    // Starts the job with the window busy: its files go to the list and move the gauges (as a
    // pack or an unpack, see setDirection), its questions are answered here, and done runs once
    // it has ended.
    void runJob(std::unique_ptr<MaintenanceJob> job, Direction direction, std::function<void()> done);
    void setDirection(Direction direction) { m_direction = direction; }

    QPushButton* addButton(const char* name, const QString& caption);
    void showArchivePath(const QString& path);
    const WorkWatcher& workWatcher() const { return m_workWatcher; }
    void setBusy(bool busy);
    // Both gauges back to nothing, after a run that was given up.
    void resetGauges();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    QLabel* dspPath = nullptr;
    QProgressBar* gaugeTotal;
    QProgressBar* gaugeFile;
    QListWidget* lstFiles;
    QStatusBar* StatusBar1;

private:
    void showProgress(const ZipProgress& progress);

    TDm* m_dm;
    std::unique_ptr<MaintenanceJob> m_job;
    Direction m_direction = Direction::Pack;
    QLabel* m_status;
    QHBoxLayout* m_buttons;
    bool m_busy = false;
    WorkWatcher m_workWatcher;
};
