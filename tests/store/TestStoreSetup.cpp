/*
 * Tests what the store's startup does to a data folder of per-table SQLite files. The first run
 * creates the folder, the alias, every table with its indexes, one settings row and the version
 * mark in the ini file; later runs must leave every file unchanged, which the tests prove by
 * comparing SHA-256 hashes. Each test works in its own TempProgramDir and calls runStoreStartup(),
 * then alters files through side connections (onFile, columnsOf) to stage older versions, missing
 * indexes, damaged files or blocked paths before running it again. The last tests call
 * SchemaUpgrade::addSpeedIndexes() and SuperJournalSweep::run() directly.
 */
#include "AliasConfig.h"
#include "AppPaths.h"
#include "DataFolder.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "LoginState.h"
#include "PassStore.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "SetupSnapshot.h"
#include "StoreFixture.h"
#include "SuperJournalSweep.h"
#include "TableCreator.h"
#include "TableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <thread>

namespace {

// A missing or unreadable file hashes to an empty array, so two such files compare equal.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList indexesOf(const TableDef& def)
{
    QString err;
    // The error text is discarded; tests see only the returned list.
    return TableFile::indexNames(DataFolder::filePath(def.fileName), def, &err);
}

// Runs statements on one file outside the program's connection.
bool onFile(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        // A named connection leaves the program's default connection alone; the inner block
        // destroys db and q before removeDatabase(), which Qt needs to remove a connection without
        // it still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            ok = ok && q.exec(s);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("side");
    return ok;
}

QStringList columnsOf(const QString& path, const QString& table)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cols");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA table_info(\"" + table + "\")");
        while (q.next())
            out << q.value(1).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("cols");
    return out;
}

// A data folder as an older version left it: many visits, none of the period indexes.
bool makeOldFolderWithVisits(int visits)
{
    // Dropping these two indexes makes the folder look as it did before SchemaUpgrade added them.
    const QString drop = "DROP INDEX IF EXISTS \"%1\"";
    // The recursive count yields i from 0 to visits - 1; members cycle through 997 numbers and the
    // date moves one day every 300 rows, so 3000 visits cover ten days and visit 1000 belongs to
    // member 00003.
    return onFile(DataFolder::filePath("InOut.DB"),
                  {drop.arg(SchemaUpgrade::VisitDateIndex),
                   QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO InOut (Gono, GWeek, GDate, INTime) SELECT printf('%05d', i % 997), '월', "
                           "date('2020-01-01', '+' || (i / 300) || ' days'), '09:00:00' FROM n")
                       .arg(visits - 1)}) &&
           onFile(DataFolder::filePath("Gomast.DB"), {drop.arg(SchemaUpgrade::MemberNumberIndex)});
}

QString planOf(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // SQLite's plan has one row per step with its text in field 3, such as SEARCH with USING
    // INDEX; joining the steps lets one contains() test them all.
    q.exec("EXPLAIN QUERY PLAN " + sql);
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(" | ");
}
} // namespace

class TestStoreSetup : public QObject
{
    Q_OBJECT
private slots:
    void firstStartMakesEverything();
    void secondStartChangesNothing();
    void oldSettingsTableIsUpgradedOnce();
    void upgradeOfATableThatHasTheColumnFailsSilently();
    void oldFolderGetsThePeriodIndexesOnce();
    void folderOfTheVersionBeforePassesIsBroughtUpToDateOnce();
    void twoDesksStartingAtOnceBothEndWithTheIndexes();
    void aliasPointingElsewhereIsHonoured();
    void missingPrimaryIndexBringsBackAllIndexes();
    void missingSecondaryIndexAloneIsLeft();
    void badTableFileIsLeftUntouched_data();
    void badTableFileIsLeftUntouched();
    void dataFolderFailures_data();
    void dataFolderFailures();
    void staleSuperJournalsAreRemoved_data();
    void staleSuperJournalsAreRemoved();
};

