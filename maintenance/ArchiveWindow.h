#pragma once

#include "WorkSpan.h"
#include "ZipProgress.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;

// What the backup, automatic backup and restore windows share: the picture, the gauges "전체"
// and "파일", the list box "압축파일", a one-panel status bar and, for the backups, "저장경로".
// While a run is busy the window shows the wait cursor and cannot be closed.
class ArchiveWindow : public QDialog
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

    // Moves the gauges, lists each file as its turn comes and keeps the window painting.
    ZipProgressHandler progressHandler(Direction direction);
    bool isBusy() const { return m_busy; }
    // Told when the window's work on the data files starts and ends.
    void setWorkWatcher(WorkWatcher watcher) { m_workWatcher = std::move(watcher); }

    // BackupPath of the settings row.
    static QString settingsBackupPath();

protected:
    ArchiveWindow(const QString& caption, bool showsPath, QWidget* parent);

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
    void showProgress(const ZipProgress& progress, Direction direction);

    QLabel* m_status;
    QHBoxLayout* m_buttons;
    bool m_busy = false;
    WorkWatcher m_workWatcher;
};
