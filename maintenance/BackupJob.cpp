#include "BackupJob.h"

#include "BackupRotation.h"
#include "Clock.h"
#include "DataBackup.h"

#include <QFile>
#include <QFileInfo>

BackupJob::BackupJob(Kind kind, const QString& dataFolder, const QString& backupPath, int keep)
    : m_kind(kind), m_dataFolder(dataFolder), m_backupPath(backupPath), m_keep(keep), m_moment(Clock::now())
{
}

BackupJob::~BackupJob()
{
    shutDown();
}

Job::Outcome BackupJob::run()
{
    // Cards read meanwhile wait and are recorded as soon as the archive is written.
    if (!onJobThread([this] { holdWork(); })) return Outcome::Cancelled;
    DataBackup backup;
    backup.setProgressHandler(zipHandler());
    backup.setStopCheck([this] { return isCancelled(); });
    QString archive;
    QString error;
    const bool prepared = backup.prepare(m_backupPath, DataBackup::Kind::Backup, m_moment, &archive, &error);
    deliver([this, archive, prepared] {
        m_archive = archive;
        m_prepared = prepared;
        if (prepared) emit archiveReady(archive);
    });
    if (!prepared) return fail(error);
    const int count = backup.pack(m_dataFolder, archive, &error);
    // A cancel given while the last reports were shown still comes in time: the archive goes.
    bool cancelled = false;
    if (!onJobThread([this, &cancelled] { cancelled = isCancelled(); }) || cancelled) {
        if (count >= 0) QFile::remove(archive);
        return Outcome::Cancelled;
    }
    if (count < 0) return fail(error);
    if (m_kind == Kind::Automatic) {
        keepNewestBackups(archive);
    } else {
        // A manual backup under the name of an automatic one of the same minute is no
        // automatic backup any more: it is never removed to keep their number.
        QString listError;
        if (!BackupRotation::forget(archive, &listError))
            qWarning("manual backup still listed as automatic: %s", qPrintable(listError));
    }
    deliver([this, count] { m_count = count; });
    return Outcome::Succeeded;
}

void BackupJob::keepNewestBackups(const QString& archive)
{
    // Only after a good archive, so a failing backup never thins out the ones that worked.
    QString error;
    if (!BackupRotation::note(archive, &error)) {
        qWarning("automatic backup not noted for removal later: %s", qPrintable(error));
        return;
    }
    const QStringList removed = BackupRotation::prune(QFileInfo(archive).absolutePath(), m_keep, &error);
    for (const QString& name : removed)
        qInfo("removed the older automatic backup %s", qPrintable(name));
    if (!error.isEmpty()) qWarning("older automatic backups: %s", qPrintable(error));
}