void TestStoreSetup::firstStartMakesEverything()
{
    TempProgramDir dir;
    // The fixed clock makes the settings row's BackupDate predictable.
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    QString error;
    // Starting at true shows that startup wrote false rather than leaving the value alone.
    bool upgraded = true;
    QVERIFY2(runStoreStartup(&error, &upgraded), qPrintable(error));
    QVERIFY(!upgraded);

    QCOMPARE(DataFolder::path(), dir.dataDir());
    QVERIFY(QFileInfo(dir.dataDir()).isDir());
    AliasConfig aliases;
    QVERIFY(aliases.load(&error));
    QStringList params;
    QVERIFY(aliases.params("Entrylogix", &params));
    // Compared as an ordered list, so the parameters must also come in this order.
    QCOMPARE(params, QStringList({"DRIVER=PARADOX", "TYPE=STANDARD", "PATH=" + dir.dataDir(), "ENABLE BCD=FALSE",
                                  "DEFAULT DRIVER=PARADOX"}));
    // The alias file must land under the test's own config home.
    QVERIFY(QFileInfo(AliasConfig::configFilePath()).absoluteFilePath().startsWith(dir.configHome()));

    for (const TableDef* def : Schema::all())
        QVERIFY2(QFileInfo::exists(dir.dataDir() + "/" + def->fileName), qPrintable(def->fileName));
    QCOMPARE(indexesOf(Schema::gomast()), QStringList({"Gomast_Gono", "IGono", "IgName"}));
    QCOMPARE(indexesOf(Schema::inOut()), QStringList({"InOut_GDate", "iGono_Gdate"}));
    QCOMPARE(indexesOf(Schema::zipcode()), QStringList({"Idong"}));

    TDm dm;
    QVERIFY2(dm.open(DataFolder::path(), &error), qPrintable(error));
    // Exactly one settings row with its defaults must exist after the first start.
    QCOMPARE(dm.DbSetUp.recordCount(), 1);
    QCOMPARE(dm.DbSetUp.field("Reader").asString(), QStringLiteral("KBTYPE"));
    QCOMPARE(dm.DbSetUp.field("Port").asString(), QStringLiteral("NONE"));
    QCOMPARE(dm.DbSetUp.field("ReadStart").asFloat(), 1.0);
    QCOMPARE(dm.DbSetUp.field("ReadEnd").asFloat(), 5.0);
    QCOMPARE(dm.DbSetUp.field("CashRate").asFloat(), 10.0);
    QCOMPARE(dm.DbSetUp.field("CreditRate").asFloat(), 5.0);
    QCOMPARE(dm.DbSetUp.field("EventChk").asInteger(), 1);
    QCOMPARE(dm.DbSetUp.field("BackupDate").asString(), QStringLiteral("2026-03-04"));
    QCOMPARE(dm.DbSetUp.field("BackupChk").asInteger(), 0);
    QCOMPARE(dm.DbSetUp.field("BackupKeep").value(), QVariant(30));
    QCOMPARE(dm.DbSetUp.field("VisitChk").asBoolean(), false);
    QCOMPARE(dm.DbSetUp.field("Title").asString(), QString());
    QCOMPARE(dm.DbSetUp.field("BackupPath").asString(), dir.filePath("Backup"));

    IniFile ini(dir.filePath("Entrylogix.ini"));
    // 110 is the version mark a current folder carries; the upgrade tests below remove or lower
    // it.
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 0), 110);
}

void TestStoreSetup::secondStartChangesNothing()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    QHash<QString, QByteArray> before;
    for (const TableDef* def : Schema::all())
        before[def->fileName] = fileHash(DataFolder::filePath(def->fileName));
    bool upgraded = true;
    QVERIFY(runStoreStartup(&error, &upgraded));
    QVERIFY(!upgraded);
    for (const TableDef* def : Schema::all())
        QCOMPARE(fileHash(DataFolder::filePath(def->fileName)), before[def->fileName]);
}

