#include "DataBackup.h"
#include "MaintenanceFixture.h"
#include "RestoreJournal.h"
#include "TableCreator.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Seven tables, each replaced in two moves, and the last step before the journal goes.
constexpr int kMoves = 7 * 2 + 1;
} // namespace

class TestRestoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void killedAtEveryMoveGivesTheRestoredDataWhole_data();
    void killedAtEveryMoveGivesTheRestoredDataWhole();
    void missingTableIsNotMadeEmptyWhileARestoreIsPending();

private:
    // Runs the helper on the data folder; true when it ended as asked (killed, or done for -1).
    bool runHelper(int dieAt);

    // Every row of the data folder's tables, through a connection of its own.
    TableDump dumpFolder();

    std::unique_ptr<MaintenanceFixture> m_fx;
    QString m_archive;
    FolderSnapshot m_before; // the data folder before the restore
    TableDump m_archived;    // the rows of the archive's tables
    TableDump m_changed;     // the rows just before the restore
};

void TestRestoreCrash::init()
{
    m_fx = std::make_unique<MaintenanceFixture>();
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
    QVERIFY(m_fx->addSampleData(60, 8));
    QString error;
    QCOMPARE(DataBackup().run(m_fx->dataDir(), QString(), DataBackup::Kind::Backup, &m_archive, &error), 9);
    m_archived = dumpTables(m_fx->dm().database);
    // The data then moves on: more members, fewer visits.
    QVERIFY(m_fx->addSampleData(15, 2));
    QVERIFY(m_fx->dm().database.exec(QStringLiteral("DELETE FROM InOut WHERE Num % 3 = 0")));
    m_changed = dumpTables(m_fx->dm().database);
    QVERIFY(m_changed != m_archived);
    m_fx->dm().closeAll();
    m_fx->dm().closeDatabase();
    m_before = snapshotFolder(m_fx->dataDir());
}

TableDump TestRestoreCrash::dumpFolder()
{
    Database db;
    db.setHelperConnection(true);
    QString error;
    if (!db.open(m_fx->dataDir(), &error)) return {{QStringLiteral("error"), {{error}}}};
    return dumpTables(db);
}

void TestRestoreCrash::cleanup()
{
    m_fx.reset();
}

bool TestRestoreCrash::runHelper(int dieAt)
{
    QProcess p;
    p.start(QStringLiteral(RESTORE_CRASH_HELPER), {m_fx->dataDir(), m_archive, QString::number(dieAt)});
    if (!p.waitForFinished(60000)) return false;
    if (dieAt < 0) return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.exitStatus() == QProcess::CrashExit;
}

void TestRestoreCrash::killedAtEveryMoveGivesTheRestoredDataWhole_data()
{
    QTest::addColumn<int>("dieAt");
    for (int move = 0; move < kMoves; ++move)
        QTest::addRow("killed before move %d", move) << move;
    QTest::newRow("not killed") << -1;
}

// Once the journal is written the restore only goes forward: the next start finishes it, and
// every table holds the archive's rows; nothing is created empty, nothing is left over.
void TestRestoreCrash::killedAtEveryMoveGivesTheRestoredDataWhole()
{
    QFETCH(int, dieAt);
    QVERIFY(runHelper(dieAt));
    const QString journal = RestoreJournal::journalPath(m_fx->dataDir());
    QCOMPARE(QFileInfo::exists(journal), dieAt >= 0);
    if (dieAt % 2 == 1) {
        // Between the two moves of a table the data folder really lacks it.
        const FolderSnapshot torn = snapshotFolder(m_fx->dataDir());
        QVERIFY(torn.size() < m_before.size());
    }

    QString report;
    const RestoreJournal::Recovery outcome = RestoreJournal::recover(m_fx->dataDir(), &report);
    QCOMPARE(outcome, dieAt >= 0 ? RestoreJournal::Recovery::Finished : RestoreJournal::Recovery::Nothing);
    if (dieAt >= 0) QVERIFY2(report.contains(QStringLiteral("복구를 마저 끝냈습니다")), qPrintable(report));
    bool setupCreated = false;
    QString error;
    QVERIFY2(TableCreator::run(m_fx->dataDir(), &setupCreated, &error), qPrintable(error));
    QVERIFY(!setupCreated);

    QCOMPARE(snapshotFolder(m_fx->dataDir()).keys(), m_before.keys());
    QCOMPARE(dumpFolder(), m_archived);
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(RestoreJournal::stagingFolders(m_fx->dataDir()), QStringList());
    QVERIFY(!RestoreJournal::pending(m_fx->dataDir()));
}

// The old fault: a staging folder left by a cut-short restore, no journal, a table gone. The
// start must say so instead of creating the table empty.
void TestRestoreCrash::missingTableIsNotMadeEmptyWhileARestoreIsPending()
{
    const QDir data(m_fx->dataDir());
    const QString staging = QFileInfo(m_fx->dataDir()).absolutePath() + QStringLiteral("/.Data.restore-abc123");
    QVERIFY(QDir().mkpath(staging + QStringLiteral("/old")));
    QVERIFY(QFile::rename(data.filePath(QStringLiteral("Gomast.DB")), staging + QStringLiteral("/old/Gomast.DB")));
    QVERIFY(RestoreJournal::pending(m_fx->dataDir()));

    QString report;
    // A young staging folder may be another desk's restore at work: left alone.
    QCOMPARE(RestoreJournal::recover(m_fx->dataDir(), &report), RestoreJournal::Recovery::Nothing);
    bool setupCreated = false;
    QString error;
    QVERIFY(!TableCreator::run(m_fx->dataDir(), &setupCreated, &error));
    QVERIFY2(error.contains(QStringLiteral("Gomast.DB")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("Gomast.DB"))));
    QVERIFY(QFileInfo::exists(staging + QStringLiteral("/old/Gomast.DB")));
}

QTEST_MAIN(TestRestoreCrash)
#include "TestRestoreCrash.moc"
