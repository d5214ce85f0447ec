/*
 * Lets the worker run short pieces on the job's thread and wait for them, and forwards zip reports
 * there. It also holds a WorkSpan between holdWork() and releaseWork(). shutDown() wakes a waiting
 * worker before abandoning the job.
 */
#include "MaintenanceJob.h"

#include <QMutexLocker>

#include <memory>

MaintenanceJob::MaintenanceJob() : Job(Mode::Worker) {}

MaintenanceJob::~MaintenanceJob()
{
    shutDown();
}

void MaintenanceJob::shutDown()
{
    {
        QMutexLocker locker(&m_pieceMutex);
        m_shuttingDown = true;
        m_pieceDone.wakeAll();
    }
    abandon();
    releaseWork();
}

ZipProgressHandler MaintenanceJob::zipHandler()
{
    return [this](const ZipProgress& progress) {
        deliver([this, progress] { emit zipProgress(progress); });
        reportProgress(progress.totalDone, progress.totalSize, progress.fileName);
    };
}

bool MaintenanceJob::onJobThread(const std::function<void()>& piece)
{
    auto done = std::make_shared<bool>(false);
    deliver([this, &piece, done] {
        piece();
        QMutexLocker locker(&m_pieceMutex);
        *done = true;
        m_pieceDone.wakeAll();
    });
    QMutexLocker locker(&m_pieceMutex);
    // The wait also ends on shutdown; the result is then false when the piece never ran.
    while (!*done && !m_shuttingDown)
        m_pieceDone.wait(&m_pieceMutex);
    return *done;
}

void MaintenanceJob::holdWork()
{
    if (!m_span) m_span.emplace(m_watcher);
}

void MaintenanceJob::releaseWork()
{
    m_span.reset();
}