void TestStoreSetup::oldSettingsTableIsUpgradedOnce()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    // A settings table of the older version: no VisitChk, and no version mark.
    const QString setup = DataFolder::filePath("Setup.DB");
    // Replacing the file rather than altering it gives a table exactly as the older version made
    // it, with non-default reader values to prove the row is kept.
    QVERIFY(QFile::remove(setup));
    QVERIFY(onFile(setup, {"CREATE TABLE Setup (Num INTEGER PRIMARY KEY AUTOINCREMENT, Reader TEXT, Port TEXT, "
                           "ReadStart REAL, ReadEnd REAL, CashRate REAL, CreditRate REAL, EventChk INTEGER, "
                           "BackupDate TEXT, BackupChk INTEGER, Title TEXT, BackupPath TEXT)",
                           "INSERT INTO Setup (Reader, Port, ReadStart, ReadEnd) VALUES ('JST1320','COM2',3,6)"}));
    // Without the ini file no version mark is found.
    QVERIFY(QFile::remove(dir.filePath("Entrylogix.ini")));

    bool upgraded = false;
    QVERIFY(runStoreStartup(&error, &upgraded));
    QVERIFY(upgraded);
    QVERIFY(columnsOf(setup, "Setup").contains("VisitChk"));
    QCOMPARE(IniFile(dir.filePath("Entrylogix.ini")).readInteger("VerInfo", "Ver", 0), 110);
    {
        TDm dm;
        QVERIFY(dm.open(DataFolder::path(), &error));
        QCOMPARE(dm.DbSetUp.field("Reader").asString(), QStringLiteral("JST1320"));
        // The added column is NULL in the existing row, which reads as false.
        QVERIFY(dm.DbSetUp.field("VisitChk").isNull());
        QCOMPARE(dm.DbSetUp.field("VisitChk").asBoolean(), false);
        // The number of automatic backups to keep came later still: the row gets its default,
        // and the settings window can store another.
        QCOMPARE(dm.DbSetUp.field("BackupKeep").value(), QVariant(30));
        QVERIFY(dm.DbSetUp.edit() && dm.DbSetUp.field("BackupKeep").setAsInteger(5) && dm.DbSetUp.post());
        // refresh() rereads the row, so the check sees the stored value and not the edit buffer.
        dm.DbSetUp.refresh();
        QCOMPARE(dm.DbSetUp.field("BackupKeep").asInteger(), 5);
    }
    const QByteArray after = fileHash(setup);
    // A third start finds the folder current: no upgrade and an unchanged file.
    QVERIFY(runStoreStartup(&error, &upgraded));
    QVERIFY(!upgraded);
    QCOMPARE(fileHash(setup), after);
}

void TestStoreSetup::upgradeOfATableThatHasTheColumnFailsSilently()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    IniFile ini(dir.filePath("Entrylogix.ini"));
    // Lowering the mark to 100 makes startup retry the upgrade on a table that already has its
    // columns; it must still succeed, report no upgrade and write 110 again.
    QVERIFY(ini.writeInteger("VerInfo", "Ver", 100));
    bool upgraded = true;
    QVERIFY2(runStoreStartup(&error, &upgraded), qPrintable(error));
    QVERIFY(!upgraded);
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 0), 110);
}

