// The backup, restore and rebuild jobs driven without their windows, on both engines: progress
// reaches its end, a No or a cancel leaves the data as it was, a failure ends as a failure, and
// the cards are held exactly while the data files are worked on.
#include "ArchivedTable.h"
#include "BackupJob.h"
#include "DataBackup.h"
#include "DataRestore.h"
#include "DataFolder.h"
#include "DeskLocks.h"
#include "MaintenanceFixture.h"
#include "RebuildJob.h"
#include "RestoreJob.h"
#include "Schema.h"
#include "ScriptedQuestions.h"
#include "ZipExtractor.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// What a job told on its way: its progress, and the hold on the cards as the desk saw it.
struct Watch
{
    explicit Watch(MaintenanceJob& job)
    {
        job.setWorkWatcher([this](bool running) { holds << running; });
        QObject::connect(&job, &Job::progress, [this, &job](qint64 done, qint64 total) {
            progress << qMakePair(done, total);
            heldAtProgress = heldAtProgress && job.holdsWork();
        });
    }
    // Each progress report as (done, total), in the order the reports came.
    QList<QPair<qint64, qint64>> progress;
    // Each change of the hold as the work watcher told it. A run that takes the hold and gives it
    // back leaves {true, false}.
    QList<bool> holds;
    // Starts true and is ANDed at every report, so a single report that came while the work was
    // not held leaves it false for good.
    bool heldAtProgress = true;

    // The last report says all is done; none went past its total (a restore's stages each count
    // from the start again).
    bool reachedItsEnd() const
    {
        // Fails on no reports, on a last report short of its total, and on a total of zero or
        // less, so a 0/0 report does not count as an end. A last report of (9, 9) passes; a last
        // report of (8, 9) fails.
        if (progress.isEmpty() || progress.last().first != progress.last().second || progress.last().second <= 0)
            return false;
        // Each report is checked only against its own total, not against the one before it,
        // because a restore's stages restart their counts.
        for (const auto& [done, total] : progress)
            if (done < 0 || done > total) return false;
        return true;
    }
};

bool runToEnd(Job& job)
{
    // The spy is made before start() so that it is already listening when the job runs.
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    // Waits up to sixty seconds. True only when finished arrived and the job no longer reports
    // itself running.
    return finished.wait(60000) && !job.isRunning();
}

// The rows of InOut in an archive, read from its table file; -1 when it cannot be read.
int archivedVisits(const QString& archive)
{
    // The temporary folder and the unpacked files in it are removed when this function returns.
    QTemporaryDir unpacked;
    // A result of zero or less from unpack means nothing was unpacked, and that counts as
    // unreadable.
    if (ZipExtractor().unpack(archive, unpacked.path()) <= 0) return -1;
    ArchivedTable table;
    QString error;
    if (!table.open(QDir(unpacked.path()).filePath(Schema::inOut().fileName), Schema::inOut(), &error)) return -1;
    int rows = 0;
    // next() returns false both at the end and on an error. The two cases are told apart below by
    // whether the error text is empty.
    while (table.next(&error))
        ++rows;
    return error.isEmpty() ? rows : -1;
}

// Compared with startsWith, so the failure text may carry more detail after this opening.
const QString kBadArchive = QStringLiteral("압축 파일에 문제가 있어 복구하지 않았습니다.");
} // namespace

// Every test gets a fresh fixture from init() and loses it in cleanup(), so no data or files carry
// over from one test to the next.
class TestMaintenanceJobs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backupReachesItsEndWithTheCardsHeld();
    void backupFailureIsAFailure_data();
    void backupFailureIsAFailure();
    void cancelledBackupLeavesNoArchive();
    void anotherDeskWritesWhileTheBackupPacks();

    void restorePutsTheArchiveBack();
    void restoreStoppedBeforeTheReplacingChangesNothing_data();
    void restoreStoppedBeforeTheReplacingChangesNothing();
    void stopAskedWhileTheTablesAreReadPreparesNothing();

    void rebuildReachesItsEnd();
    void rebuildStoppedLeavesTheTablesOpen_data();
    void rebuildStoppedLeavesTheTablesOpen();
    void rebuildFailureIsAFailure();

