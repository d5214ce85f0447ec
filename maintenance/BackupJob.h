#pragma once

#include "MaintenanceJob.h"

#include <QDateTime>

// "자료저장" as a job: names and prepares the archive in the backup folder, packs the data folder
// into it on the worker, and keeps the list of automatic backups. The archive is named by the
// moment the job is made.
class BackupJob final : public MaintenanceJob
{
    Q_OBJECT
public:
    enum class Kind
    {
        Manual,    // never removed to keep the number of automatic backups
        Automatic, // noted as automatic; the oldest beyond `keep` are removed
    };

    // keep: how many automatic backups the folder keeps (0 keeps all); only for Automatic.
    BackupJob(Kind kind, const QString& dataFolder, const QString& backupPath, int keep = 0);
    ~BackupJob() override;

    // The archive's path once it is known, even when preparing its file failed.
    const QString& archive() const { return m_archive; }
    // False when the archive's folder or file could not be made: nothing was packed.
    bool prepared() const { return m_prepared; }
    // The files archived, once succeeded.
    int count() const { return m_count; }

signals:
    // The archive is named and its file prepared: packing starts.
    void archiveReady(const QString& path);

protected:
    Outcome run() override;

private:
    void keepNewestBackups(const QString& archive);

    const Kind m_kind;
    const QString m_dataFolder;
    const QString m_backupPath;
    const int m_keep;
    const QDateTime m_moment;
    QString m_archive;
    bool m_prepared = false;
    int m_count = -1;
};