// A data folder as the version before passes left it: no pass tables, a settings table without
// the pass settings. The next start makes the tables and adds the settings (off), keeps the
// members and their settings, passes can be sold at once, and a start after that writes nothing.
void TestStoreSetup::folderOfTheVersionBeforePassesIsBroughtUpToDateOnce()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    TableDef older = Schema::setup();
    older.fields.removeIf([](const FieldDef& f) { return f.name.startsWith(QLatin1String("Pass")); });
    // Pinning the count to six makes a newly added Pass field fail here rather than silently stage
    // a different old table.
    QCOMPARE(older.fields.size(), Schema::setup().fields.size() - 6);
    const QString setup = DataFolder::filePath("Setup.DB");
    QVERIFY(QFile::remove(setup));
    // The row carries non-default values so the checks below can tell whether it survived the
    // upgrade.
    QVERIFY(onFile(setup, {TableFile::createTableSql(older),
                           "INSERT INTO Setup (Reader, Port, ReadStart, ReadEnd, BackupKeep, Title) "
                           "VALUES ('JST1320', 'COM2', 3, 6, 12, '가람 독서실')"}));
    QVERIFY(onFile(DataFolder::filePath("Gomast.DB"), {"INSERT INTO Gomast (Gono, gName) VALUES ('00007', '홍길동')"}));
    for (const TableDef* def : {&Schema::pass(), &Schema::passLog()})
        QVERIFY(QFile::remove(DataFolder::filePath(def->fileName)));
    QVERIFY(!columnsOf(setup, "Setup").contains("PassOn"));

    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    for (const TableDef* def : {&Schema::pass(), &Schema::passLog()}) {
        QVERIFY2(QFileInfo::exists(DataFolder::filePath(def->fileName)), qPrintable(def->fileName));
        // A recreated pass table must have every column of its definition.
        QCOMPARE(columnsOf(DataFolder::filePath(def->fileName), def->name).size(), def->fields.size());
    }
    QCOMPARE(indexesOf(Schema::pass()), QStringList({"IPass_End", "IPass_Gono", "IPass_Sale"}));
    QCOMPARE(indexesOf(Schema::passLog()), QStringList({"IPassLog_Gono"}));
    {
        TDm dm;
        QVERIFY2(dm.open(DataFolder::path(), &error), qPrintable(error));
        SetupSnapshot settings;
        QVERIFY2(SetupSnapshot::read(dm.database, &settings, &error), qPrintable(error));
        QCOMPARE(settings.passOn, false);
        QCOMPARE(settings.passRefuse, false);
        QCOMPARE(settings.passGrace, 0);
        QCOMPARE(settings.passWarnDays, 7);
        QCOMPARE(settings.passWarnVisits, 3);
        QCOMPARE(dm.DbSetUp.field("Reader").asString(), QStringLiteral("JST1320"));
        QCOMPARE(dm.DbSetUp.field("BackupKeep").asInteger(), 12);
        QCOMPARE(dm.DbSetUp.field("Title").asString(), QStringLiteral("가람 독서실"));

        // The business switches passes on and sells one to the member it already had.
        QVERIFY(dm.database.exec("UPDATE Setup SET PassOn = 1, PassKinds = :k",
                                 {{"k", PassKinds::format({{"1개월", 30, 0, 90000}})}}));
        QVERIFY(dm.DbGomast.locate("Gono", "00007", false));
        LoginState login;
        login.logIn("관리자", LoginState::masterLevel());
        PassStore passes(dm.database);
        PassRecord sold;
        const QDateTime now(QDate(2026, 3, 4), QTime(9, 0));
        // A fixed time keeps the expected end date independent of the day the test runs.
        QVERIFY2(passes.sellKind(dm.DbGomast.rowKey(), "1개월", -1, QString(), &login, now, &sold, &error),
                 qPrintable(error));
        QVERIFY2(SetupSnapshot::read(dm.database, &settings, &error), qPrintable(error));
        QVERIFY(settings.passOn);
        PassStanding standing;
        QVERIFY2(passes.standingOf("00007", now.date(), PassStore::policyOf(settings), &standing, &error),
                 qPrintable(error));
        QCOMPARE(standing.end, QDate(2026, 4, 2));
        QList<PassLogEntry> log;
        QVERIFY(passes.logOf("00007", &log, &error));
        // The single sale leaves exactly one log entry.
        QCOMPARE(log.size(), 1);
    }
    // Hashes are taken after the sale, so the final start must write nothing even to tables just
    // used.
    QHash<QString, QByteArray> before;
    for (const TableDef* def : Schema::all())
        before[def->fileName] = fileHash(DataFolder::filePath(def->fileName));
    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    for (const TableDef* def : Schema::all())
        QVERIFY2(fileHash(DataFolder::filePath(def->fileName)) == before[def->fileName], qPrintable(def->fileName));
}

void TestStoreSetup::oldFolderGetsThePeriodIndexesOnce()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    QVERIFY(makeOldFolderWithVisits(3000));
    QVERIFY(!indexesOf(Schema::inOut()).contains(SchemaUpgrade::VisitDateIndex));
    QVERIFY(!indexesOf(Schema::gomast()).contains(SchemaUpgrade::MemberNumberIndex));

    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    QVERIFY(indexesOf(Schema::inOut()).contains(SchemaUpgrade::VisitDateIndex));
    QVERIFY(indexesOf(Schema::gomast()).contains(SchemaUpgrade::MemberNumberIndex));
    {
        // A period's visits with their members are found through them, not by reading every visit.
        TDm dm;
        QVERIFY2(dm.open(DataFolder::path(), &error), qPrintable(error));
        // The plan proves both new indexes are used for the period lookup and the member join.
        const QString plan = planOf(dm.database.connection(),
                                    "SELECT S.Gono, G.gName FROM InOut S, Gomast G WHERE S.GDate >= '2020-01-02' "
                                    "AND S.GDate <= '2020-01-05' AND S.Gono = G.Gono");
        QVERIFY2(plan.contains("USING INDEX InOut_GDate") && plan.contains("USING INDEX Gomast_Gono"),
                 qPrintable(plan));
    }

    // Later starts find them and write nothing.
    QHash<QString, QByteArray> before;
    for (const TableDef* def : Schema::all())
        before[def->fileName] = fileHash(DataFolder::filePath(def->fileName));
    QVERIFY(runStoreStartup(&error));
    // Starting at true shows that the call reports nothing added once the indexes exist.
    bool added = true;
    QVERIFY(SchemaUpgrade::addSpeedIndexes(DataFolder::path(), &added, &error));
    QVERIFY(!added);
    for (const TableDef* def : Schema::all())
        QCOMPARE(fileHash(DataFolder::filePath(def->fileName)), before[def->fileName]);
}

