#include "RestoreJob.h"

#include "Clock.h"
#include "DataBackup.h"
#include "DeskLocks.h"
#include "TDm.h"

#include <QFileInfo>

RestoreJob::RestoreJob(TDm* dm, const QString& archive, const QString& dataFolder, const QString& backupPath)
    : m_dm(dm), m_archive(archive), m_dataFolder(dataFolder), m_backupPath(backupPath), m_moment(Clock::now()),
      m_restore(dm)
{
    // Read here, on the data module's thread; the worker only reads files.
    m_restore.readLocalSettings(dataFolder);
    m_restore.setProgressHandler(zipHandler());
    m_restore.setStopCheck([this] { return isCancelled(); });
}

RestoreJob::~RestoreJob()
{
    shutDown();
    endMaintenance();
}

QString RestoreJob::badArchiveText(const QString& error)
{
    return QStringLiteral("압축 파일에 문제가 있어 복구하지 않았습니다.\r기존 자료는 그대로 있습니다.\r\r") + error;
}

void RestoreJob::enterStage(Stage stage)
{
    deliver([this, stage] { emit stageStarted(stage); });
}

void RestoreJob::endMaintenance()
{
    if (m_maintenance && m_dm) m_dm->database.endMaintenance();
    m_maintenance = false;
    releaseWork();
}

void RestoreJob::completed()
{
    // Whatever ended the run: no desk stays shut out, no card stays held, and tables read from
    // an archive that is not restored do not lie about beside the data folder.
    endMaintenance();
    m_restore.discard();
}

Job::Outcome RestoreJob::run()
{
    QString error;
    // Every table of the archive is read into tables of ours first: an archive that cannot be
    // read that way is refused before anything is done, as one with a bad name is.
    enterStage(Stage::Unpack);
    if (!DataRestore::checkArchive(m_archive, &error)) return fail(badArchiveText(error));
    const int prepared = m_restore.prepare(m_archive, m_dataFolder, &error);
    if (isCancelled()) return Outcome::Cancelled;
    if (prepared < 0) return fail(badArchiveText(error));

    // From the safety copy to the reopening no other desk writes or keeps the files open.
    int others = 0;
    if (!onJobThread([this, &others] { others = m_dm ? m_dm->database.otherDesks() : 0; })) return Outcome::Cancelled;
    if (others > 0 && !ask(DeskLocks::otherDesksQuestion(others, QStringLiteral("복구하는"))))
        return Outcome::Cancelled;
    if (isCancelled()) return Outcome::Cancelled;
    QString refusal;
    bool locked = false;
    DeskLocks* held = nullptr;
    if (!onJobThread([this, &refusal, &locked, &held] {
            locked = !m_dm || m_dm->database.beginMaintenance(&refusal);
            held = m_dm ? m_dm->database.desks() : nullptr;
            m_maintenance = locked && m_dm;
            // Cards read from here on wait and are recorded as soon as the tables are open again.
            if (locked) holdWork();
        }))
        return Outcome::Cancelled;
    if (!locked) return fail(refusal);

    // Restoring the safety copy of this same minute (undoing a restore at once): the new safety
    // copy would take its name and send it to the trash, so it moves aside first.
    const QString safetyName =
        DataBackup::archiveName(DataBackup::backupFolder(m_backupPath), m_moment, DataBackup::Kind::Safety);
    if (QFileInfo(m_archive).canonicalFilePath() == QFileInfo(safetyName).canonicalFilePath() &&
        DataBackup::keepAside(m_archive).isEmpty())
        return fail(QString());
    enterStage(Stage::Safety);
    DataBackup safety;
    // The safety copy is packed under the maintenance taken above, not under a copy lock of its own.
    safety.setDeskLocks(held);
    safety.setProgressHandler(zipHandler());
    safety.setStopCheck([this] { return isCancelled(); });
    QString safetyArchive;
    // Without a copy of the present data there is no restore. An archive that cannot be made at
    // all, or an unknown data folder, stops it quietly.
    if (!safety.prepare(m_backupPath, DataBackup::Kind::Safety, m_moment, &safetyArchive, &error))
        return fail(QString());
    const int saved = safety.pack(m_dataFolder, safetyArchive, &error);
    if (isCancelled()) return Outcome::Cancelled;
    if (saved < 0) return fail(error);

    // From here on the data changes: the replacing and the reopening go to their end together.
    enterStage(Stage::Replace);
    int count = -1;
    bool cancelled = false;
    if (!onJobThread([this, &count, &error, &cancelled, safetyArchive] {
            m_safetyArchive = safetyArchive;
            // A cancel given while the last reports were shown still comes in time.
            if ((cancelled = isCancelled())) {
                endMaintenance();
                return;
            }
            count = m_restore.commit(&error);
            m_count = count;
            m_reopened = m_restore.reopen(&m_reopenError);
            // The other desks go on as soon as the tables are open again, not when the message
            // is read.
            endMaintenance();
        }))
        return Outcome::Cancelled;
    if (cancelled) return Outcome::Cancelled;
    return count >= 0 ? Outcome::Succeeded : fail(badArchiveText(error));
}