private:
    // Tests that need desk locks on the data folder, or real table files, skip themselves when
    // this is true.
    bool onServer() { return m_fx->dm().database.isServer(); }
    // Returns the archive's path when the job succeeded, and otherwise "failed: " followed by the
    // job's failure. Callers check the result with isFile, so a failed backup prints its reason.
    QString backUp();

    std::unique_ptr<MaintenanceFixture> m_fx;
};

void TestMaintenanceJobs::init()
{
    m_fx = std::make_unique<MaintenanceFixture>();
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
    // Every test starts from the same sample data.
    QVERIFY(m_fx->addSampleData(60, 8));
    // The comparisons below read real rows on either engine.
    QCOMPARE(dumpTables(m_fx->dm().database).value(QStringLiteral("InOut")).size(), 480);
}

void TestMaintenanceJobs::cleanup()
{
    m_fx.reset();
}

QString TestMaintenanceJobs::backUp()
{
    // An empty backup path makes the job use its default folder. The tests read that folder back
    // through m_fx->backupDir().
    BackupJob job(BackupJob::Kind::Manual, DataFolder::path(), QString());
    return runToEnd(job) && job.succeeded() ? job.archive() : QStringLiteral("failed: ") + job.failure();
}

void TestMaintenanceJobs::backupReachesItsEndWithTheCardsHeld()
{
    BackupJob job(BackupJob::Kind::Manual, DataFolder::path(), QString());
    Watch watch(job);
    QString ready;
    // Captures archiveReady so it can be checked against archive() below: both must name the same
    // path.
    connect(&job, &BackupJob::archiveReady, this, [&ready](const QString& path) { ready = path; });
    QVERIFY(runToEnd(job));

    QVERIFY2(job.succeeded(), qPrintable(job.failure()));
    QCOMPARE(job.count(), 9);
    // The archive's name follows the fixture's clock, so the test knows it before the job runs.
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    QCOMPARE(job.archive(), archive);
    QCOMPARE(ready, archive);
    QVERIFY(QFileInfo(archive).size() > 0);
    QVERIFY(watch.reachedItsEnd());
    // Every progress report came while the job held the work.
    QVERIFY(watch.heldAtProgress);
    // The hold was taken once and released once, in that order.
    QCOMPARE(watch.holds, (QList<bool>{true, false}));
    QVERIFY(!job.holdsWork());
}

void TestMaintenanceJobs::backupFailureIsAFailure_data()
{
    // In the first row, the backup folder would lie under a plain file, so it cannot be made. In
    // the second row, the backup folder is made, but the data folder is a file that cannot be
    // read.
    QTest::addColumn<bool>("folderMade"); // the backup folder can be made; the data folder cannot be read
    QTest::newRow("no backup folder") << false;
    QTest::newRow("data folder is a file") << true;
}