void TestStoreSetup::twoDesksStartingAtOnceBothEndWithTheIndexes()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    // Enough visits that one desk's build is still running when the other comes.
    QVERIFY(makeOldFolderWithVisits(300000));
    QVERIFY(!indexesOf(Schema::inOut()).contains(SchemaUpgrade::VisitDateIndex));

    const QString folder = DataFolder::path();
    // Each thread writes only its own slot, and the slots are read only after both join() calls.
    bool ok[2] = {false, false};
    bool added[2] = {false, false};
    QString errors[2];
    std::thread first([&] { ok[0] = SchemaUpgrade::addSpeedIndexes(folder, &added[0], &errors[0]); });
    std::thread second([&] { ok[1] = SchemaUpgrade::addSpeedIndexes(folder, &added[1], &errors[1]); });
    first.join();
    second.join();
    QVERIFY2(ok[0], qPrintable(errors[0]));
    QVERIFY2(ok[1], qPrintable(errors[1]));
    // Either desk may build the indexes, so at least one must report adding them and both must
    // succeed.
    QVERIFY(added[0] || added[1]);
    QVERIFY(indexesOf(Schema::inOut()).contains(SchemaUpgrade::VisitDateIndex));
    QVERIFY(indexesOf(Schema::gomast()).contains(SchemaUpgrade::MemberNumberIndex));
    TDm dm;
    QVERIFY2(dm.open(folder, &error), qPrintable(error));
    QSqlQuery check(dm.database.connection());
    // The program's connection reaches the visit file as schema InOut; integrity_check returns the
    // single row ok when the file is sound.
    QVERIFY(check.exec("PRAGMA InOut.integrity_check"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
}

void TestStoreSetup::aliasPointingElsewhereIsHonoured()
{
    TempProgramDir dir;
    const QString elsewhere = dir.filePath("shared/desk");
    QVERIFY(QDir().mkpath(dir.filePath("shared")));
    QDir().mkpath(QFileInfo(AliasConfig::configFilePath()).absolutePath());
    QFile f(AliasConfig::configFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The section name has extra spaces and mixed case, yet startup must take it as the program's
    // alias.
    f.write(("[  entryLOGIX ]\nDRIVER=PARADOX\nPATH=" + elsewhere + "\n").toUtf8());
    f.close();
    // The hash taken here proves below that startup does not rewrite the alias file.
    const QByteArray aliasFile = fileHash(AliasConfig::configFilePath());

    QString error;
    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    QCOMPARE(DataFolder::path(), elsewhere);
    QVERIFY(QFileInfo::exists(elsewhere + "/Gomast.DB"));
    // The default data folder must never be created when the alias points elsewhere.
    QVERIFY(!QFileInfo::exists(dir.dataDir()));
    QCOMPARE(fileHash(AliasConfig::configFilePath()), aliasFile);
}

void TestStoreSetup::missingPrimaryIndexBringsBackAllIndexes()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    // A customer table file whose row identity is not its key and that has no index at all,
    // as a table made by another tool would be.
    const QString gomast = DataFolder::filePath("Gomast.DB");
    QVERIFY(QFile::remove(gomast));
    QString create = TableFile::createTableSql(Schema::gomast());
    // Without PRIMARY KEY AUTOINCREMENT, Num is a plain column and SQLite builds no index for it,
    // so the table has none at all.
    create.replace(" PRIMARY KEY AUTOINCREMENT", "");
    QVERIFY(onFile(gomast, {create, "INSERT INTO Gomast (Num, Gono, gName) VALUES (7, '00007', '홍길동')"}));
    QVERIFY(indexesOf(Schema::gomast()).isEmpty());

    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    // A missing primary index makes startup rebuild every index of the table, Gomast_PK included.
    QCOMPARE(indexesOf(Schema::gomast()), QStringList({"Gomast_Gono", "Gomast_PK", "IGono", "IgName"}));

    // Rows appended to such a table still get the next row identity.
    TDm dm;
    QVERIFY(dm.open(DataFolder::path(), &error));
    dm.DbGomast.append();
    dm.DbGomast.field("Gono").setAsString("00008");
    QVERIFY2(dm.DbGomast.post(), qPrintable(dm.DbGomast.lastError()));
    // The largest Num present is 7, so the appended row gets 8.
    QCOMPARE(dm.DbGomast.field("Num").asInteger(), 8);
}

void TestStoreSetup::missingSecondaryIndexAloneIsLeft()
{
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    QVERIFY(onFile(DataFolder::filePath("Gomast.DB"), {"DROP INDEX IGono"}));
    QVERIFY(runStoreStartup(&error));
    // With the primary index present, startup leaves a dropped secondary index missing.
    QCOMPARE(indexesOf(Schema::gomast()), QStringList({"Gomast_Gono", "IgName"}));
}

void TestStoreSetup::badTableFileIsLeftUntouched_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("keepBytes"); // > 0: the real file cut to this length; -1: its schema overwritten
    QTest::addColumn<QString>("message");
    // Files that are not SQLite databases fail with SQLite's own text, which startup passes on
    // unchanged.
    QTest::newRow("garbage") << "Gomast.DB" << QByteArray(3000, 'x') << 0 << "file is not a database";
    QTest::newRow("empty file") << "InOut.DB" << QByteArray() << 0 << "file is not a database";
    QTest::newRow("another format") << "Zipcode.db" << QByteArray("PK\x03\x04 not a table", 18) << 0
                                    << "file is not a database";
    QTest::newRow("truncated") << "Gomast.DB" << QByteArray() << 2048 << "database disk image is malformed";
    // The header is whole: only reading the schema finds it.
    QTest::newRow("schema overwritten") << "InOut.DB" << QByteArray() << -1 << "database disk image is malformed";
    QTest::newRow("main file's schema overwritten") << "Gomast.DB" << QByteArray() << -1
                                                    << "database disk image is malformed";
}

