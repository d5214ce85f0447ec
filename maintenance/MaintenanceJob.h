#pragma once

#include "Job.h"
#include "WorkSpan.h"
#include "ZipProgress.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <optional>

// A job on the data files (backup, restore, rebuild): its work runs on a worker thread, and the
// pieces that need the desk's one connection (closing and opening the tables, the desk locks)
// run on the job's thread in between, while the worker waits for them.
class MaintenanceJob : public Job
{
    Q_OBJECT
public:
    ~MaintenanceJob() override;

    // Told when the work on the data files starts and ends: the desk keeps the cards read
    // meanwhile and records them as soon as the work has ended.
    void setWorkWatcher(WorkWatcher watcher) { m_watcher = std::move(watcher); }
    bool holdsWork() const { return m_span.has_value(); }

signals:
    // Where a pack or unpack stands; reaches the job's thread in order with the other reports.
    void zipProgress(const ZipProgress& progress);

protected:
    MaintenanceJob();

    // For an archiver or extractor on the worker: passes each report on to the job's thread.
    ZipProgressHandler zipHandler();
    // Worker: runs the piece on the job's thread after everything reported before it and waits
    // for its end. False only when the job is being destroyed and the piece will never run.
    bool onJobThread(const std::function<void()>& piece);
    // Job's thread: the start and the end of the span that holds the cards.
    void holdWork();
    void releaseWork();
    void completed() override { releaseWork(); }
    // For the destructor of each concrete job, before its members go: stops the worker (a piece
    // it waits for is given up) and ends a span still open.
    void shutDown();

private:
    WorkWatcher m_watcher;
    std::optional<WorkSpan> m_span;
    QMutex m_pieceMutex;
    QWaitCondition m_pieceDone;
    bool m_shuttingDown = false;
};