void TestMaintenanceJobs::backupFailureIsAFailure()
{
    QFETCH(bool, folderMade);
    QString backupPath;
    QString dataFolder = DataFolder::path();
    if (!folderMade) {
        // "plain" is a file, so "plain/Backup" can never be created as a folder.
        const QString plain = m_fx->store.dir().filePath(QStringLiteral("plain"));
        QVERIFY(writeFile(plain, "x"));
        backupPath = plain + QStringLiteral("/Backup");
    } else {
        // A data folder that is no folder: nothing can be packed from it.
        dataFolder = m_fx->store.dir().filePath(QStringLiteral("plain"));
        QVERIFY(writeFile(dataFolder, "x"));
    }
    BackupJob job(BackupJob::Kind::Manual, dataFolder, backupPath);
    Watch watch(job);
    QVERIFY(runToEnd(job));

    // Outcomes are compared as ints.
    QCOMPARE(int(job.outcome()), int(Job::Outcome::Failed));
    QVERIFY(!job.failure().isEmpty());
    // Only the second row gets far enough to prepare the backup folder before it fails.
    QCOMPARE(job.prepared(), folderMade);
    // The count is -1 when the job failed.
    QCOMPARE(job.count(), -1);
    // The hold is given back even though the job failed.
    QCOMPARE(watch.holds, (QList<bool>{true, false}));
    // No archive, not even an empty one, is left to pass for a backup.
    QVERIFY(!QFileInfo::exists(QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"))));
}

void TestMaintenanceJobs::cancelledBackupLeavesNoArchive()
{
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    BackupJob job(BackupJob::Kind::Manual, DataFolder::path(), QString());
    // The cancel is given at the first zip progress report, which falls in the middle of packing.
    // The job is the context of the connection.
    connect(&job, &MaintenanceJob::zipProgress, &job, [&job] { job.cancel(); });
    QVERIFY(runToEnd(job));
    QCOMPARE(int(job.outcome()), int(Job::Outcome::Cancelled));
    // The archive was prepared before the cancel, yet it is removed again (checked next).
    QVERIFY(job.prepared());
    QVERIFY(!QFileInfo::exists(archive));
    QVERIFY(!job.holdsWork());
}

void TestMaintenanceJobs::anotherDeskWritesWhileTheBackupPacks()
{
    // A second desk on the same data, with its own connection and, on files, its own locks.
    TDm other;
    QString error;
    QVERIFY2(other.open(DataFolder::path(), &error), qPrintable(error));
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    bool packing = false;
    bool wrote = false;
    QString writeError;
    DataBackup backup;
    // Only the first report that finds packing under way triggers the write. After that, packing
    // stays true and every later report returns at once.
    backup.setProgressHandler([&](const ZipProgress& p) {
        if (packing || p.step != ZipProgress::Step::Progress) return;
        // Bytes packed and more to come, the archive still the empty file prepared for it.
        packing = p.totalDone > 0 && p.totalDone < p.totalSize && QFileInfo(archive).size() == 0;
        if (!packing) return;
        // begin, exec and commit are chained with &&, so the first step that fails skips the rest.
        // The rollback runs only in that case.
        wrote = other.database.begin(&writeError) &&
                other.database.exec(QStringLiteral("INSERT INTO InOut (Gono, GWeek, GDate, INTime) "
                                                   "VALUES ('00001', '금', '2024-03-15', '09:30:00')"),
                                    {}, &writeError) &&
                other.database.commit(&writeError);
        if (!wrote) other.database.rollback();
    });
    QString written;
    // run() returns the number of tables it packed, which must be every table in the schema.
    QCOMPARE(backup.run(DataFolder::path(), QString(), DataBackup::Kind::Backup, &written, &error),
             int(Schema::all().size()));
    QCOMPARE(written, archive);
    QVERIFY(packing);
    QVERIFY2(wrote, qPrintable(writeError));
    // The write is in the data and not in the archive, which holds the moment the backup began.
    QCOMPARE(dumpTables(m_fx->dm().database).value(QStringLiteral("InOut")).size(), 481);
    QCOMPARE(archivedVisits(archive), 480);
}

void TestMaintenanceJobs::restorePutsTheArchiveBack()
{
    // The dump taken before the backup is what the restore must bring back exactly.
    const TableDump saved = dumpTables(m_fx->dm().database);
    const QString archive = backUp();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    // Data is added after the backup, so the restore has a change to undo. The next line checks
    // that the data really did change.
    QVERIFY(m_fx->addSampleData(15, 2));
    QVERIFY(dumpTables(m_fx->dm().database) != saved);

    // Moving the clock by a minute gives the restore's safety archive its own name (checked
    // below), so it does not collide with the manual archive.
    m_fx->clock.advanceSeconds(60);
    ScriptedQuestions yes(true);
    RestoreJob job(&m_fx->dm(), archive, DataFolder::path(), QString());
    job.setQuestions(&yes);
    Watch watch(job);
    QList<RestoreJob::Stage> stages;
    connect(&job, &RestoreJob::stageStarted, this, [&stages](RestoreJob::Stage s) { stages << s; });
    QVERIFY(runToEnd(job));

    QVERIFY2(job.succeeded(), qPrintable(job.failure()));
    QCOMPARE(job.count(), 9);
    QVERIFY(job.reopened());
    QCOMPARE(stages, (QList<RestoreJob::Stage>{RestoreJob::Stage::Unpack, RestoreJob::Stage::Safety,
                                               RestoreJob::Stage::Replace}));
    QVERIFY(watch.reachedItsEnd());
    QCOMPARE(watch.holds, (QList<bool>{true, false}));
    // No other desk has the data open, so the job never asks anything.
    QVERIFY(yes.asked.isEmpty());
    QCOMPARE(dumpTables(m_fx->dm().database), saved);
    // The data module's tables are open again after the replacing.
    QVERIFY(m_fx->dm().DbGomast.isActive());
    QVERIFY(QFileInfo(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0931.zip"))).isFile());
    // desks() can be null, and the check is skipped then. When it is present, the restore must not
    // keep its maintenance hold.
    if (DeskLocks* desks = m_fx->dm().database.desks()) QVERIFY(!desks->holdsMaintenance());
}

void TestMaintenanceJobs::restoreStoppedBeforeTheReplacingChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("outcome");
    QTest::newRow("No to the other desks") << "no" << int(Job::Outcome::Cancelled);
    QTest::newRow("cancelled while unpacking") << "cancel unpacking" << int(Job::Outcome::Cancelled);
    QTest::newRow("cancelled in the safety copy") << "cancel safety" << int(Job::Outcome::Cancelled);
    QTest::newRow("archive that is no archive") << "bad archive" << int(Job::Outcome::Failed);
    QTest::newRow("other desk keeps its tables open") << "refused" << int(Job::Outcome::Failed);
}

void TestMaintenanceJobs::restoreStoppedBeforeTheReplacingChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(int, outcome);
    // Only the "no" and "refused" rows need a second desk holding locks on the data folder.
    const bool needsDesks = how == QLatin1String("no") || how == QLatin1String("refused");
    if (needsDesks && onServer()) QSKIP("the server's desks take no locks of the data folder");
    QString archive = backUp();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    // Plain text written under a .zip name stands for an archive that cannot be unpacked.
    if (how == QLatin1String("bad archive")) {
        archive = m_fx->store.dir().filePath(QStringLiteral("bad.zip"));
        QVERIFY(writeFile(archive, QStringLiteral("고객 명단\n00001,김민준\n").toUtf8()));
    }
    // The data is changed after the backup, so a restore that went through would show in the
    // comparison at the end.
    QVERIFY(m_fx->addSampleData(15, 2));
    const TableDump tables = dumpTables(m_fx->dm().database);
    // Files on disk are compared only on the file engine.
    const FolderSnapshot data = onServer() ? FolderSnapshot() : snapshotFolder(DataFolder::path());
    // The parent folder is listed before and after the run, to catch a staging folder left beside
    // the data.
    const QDir beside(DataFolder::path() + QStringLiteral("/.."));
    const QStringList besideBefore = beside.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Another desk with the data open, which does not close its tables when asked (hung, or an
    // old copy of the program).
    std::unique_ptr<DeskLocks> other;
    if (needsDesks) {
        other = std::make_unique<DeskLocks>(DataFolder::path());
        QVERIFY(other->attach());
        // The test's own database must see exactly one other desk before the restore starts.
        QCOMPARE(m_fx->dm().database.desks()->otherDesks(), 1);
    }

    m_fx->clock.advanceSeconds(60);
    // Only the "no" row answers No. The "refused" row answers Yes and then fails because the other
    // desk never closes its tables.
    ScriptedQuestions answers(how != QLatin1String("no"));
    RestoreJob job(&m_fx->dm(), archive, DataFolder::path(), QString());
    job.setQuestions(&answers);
    Watch watch(job);
    if (how.startsWith(QLatin1String("cancel"))) {
        const RestoreJob::Stage at =
            how == QLatin1String("cancel safety") ? RestoreJob::Stage::Safety : RestoreJob::Stage::Unpack;
        // The stage is kept on the heap so that both lambdas share it, and it is deleted when the
        // job is destroyed. It starts at Unpack, so zip reports that come before any stageStarted
        // signal count as unpacking.
        auto* stage = new RestoreJob::Stage(RestoreJob::Stage::Unpack);
        connect(&job, &RestoreJob::stageStarted, &job, [stage](RestoreJob::Stage s) { *stage = s; });
        connect(&job, &MaintenanceJob::zipProgress, &job, [&job, stage, at] {
            if (*stage == at) job.cancel();
        });
        connect(&job, &QObject::destroyed, [stage] { delete stage; });
    }
    QVERIFY(runToEnd(job));

    QCOMPARE(int(job.outcome()), outcome);
    if (outcome == int(Job::Outcome::Failed)) QVERIFY(!job.failure().isEmpty());
    if (how == QLatin1String("bad archive")) QVERIFY2(job.failure().startsWith(kBadArchive), qPrintable(job.failure()));
    if (how == QLatin1String("refused"))
        QVERIFY2(job.failure().contains(QStringLiteral("1곳이 자료를 닫지 않습니다")), qPrintable(job.failure()));
    if (how == QLatin1String("no"))
        QCOMPARE(answers.asked, QStringList{DeskLocks::otherDesksQuestion(1, QStringLiteral("복구하는"))});
    QCOMPARE(job.count(), -1);
    QVERIFY(job.reopened());
    QVERIFY(!job.holdsWork());
    // The hold list is empty when the job stopped before taking the hold, as with a No. Otherwise
    // the hold must have been taken and given back.
    QVERIFY(watch.holds.isEmpty() || watch.holds == (QList<bool>{true, false}));
    if (DeskLocks* desks = m_fx->dm().database.desks()) QVERIFY(!desks->holdsMaintenance());
    QVERIFY(m_fx->dm().DbGomast.isActive());
    // The live tables must still hold what they held before the restore started.
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    if (!onServer()) {
        QCOMPARE(snapshotFolder(DataFolder::path()), data);
        // No staging folder is left beside the data folder either.
        QCOMPARE(beside.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), besideBefore);
    }
}

// The tables are read and checked after the unpacking, which is most of a large restore's time:
// a cancel given then ends it there, not once every table is made.
void TestMaintenanceJobs::stopAskedWhileTheTablesAreReadPreparesNothing()
{
    const QString archive = backUp();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    QString error;
    // How often the unpacking alone asks (once a report).
    int reports = 0;
    {
        // This first run never stops. It only counts how many progress reports the unpacking
        // gives, and then discards what it prepared.
        DataRestore whole(&m_fx->dm());
        whole.setProgressHandler([&reports](const ZipProgress&) { ++reports; });
        whole.setStopCheck([] { return false; });
        QVERIFY2(whole.prepare(archive, DataFolder::path(), &error) > 0, qPrintable(error));
        whole.discard();
    }
    QVERIFY(reports > 0);

    DataRestore restore(&m_fx->dm());
    // The stop check is asked once per report, so with N reports the first N asks return false and
    // ask N + 1 returns true. That ask falls after the unpacking, while the tables are being read.
    std::atomic_int asked{0};
    restore.setStopCheck([&asked, reports] { return ++asked > reports; });
    // -1 means prepare() stopped.
    QCOMPARE(restore.prepare(archive, DataFolder::path(), &error), -1);
    QVERIFY(asked > reports);
    // After a stopped prepare there is nothing for commit() to put in place, and it returns a
    // negative number.
    QVERIFY(restore.commit(&error) < 0);
    // The live tables are still open after the stopped prepare and the failed commit.
    QVERIFY(m_fx->dm().DbGomast.isActive());
}

void TestMaintenanceJobs::rebuildReachesItsEnd()
{
    const TableDump tables = dumpTables(m_fx->dm().database);
    RebuildJob job(&m_fx->dm(), DataFolder::path());
    Watch watch(job);
    QVERIFY(runToEnd(job));
    QVERIFY2(job.succeeded(), qPrintable(job.failure()));
    QVERIFY(watch.reachedItsEnd());
    // The rebuild's last report carries the total it worked through.
    QCOMPARE(watch.progress.last().second, 9);
    QVERIFY(watch.heldAtProgress);
    QCOMPARE(watch.holds, (QList<bool>{true, false}));
    QVERIFY(m_fx->dm().DbGomast.isActive());
    // A rebuild must leave every row as it was.
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
}

void TestMaintenanceJobs::rebuildStoppedLeavesTheTablesOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("No to the other desks") << "no";
    QTest::newRow("cancelled at once") << "cancel at once";
    QTest::newRow("cancelled after the first file") << "cancel after one";
}

void TestMaintenanceJobs::rebuildStoppedLeavesTheTablesOpen()
{
    QFETCH(QString, how);
    // Only "cancel at once" runs on the server engine. The other two rows need desk locks and
    // table files.
    if (how != QLatin1String("cancel at once") && onServer())
        QSKIP("the server's tables are maintained in one piece, with no desk locks");
    const TableDump tables = dumpTables(m_fx->dm().database);
    std::unique_ptr<DeskLocks> other;
    if (how == QLatin1String("no")) {
        other = std::make_unique<DeskLocks>(DataFolder::path());
        QVERIFY(other->attach());
    }
    // Counts closings of the data module's tables, to see whether the rebuild ever closed them.
    QSignalSpy closed(&m_fx->dm().DbGomast, &DataSet::afterClose);
    ScriptedQuestions no(false);
    RebuildJob job(&m_fx->dm(), DataFolder::path());
    job.setQuestions(&no);
    Watch watch(job);
    // With this connection the cancel comes at the first progress report, after one file has been
    // worked on.
    if (how == QLatin1String("cancel after one")) connect(&job, &Job::progress, &job, [&job] { job.cancel(); });
    // The job is started by hand rather than with runToEnd, so that a cancel can be given between
    // start() and the wait.
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    // Cancelled straight after start(). The test then expects the tables never to have been
    // closed.
    if (how == QLatin1String("cancel at once")) job.cancel();
    QVERIFY(finished.wait(60000));

    QCOMPARE(int(job.outcome()), int(Job::Outcome::Cancelled));
    if (how == QLatin1String("no")) {
        QCOMPARE(no.asked, QStringList{DeskLocks::otherDesksQuestion(1, QStringLiteral("정리하는"))});
        QCOMPARE(closed.count(), 0);
    } else if (how == QLatin1String("cancel at once")) {
        // The tables were never closed.
        QCOMPARE(closed.count(), 0);
    } else {
        // Stopped after a file was packed; everything is open again.
        QVERIFY(!watch.progress.isEmpty());
        QCOMPARE(watch.holds, (QList<bool>{true, false}));
    }
    QVERIFY(!job.holdsWork());
    QVERIFY(m_fx->dm().DbGomast.isActive());
    if (DeskLocks* desks = m_fx->dm().database.desks()) QVERIFY(!desks->holdsMaintenance());
    // Whichever way the rebuild stopped, no row changed.
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
}

void TestMaintenanceJobs::rebuildFailureIsAFailure()
{
    if (onServer()) QSKIP("the server has no table files to find damaged");
    // A data file that SQLite cannot read as a table file.
    QVERIFY(writeFile(m_fx->store.dataFile(QStringLiteral("Old.db")), "not a table file at all"));
    const TableDump tables = dumpTables(m_fx->dm().database);
    RebuildJob job(&m_fx->dm(), DataFolder::path());
    Watch watch(job);
    QVERIFY(runToEnd(job));
    QCOMPARE(int(job.outcome()), int(Job::Outcome::Failed));
    // The failure names the damaged file at its start.
    QVERIFY2(job.failure().startsWith(QStringLiteral("Old.db 파일이 손상되었습니다.")), qPrintable(job.failure()));
    QCOMPARE(watch.holds, (QList<bool>{true, false}));
    QVERIFY(m_fx->dm().DbGomast.isActive());
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    // The damaged file is left byte for byte as it was.
    QCOMPARE(readFile(m_fx->store.dataFile(QStringLiteral("Old.db"))), QByteArray("not a table file at all"));
}

QTEST_MAIN(TestMaintenanceJobs)
#include "TestMaintenanceJobs.moc"
