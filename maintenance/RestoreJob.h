#pragma once

#include "DataRestore.h"
#include "MaintenanceJob.h"

#include <QDateTime>

class TDm;

// "자료복구" as a job: reads the archive into tables of ours (worker), asks whether to go on
// when other desks have the data open, takes the desks' maintenance, makes the safety copy of
// the data as it is ("Auto_YYMMDD_hhmm.zip", worker), puts the prepared tables in place and
// opens everything again (job's thread). Until the tables are replaced a No, a cancel or a
// failure leaves the data as it was.
class RestoreJob final : public MaintenanceJob
{
    Q_OBJECT
public:
    enum class Stage
    {
        Unpack,  // the archive is read into tables of ours
        Safety,  // the data as it is is packed into the safety copy
        Replace, // the prepared tables take the place of the old ones
    };

    // dm: the desk's data module, whose tables close and open again; none for a folder that no
    // desk of this program has open.
    RestoreJob(TDm* dm, const QString& archive, const QString& dataFolder, const QString& backupPath);
    ~RestoreJob() override;

    static QString badArchiveText(const QString& error);

    // Tests: runs before each move into the data folder with the move's number.
    void setMoveHook(std::function<void(int)> hook) { m_restore.setMoveHook(std::move(hook)); }

    // The tables restored, once succeeded.
    int count() const { return m_count; }
    // False when the restored data could not be opened again: the program must end.
    bool reopened() const { return m_reopened; }
    const QString& reopenError() const { return m_reopenError; }
    const QString& safetyArchive() const { return m_safetyArchive; }

signals:
    void stageStarted(RestoreJob::Stage stage);

protected:
    Outcome run() override;
    void completed() override;

private:
    void enterStage(Stage stage);
    void endMaintenance();

    TDm* const m_dm;
    const QString m_archive;
    const QString m_dataFolder;
    const QString m_backupPath;
    const QDateTime m_moment;
    DataRestore m_restore;
    bool m_maintenance = false;
    QString m_safetyArchive;
    int m_count = -1;
    bool m_reopened = true;
    QString m_reopenError;
};