void TestStoreSetup::badTableFileIsLeftUntouched()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, keepBytes);
    QFETCH(QString, message);
    TempProgramDir dir;
    QString error;
    QVERIFY(runStoreStartup(&error));
    const QString path = DataFolder::filePath(file);
    if (keepBytes > 0) {
        // Enough rows that the file spans several pages.
        {
            TDm dm;
            QVERIFY(dm.open(DataFolder::path(), &error));
            // Rows always go into Gomast, the only file the truncated row uses; 30 Hangul
            // syllables are 90 bytes in UTF-8, so 200 rows take far more than 2048 bytes and the
            // cut loses pages.
            for (int i = 0; i < 200; ++i) {
                dm.DbGomast.append();
                dm.DbGomast.field("Gono").setAsString(QString::number(i));
                dm.DbGomast.field("Juso1").setAsString(QString(30, QChar(u'가')));
                QVERIFY(dm.DbGomast.post());
            }
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.read(keepBytes);
    } else if (keepBytes < 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
        QVERIFY(content.size() >= 1024);
        // The first 100 bytes are the SQLite file header and stay intact; bytes 100 to 999, on the
        // first page where the schema table lives, are overwritten.
        content.replace(100, 900, QByteArray(900, '\xA5'));
        QString headerError;
        // A passing header check shows the damage is found only when the schema is read.
        QVERIFY(TableFile::checkHeader(path, &headerError));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    const QByteArray before = fileHash(path);

    // Neither startup nor opening the tables may repair, rebuild or replace the damaged file, so
    // hash and size must stay as written.
    QVERIFY(!runStoreStartup(&error));
    QCOMPARE(error, message);
    QCOMPARE(fileHash(path), before);
    QCOMPARE(QFileInfo(path).size(), qint64(content.size()));

    TDm dm;
    QVERIFY(!dm.open(DataFolder::path(), &error));
    QCOMPARE(error, message);
    QCOMPARE(fileHash(path), before);
}

void TestStoreSetup::dataFolderFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("alias cannot be saved") << "config-is-a-file" << "데이터 경로를 설정할 수 없습니다.";
    QTest::newRow("Data cannot be made") << "data-is-blocked" << "데이터 경로를 설정할 수 없습니다.";
    QTest::newRow("aliased folder cannot be made") << "alias-under-file" << "데이터 경로를 만들 수 없습니다.";
}

