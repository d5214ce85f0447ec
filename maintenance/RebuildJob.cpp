#include "RebuildJob.h"

#include "DeskLocks.h"
#include "TDm.h"

#include <QFileInfo>

RebuildJob::RebuildJob(TDm* dm, const QString& dataFolder) : m_dm(dm), m_dataFolder(dataFolder), m_rebuild(dm)
{
    // Work done in one piece on the job's thread (a server's tables) reports through here.
    m_rebuild.setProgressHandler([this](int index, int count) { reportProgress(index + 1, count); });
}

RebuildJob::~RebuildJob()
{
    shutDown();
    // A run given up half-way still opens the tables again.
    m_rebuild.end(QString(), nullptr);
}

Job::Outcome RebuildJob::run()
{
    int others = 0;
    if (!onJobThread([this, &others] { others = m_dm ? m_dm->database.otherDesks() : 0; })) return Outcome::Cancelled;
    if (others > 0 && !ask(DeskLocks::otherDesksQuestion(others, QStringLiteral("정리하는"))))
        return Outcome::Cancelled;

    if (isCancelled()) return Outcome::Cancelled;

    QStringList files;
    QString error;
    bool begun = false;
    if (!onJobThread([this, &files, &error, &begun] {
            // Cards read meanwhile wait and are recorded as soon as the tables are open again.
            holdWork();
            begun = m_rebuild.begin(m_dataFolder, &files, &error);
        }))
        return Outcome::Cancelled;
    if (!begun) return fail(error);

    QString failure;
    QString damagedFile;
    for (int i = 0; i < files.size() && !isCancelled(); ++i) {
        bool damaged = false;
        if (!TableRebuild::packTable(files.at(i), &failure, &damaged)) {
            if (damaged) damagedFile = QFileInfo(files.at(i)).fileName();
            break;
        }
        reportProgress(i + 1, files.size());
    }
    QString reopenError;
    bool reopened = false;
    bool cancelled = false;
    if (!onJobThread([this, &reopened, &reopenError, &cancelled, damagedFile] {
            // A cancel given while the last reports were shown counts too.
            cancelled = isCancelled();
            reopened = m_rebuild.end(damagedFile, &reopenError);
            releaseWork();
        }))
        return Outcome::Cancelled;
    if (!failure.isEmpty()) return fail(failure);
    if (!reopened) return fail(reopenError);
    return cancelled ? Outcome::Cancelled : Outcome::Succeeded;
}
