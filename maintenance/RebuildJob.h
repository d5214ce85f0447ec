#pragma once

#include "MaintenanceJob.h"
#include "TableRebuild.h"

class TDm;

// "데이터 정리" as a job: asks whether to go on when other desks have the data open, closes the
// tables (job's thread), packs the table files one by one on the worker, and opens everything
// again whatever happened. A cancel stops it between two files; the rows stay as they were
// either way. Progress counts the files packed.
class RebuildJob final : public MaintenanceJob
{
    Q_OBJECT
public:
    RebuildJob(TDm* dm, const QString& dataFolder);
    ~RebuildJob() override;

protected:
    Outcome run() override;

private:
    TDm* const m_dm;
    const QString m_dataFolder;
    TableRebuild m_rebuild;
};