void TestStoreSetup::dataFolderFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    TempProgramDir dir;
    // Write errors are ignored; each setup only has to block the step it targets.
    const auto writeFile = [](const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    };
    if (setup == "config-is-a-file") {
        // A file where the store's config folder would go keeps the alias from being saved.
        writeFile(dir.configHome() + "/EntrylogixStore", "not a folder");
    } else if (setup == "data-is-blocked") {
        // "Data" needs a parent that is a file: point the program folder inside a file.
        writeFile(dir.filePath("prog"), "file");
        AppPaths::setProgramDir(dir.filePath("prog"));
    } else if (setup == "alias-under-file") {
        writeFile(dir.filePath("blocker"), "file");
        // The alias points below a plain file, so its folder cannot be created.
        writeFile(AliasConfig::configFilePath(), ("[Entrylogix]\nPATH=" + dir.filePath("blocker/data")).toUtf8());
    }
    QString error;
    QVERIFY(!runStoreStartup(&error));
    QCOMPARE(error, message);
    // No ini file proves startup stopped before writing the version mark.
    QVERIFY(!QFileInfo::exists(dir.filePath("Entrylogix.ini")));
}

void TestStoreSetup::staleSuperJournalsAreRemoved_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<QString>("journalNames"); // super-journal named by Gomast.DB-journal; empty: no journal
    QTest::addColumn<bool>("removed");
    // An hour-old super-journal is removed unless a journal still names it; one five seconds old
    // is kept whatever journals exist.
    QTest::newRow("old, no journal") << 3600 << QString() << true;
    QTest::newRow("old, journal names another") << 3600 << "Gomast.DB-mj0BADF00D" << true;
    QTest::newRow("old, named by a hot journal") << 3600 << "Gomast.DB-mj1A2B3C4D" << false;
    QTest::newRow("young: another desk may be committing") << 5 << QString() << false;
}

void TestStoreSetup::staleSuperJournalsAreRemoved()
{
    QFETCH(int, ageSeconds);
    QFETCH(QString, journalNames);
    QFETCH(bool, removed);
    TempProgramDir dir;
    QVERIFY(QDir().mkpath(dir.dataDir()));
    const QDir data(dir.dataDir());
    const QString super = data.filePath("Gomast.DB-mj1A2B3C4D");
    {
        // A super-journal lists its journals' full paths, each ended by a zero byte.
        QFile f(super);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QFile::encodeName(data.filePath("Gomast.DB-journal")) + '\0' +
                QFile::encodeName(data.filePath("InOut.DB-journal")) + '\0');
        QVERIFY(f.flush());
        // Backdating the modification time gives the super-journal the age each row asks for.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    // The table file's content must come through the sweep byte for byte.
    const QByteArray table(4096, 'T');
    {
        QFile t(data.filePath("Gomast.DB"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(table);
    }
    if (!journalNames.isEmpty()) {
        // Page images first, the super-journal's path near the end, as the engine writes it.
        QFile j(data.filePath("Gomast.DB-journal"));
        QVERIFY(j.open(QIODevice::WriteOnly));
        // 3 << 20 is 3145728 bytes of page images, so the name sits past the first three
        // megabytes, followed by the fixed trailing bytes.
        j.write(QByteArray(3 << 20, 'P') + QFile::encodeName(data.filePath(journalNames)) +
                QByteArray::fromHex("0000001cd9d505f920a163d7"));
    }
    QVERIFY(QFileInfo::exists(super));

    const QStringList swept = SuperJournalSweep::run(dir.dataDir());
    // The sweep returns the names of the files it removed, and only those.
    QCOMPARE(swept, removed ? QStringList{"Gomast.DB-mj1A2B3C4D"} : QStringList());
    QCOMPARE(QFileInfo::exists(super), !removed);
    QCOMPARE(fileHash(data.filePath("Gomast.DB")), QCryptographicHash::hash(table, QCryptographicHash::Sha256));
    // The sweep never removes a journal, only super-journals.
    QCOMPARE(QFileInfo::exists(data.filePath("Gomast.DB-journal")), !journalNames.isEmpty());
}

QTEST_MAIN(TestStoreSetup)
#include "TestStoreSetup.moc"
