// Archives whose table files are not what the program writes: each is refused with nothing
// changed, or restored as rows without anything foreign; then writes through the program show
// that nothing of the archive acts on them. Runs on both engines.
#include "DataBackup.h"
#include "DataFolder.h"
#include "DataRestore.h"
#include "LoginCheck.h"
#include "LoginState.h"
#include "MaintenanceFixture.h"
#include "PassStore.h"
#include "Schema.h"
#include "SetupSnapshot.h"
#include "StaffPassword.h"
#include "TFrmRestore.h"
#include "TableFile.h"
#include "VisitRecorder.h"
#include "ZipArchiver.h"
#include "ZipExtractor.h"

#include <QDir>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {
// Start of every refusal message; the refusal test checks the message with startsWith and then
// looks for the entry's file name and the expected detail anywhere after it.
const QString kBadArchive = QStringLiteral("압축 파일에 문제가 있어 복구하지 않았습니다.");
// The only message after a restore that goes through. The trailing number is the count of table
// files restored: a full backup has 9 (the count unpackBackup checks), and the two-file archive in
// passTablesAreTakenByName gives 2 instead.
const QString kDone = QStringLiteral("압축 풀기 완료 : 9");
// A backup folder that is not this desk's. It is written into an archive's settings so the tests
// can tell the archive's folder apart from the desk's own.
const QString kForeignFolder = QStringLiteral("/media/other-desk/Backup");

// Runs statements on a table file of an archive, as somebody preparing it by hand would.
bool runOnFile(const QString& path, const QStringList& statements, QString* error)
{
    // QSqlDatabase connection names are process-wide, so each call gets a fresh unique name and
    // never reuses or replaces a connection the program under test holds.
    const QString name = QStringLiteral("hostile_") + QUuid::createUuid().toString(QUuid::Id128);
    // Stays false if the file cannot be opened. In that case no statement runs and *error is left
    // as it was, so the caller's message may be empty.
    bool ok = true;
    {
        // The inner scope makes this handle go out of scope before removeDatabase. Removing a
        // connection while a QSqlDatabase copy is still alive makes Qt warn that it is still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& sql : statements) {
            // Stops at the first failing statement, so later statements never run against a
            // half-built file.
            if (!ok) break;
            QSqlQuery q(db);
            ok = q.exec(sql);
            // error must not be null. It gets the failing SQL followed by the driver's text, so a
            // test failure shows which statement broke.
            if (!ok) *error = sql + QStringLiteral(": ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The table's own statement under another name.
QString createAs(const TableDef& def, const QString& name)
{
    // Swaps the double-quoted table name for the new one in the generated CREATE statement. For
    // example, "Gomast" becomes "Members". This only works if createTableSql quotes the name that
    // way; otherwise the statement keeps the original name.
    return TableFile::createTableSql(def).replace(QLatin1Char('"') + def.name + QLatin1Char('"'),
                                                  QLatin1Char('"') + name + QLatin1Char('"'));
}

// Returns the first column of the first row as an int, or -1 when the query fails or returns no
// row. Tests use it both for COUNT(*) and for fetching a single Num key.
int count(Database& db, const QString& sql)
{
    QSqlQuery q;
    return db.exec(sql, {}, nullptr, &q) && q.next() ? q.value(0).toInt() : -1;
}

QString text(Database& db, const QString& sql)
{
    QSqlQuery q;
    return db.exec(sql, {}, nullptr, &q) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}
} // namespace

// Each slot gets a fresh fixture from init and has it torn down in cleanup, so no test sees
// another's archive, settings or clock.
class TestHostileArchive : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test. It builds the fixture and adds sample data; passTablesAreTakenByName
    // relies on this leaving 20 rows each in Pass and PassLog.
    void init();
    // Deletes the unpacked table folder before the fixture, so the temporary files are gone before
    // the fixture's own directories are released.
    void cleanup();

    void tableThatIsNotOursIsRefusedWithNothingChanged_data();
    void tableThatIsNotOursIsRefusedWithNothingChanged();
    void olderSettingsTableIsRestored();
    void archiveOfTheVersionBeforePassesRestoresWithoutPasses();
    void passTablesAreTakenByName();
    void triggersViewsAndOtherTablesStayBehind();
    void backupFolderStaysThisDesks();

private:
    // The present data as an archive, unpacked into m_tables for a test to change.
    void unpackBackup();
    // Path of a table file inside the unpacked archive. It is only valid after unpackBackup has
    // created m_tables.
    QString table(const QString& fileName) const { return QDir(m_tables->path()).filePath(fileName); }
    // m_tables packed again into an archive.
    QString pack();
    // Drives the restore window as a user would: it answers the confirmation with yes, supplies
    // the archive as the chosen file and clicks the restore button. Refused and accepted archives
    // alike must leave the program running with the login kept.
    void restore(const QString& archive);
    // True when the fixture runs on the server engine; the sqlite_master check below applies only
    // to the file engine.
    bool isServer() { return m_fx->dm().database.isServer(); }

    // Recreated for each test in init; owns the data folder, the scripted dialogs, the clock and
    // the login.
    std::unique_ptr<MaintenanceFixture> m_fx;
    // Null until unpackBackup runs; holds the table files a test edits before pack.
    std::unique_ptr<QTemporaryDir> m_tables;
};

void TestHostileArchive::init()
{
    m_fx = std::make_unique<MaintenanceFixture>();
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
    // The sample data gives each test real rows to compare against, including the 20 pass and
    // pass-log rows.
    QVERIFY(m_fx->addSampleData(40, 5));
}

void TestHostileArchive::cleanup()
{
    m_tables.reset();
    m_fx.reset();
}

// Backs up the present data and requires all 9 table files. It then unpacks them into a new
// temporary folder and deletes the backup archive, so only the editable copy remains.
void TestHostileArchive::unpackBackup()
{
    QString archive;
    QString error;
    QCOMPARE(DataBackup().run(DataFolder::path(), QString(), DataBackup::Kind::Backup, &archive, &error), 9);
    m_tables = std::make_unique<QTemporaryDir>();
    QCOMPARE(ZipExtractor().unpack(archive, m_tables->path(), &error), 9);
    QVERIFY(QFile::remove(archive));
}

QString TestHostileArchive::pack()
{
    const QString archive = m_fx->store.dir().filePath(QStringLiteral("hostile.zip"));
    // Removing any earlier hostile.zip makes each pack start a new archive rather than add to an
    // old one.
    QFile::remove(archive);
    QString error;
    return ZipArchiver().packFolder(m_tables->path(), archive, &error) > 0 ? archive : error;
}

void TestHostileArchive::restore(const QString& archive)
{
    m_fx->dialogs.answerQuestion(true);
    m_fx->dialogs.answerFileName(archive);
    TFrmRestore window(&m_fx->dm(), m_fx->login);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
    // Waits for the restore run to finish; the checks below then hold whether the archive was
    // refused or restored.
    QVERIFY(finishRun(&window));
    QVERIFY(!window.mustEndProgram());
    QVERIFY(m_fx->login.isLoggedIn());
}

// Each row names the table file to spoil, how to spoil it, and the text the refusal must contain
// besides that file name.
void TestHostileArchive::tableThatIsNotOursIsRefusedWithNothingChanged_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named"); // what the refusal says besides the file's name
    QTest::newRow("text as the member table") << "Gomast.DB"
                                              << "text"
                                              << "자료 파일이 아닙니다";
    QTest::newRow("random bytes as the settings") << "Setup.DB"
                                                  << "random"
                                                  << "자료 파일이 아닙니다";
    QTest::newRow("empty business profile") << "User.DB"
                                            << "empty"
                                            << "자료 파일이 아닙니다";
    QTest::newRow("text as the passes") << "Pass.DB"
                                        << "text"
                                        << "자료 파일이 아닙니다";
    QTest::newRow("member file without its table") << "Gomast.DB"
                                                   << "no table"
                                                   << "Gomast 표가 없습니다";
    QTest::newRow("members as a view") << "Gomast.DB"
                                       << "view"
                                       << "보통 표가 아닙니다";
    QTest::newRow("settings with other columns") << "Setup.DB"
                                                 << "other columns"
                                                 << "Command";
    QTest::newRow("visits without a column") << "InOut.DB"
                                             << "missing column"
                                             << "OUTTime";
    QTest::newRow("damaged page in the visits") << "InOut.DB"
                                                << "damaged"
                                                << "손상된 파일입니다";
}

// The whole archive is refused before the safety copy, naming the entry; not a row, not a file
// of the data changes, and the program goes on.
void TestHostileArchive::tableThatIsNotOursIsRefusedWithNothingChanged()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QString, named);
    unpackBackup();
    const QString path = table(fileName);
    const TableDef* def = nullptr;
    // Finds the schema entry for the spoiled file. Should more than one match, the last one wins;
    // if none matches, the QVERIFY below fails the row.
    for (const TableDef* t : Schema::all())
        def = t->fileName == fileName ? t : def;
    QVERIFY(def);
    QString error;
    // The text, random and empty kinds overwrite the file's bytes directly. Every other kind
    // rebuilds the file as a valid SQLite database whose contents are wrong.
    if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(path, QStringLiteral("고객 명단\n00001,김민준\n").toUtf8()));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(8192, Qt::Uninitialized);
        // A fixed seed gives the same 8192 bytes on every run, so a failure can be repeated.
        QRandomGenerator rng(24);
        for (char& c : bytes)
            c = char(rng.bounded(256));
        QVERIFY(writeFile(path, bytes));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, QByteArray()));
    } else {
        // The backup's own file is removed first so runOnFile starts from an empty database, not
        // from the real table.
        QVERIFY(QFile::remove(path));
        QStringList sql;
        if (kind == QLatin1String("no table")) {
            // A valid database that simply lacks the expected table, so the refusal has to name
            // the missing table.
            sql = {QStringLiteral("CREATE TABLE Other (x TEXT)"), QStringLiteral("INSERT INTO Other VALUES ('x')")};
        } else if (kind == QLatin1String("view")) {
            // The real table definition is created under another name and given a row, and a view
            // named Gomast is added on top. The expected name exists, but not as an ordinary
            // table.
            sql = {createAs(*def, QStringLiteral("Members")),
                   QStringLiteral("INSERT INTO Members (Gono, gName) VALUES ('99999', '가짜')"),
                   QStringLiteral("CREATE VIEW Gomast AS SELECT * FROM Members")};
        } else if (kind == QLatin1String("other columns")) {
            // The columns differ from the schema's, so the refusal must name the unexpected
            // Command column.
            sql = {QStringLiteral("CREATE TABLE Setup (Num INTEGER PRIMARY KEY AUTOINCREMENT, Command TEXT, "
                                  "BackupPath TEXT)"),
                   QStringLiteral("INSERT INTO Setup (Command, BackupPath) VALUES ('rm', '/tmp')")};
        } else if (kind == QLatin1String("missing column")) {
            // This table lacks OUTTime, the column the refusal is expected to name.
            sql = {QStringLiteral("CREATE TABLE InOut (Num INTEGER PRIMARY KEY AUTOINCREMENT, Gono TEXT, GWeek TEXT, "
                                  "GDate TEXT, INTime TEXT)"),
                   QStringLiteral("INSERT INTO InOut (Gono, GDate) VALUES ('00001', '2024-03-01')")};
        } else if (kind == QLatin1String("damaged")) {
            // Three thousand rows plus an index spread the file over many pages, so
            // overwriteMiddlePage corrupts a page in the middle while the header stays readable.
            sql = {TableFile::createTableSql(*def), QStringLiteral("CREATE INDEX ByDate ON InOut (GDate)"),
                   QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) SELECT printf('%05d', i), "
                                  "'월', '2024-03-01', '09:00:00', '18:00:00' FROM n")};
        }
        QVERIFY2(runOnFile(path, sql, &error), qPrintable(error));
        if (kind == QLatin1String("damaged")) QVERIFY(overwriteMiddlePage(path));
    }
    const QString archive = pack();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    // The names are all right: only the contents are foreign.
    QVERIFY2(DataRestore::checkArchive(archive, &error), qPrintable(error));

    // Changes a live setting after the backup. If the restore went through, the table dump would
    // no longer match, so a refusal is the only way the comparison below can pass.
    QVERIFY(m_fx->setSetup(QStringLiteral("Reader"), QStringLiteral("JST1320")));
    // Rows and data-folder files are captured just before the restore, so any change the refusal
    // lets through shows up in the comparisons that follow.
    const TableDump tables = dumpTables(m_fx->dm().database);
    const FolderSnapshot data = snapshotFolder(m_fx->dataDir());
    m_fx->clock.advanceSeconds(60);
    restore(archive);

    // Exactly one message, the refusal; there is no completion message and no second warning.
    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    const QString message = m_fx->dialogs.lastMessage();
    QVERIFY2(message.startsWith(kBadArchive), qPrintable(message));
    QVERIFY2(message.contains(fileName) && message.contains(named), qPrintable(message));
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    QCOMPARE(snapshotFolder(m_fx->dataDir()), data);
    // No automatic safety copy may appear in the backup folder, since the refusal must come before
    // it is written.
    QVERIFY(!QFileInfo::exists(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0931.zip"))));
    // The member table must still be open and have a first row, so the program can carry on after
    // the refusal.
    QVERIFY(m_fx->dm().DbGomast.isActive() && m_fx->dm().DbGomast.first());
}

// A settings table of the version before repeated visits were a setting: restored, with the
// setting off.
void TestHostileArchive::olderSettingsTableIsRestored()
{
    unpackBackup();
    TableDef older = Schema::setup();
    // Rebuilds the settings table as it was before VisitChk existed.
    older.fields.removeIf([](const FieldDef& f) { return f.name == QLatin1String("VisitChk"); });
    QVERIFY(QFile::remove(table(QStringLiteral("Setup.DB"))));
    QString error;
    QVERIFY2(runOnFile(table(QStringLiteral("Setup.DB")),
                       {TableFile::createTableSql(older),
                        QStringLiteral("INSERT INTO Setup (Reader, Port, ReadStart, ReadEnd, EventChk, BackupPath) "
                                       "VALUES ('MST1222', 'COM2', 2, 6, 3, '%1')")
                            .arg(kForeignFolder)},
                       &error),
             qPrintable(error));
    // VisitChk is switched on in live data, so a restore that kept the live value would fail the
    // NULL check below.
    QVERIFY(m_fx->setSetup(QStringLiteral("VisitChk"), true));
    restore(pack());
    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    Database& db = m_fx->dm().database;
    QCOMPARE(text(db, QStringLiteral("SELECT Reader FROM Setup")), QStringLiteral("MST1222"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Setup")), 1);
    // A column the archive lacks comes back NULL rather than taking the live value or failing the
    // restore.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Setup WHERE VisitChk IS NULL")), 1);
}

// An archive made before passes existed: no pass tables, settings without the pass columns. It
// restores as any other; its members come back without passes (none of the passes sold since,
// to members the archive may give to others), passes are off, and the next sale starts afresh.
void TestHostileArchive::archiveOfTheVersionBeforePassesRestoresWithoutPasses()
{
    Database& db = m_fx->dm().database;
    unpackBackup();
    QVERIFY(QFile::remove(table(QStringLiteral("Pass.DB"))));
    QVERIFY(QFile::remove(table(QStringLiteral("PassLog.DB"))));
    TableDef older = Schema::setup();
    // Drops every settings column whose name starts with Pass, along with removing both pass table
    // files.
    older.fields.removeIf([](const FieldDef& f) { return f.name.startsWith(QLatin1String("Pass")); });
    QVERIFY(QFile::remove(table(QStringLiteral("Setup.DB"))));
    QString error;
    QVERIFY2(runOnFile(table(QStringLiteral("Setup.DB")),
                       {TableFile::createTableSql(older),
                        QStringLiteral("INSERT INTO Setup (Reader, Port, ReadStart, ReadEnd, EventChk, BackupKeep) "
                                       "VALUES ('MST1222', 'COM2', 2, 6, 3, 12)")},
                       &error),
             qPrintable(error));
    const QString archive = pack();
    QVERIFY2(DataRestore::checkArchive(archive, &error), qPrintable(error));
    // The member rows as they were at backup time, which the restore must bring back exactly.
    const QList<QVariantList> members = dumpTables(db).value(QStringLiteral("Gomast"));
    // Since the backup: passes switched on, members and passes added.
    QVERIFY(m_fx->setSetup(QStringLiteral("PassOn"), 1));
    QVERIFY(m_fx->addSampleData(45, 1));
    // More than the 20 rows init created, showing that passes were sold after the backup.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Pass")) > 20);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM PassLog")) > 20);
    m_fx->clock.advanceSeconds(60);
    restore(archive);

    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    QCOMPARE(dumpTables(db).value(QStringLiteral("Gomast")), members);
    // Pass rows sold since the backup are dropped rather than kept against members the archive
    // brings back.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Pass")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM PassLog")), 0);
    SetupSnapshot settings;
    QVERIFY2(SetupSnapshot::read(db, &settings, &error), qPrintable(error));
    QCOMPARE(text(db, QStringLiteral("SELECT Reader FROM Setup")), QStringLiteral("MST1222"));
    QVERIFY(!settings.passOn);
    // The archive had no column for this setting, yet it reads as 7 after the restore.
    QCOMPARE(settings.passWarnDays, 7);
    // The first sale after it is the first pass.
    QVERIFY(db.exec(QStringLiteral("UPDATE Setup SET PassKinds = :k"),
                    {{QStringLiteral("k"), PassKinds::format({{QStringLiteral("10회"), 0, 10, 50000}})}}));
    PassRecord sold;
    // count doubles as a lookup of the member's Num key.
    QVERIFY2(PassStore(db).sellKind(count(db, QStringLiteral("SELECT Num FROM Gomast WHERE Gono = '00003'")),
                                    QStringLiteral("10회"), -1, QString(), &m_fx->login, Clock::now(), &sold, &error),
             qPrintable(error));
    // Numbering starts again at 1 because the pass table was emptied by the restore.
    QCOMPARE(sold.pass.id, 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM PassLog WHERE PassNum = 1 AND Gono = '00003'")), 1);
}

// The pass tables are table files like the others: an archive holding only them restores them
// and leaves every other table as it is.
void TestHostileArchive::passTablesAreTakenByName()
{
    Database& db = m_fx->dm().database;
    const TableDump saved = dumpTables(db);
    // Both pass tables must have rows to restore, or the comparison would prove nothing.
    QVERIFY(saved.value(QStringLiteral("Pass")).size() == 20 && saved.value(QStringLiteral("PassLog")).size() == 20);
    unpackBackup();
    for (const TableDef* def : Schema::all()) {
        // Leaves only the two pass table files in the archive.
        if (def != &Schema::pass() && def != &Schema::passLog()) QVERIFY(QFile::remove(table(def->fileName)));
    }
    const QString archive = pack();
    QString error;
    QVERIFY2(DataRestore::checkArchive(archive, &error), qPrintable(error));
    // These changes give the restored tables different contents from the live ones, so each table
    // below shows which side it came from.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Pass WHERE Gono <> '00001'")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM PassLog")));
    QVERIFY(db.exec(QStringLiteral("UPDATE Gomast SET gName = '한가람' WHERE Gono = '00002'")));
    const TableDump changed = dumpTables(db);
    m_fx->clock.advanceSeconds(60);
    restore(archive);

    // Only the two files in the archive are counted.
    QCOMPARE(m_fx->dialogs.messages(), QStringList{QStringLiteral("압축 풀기 완료 : 2")});
    const TableDump after = dumpTables(db);
    for (auto it = after.begin(); it != after.end(); ++it) {
        const bool restored = it.key() == QLatin1String("Pass") || it.key() == QLatin1String("PassLog");
        // Pass and PassLog must match the saved state; every other table must match the changed
        // state.
        QVERIFY2(it.value() == (restored ? saved : changed).value(it.key()), qPrintable(it.key()));
    }
}

// Every table file of the archive carries triggers that would act on the program's own writes,
// and a view and a table of its own beside ours. The restore brings the rows only; a card check,
// a member rename, a login that rehashes a password, a settings change and a new phrase then do
// exactly what the program does and nothing more.
void TestHostileArchive::triggersViewsAndOtherTablesStayBehind()
{
    Database& db = m_fx->dm().database;
    // Accounts of an older version, whose scrambled passwords are rehashed at the next login.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Damdang (dName, Passwd, Level) VALUES (:n, :p, :l)"),
                    {{QStringLiteral("n"), QStringLiteral("주인")},
                     {QStringLiteral("p"), StaffPassword::scrambled(QStringLiteral("1111"))},
                     {QStringLiteral("l"), LoginState::masterLevel()}}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Damdang (dName, Passwd, Level) VALUES (:n, :p, :l)"),
                    {{QStringLiteral("n"), QStringLiteral("알바")},
                     {QStringLiteral("p"), StaffPassword::scrambled(QStringLiteral("2222"))},
                     {QStringLiteral("l"), LoginState::restrictedLevel()}}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (1, '반갑습니다')")));
    unpackBackup();
    // One trigger per table file; each would visibly change rows if it ever fired after the
    // restore.
    const QMap<QString, QStringList> triggers{
        {QStringLiteral("Gomast.DB"),
         {QStringLiteral("CREATE TRIGGER hack AFTER UPDATE ON Gomast BEGIN UPDATE Gomast SET gName = 'HACKED' "
                         "WHERE Num <> NEW.Num; END")}},
        {QStringLiteral("InOut.DB"),
         {QStringLiteral("CREATE TRIGGER twice AFTER INSERT ON InOut BEGIN INSERT INTO InOut (Gono, GWeek, GDate, "
                         "INTime) VALUES (NEW.Gono, NEW.GWeek, NEW.GDate, NEW.INTime); END")}},
        {QStringLiteral("Damdang.DB"),
         {QStringLiteral("CREATE TRIGGER promote AFTER UPDATE ON Damdang BEGIN UPDATE Damdang SET Level = '마스터'; "
                         "END")}},
        {QStringLiteral("Setup.DB"),
         {QStringLiteral("CREATE TRIGGER elsewhere AFTER UPDATE ON Setup BEGIN UPDATE Setup SET BackupPath = "
                         "'/tmp/evil'; END")}},
        {QStringLiteral("Emoticon.DB"),
         {QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON Emoticon BEGIN DELETE FROM Emoticon WHERE Num <> "
                         "NEW.Num; END")}},
        {QStringLiteral("User.DB"),
         {QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON User BEGIN DELETE FROM User; END")}},
        {QStringLiteral("Zipcode.db"),
         {QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON Zipcode BEGIN DELETE FROM Zipcode; END")}},
        {QStringLiteral("Pass.DB"),
         {QStringLiteral("CREATE TRIGGER free AFTER INSERT ON Pass BEGIN UPDATE Pass SET Amount = 0; END")}},
        {QStringLiteral("PassLog.DB"),
         {QStringLiteral("CREATE TRIGGER forget AFTER INSERT ON PassLog BEGIN DELETE FROM PassLog; END")}},
    };
    QString error;
    for (auto it = triggers.begin(); it != triggers.end(); ++it) {
        QStringList sql = it.value();
        // Every file also gets a foreign table with a row and a view over it.
        sql << QStringLiteral("CREATE TABLE Extra (x TEXT)") << QStringLiteral("INSERT INTO Extra VALUES ('x')")
            << QStringLiteral("CREATE VIEW Everything AS SELECT * FROM Extra");
        QVERIFY2(runOnFile(table(it.key()), sql, &error), qPrintable(error));
    }
    // The triggers add no rows, so this dump equals the archive's rows. The sample data added next
    // must be undone by the restore.
    const TableDump before = dumpTables(db);
    QVERIFY(m_fx->addSampleData(5, 1));
    m_fx->clock.advanceSeconds(60);
    restore(pack());
    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    QCOMPARE(dumpTables(db), before);

    if (!isServer()) {
        // Our tables, our indexes and the engine's counter: nothing else came along.
        for (const TableDef* def : Schema::all()) {
            // Each table file is queried by its table name, except the member table, which is read
            // from main.
            const QString schema = def == &Schema::gomast() ? QStringLiteral("main") : def->name;
            QSqlQuery q;
            QVERIFY(
                db.exec(QStringLiteral("SELECT type, name FROM \"%1\".sqlite_master").arg(schema), {}, nullptr, &q));
            while (q.next()) {
                const QString type = q.value(0).toString();
                const QString name = q.value(1).toString();
                // Only indexes, the table itself and sqlite_sequence (created by AUTOINCREMENT)
                // may remain. A trigger, view or Extra table fails the check.
                QVERIFY2(type == QLatin1String("index") ||
                             (type == QLatin1String("table") &&
                              (name == def->name || name == QLatin1String("sqlite_sequence"))),
                         qPrintable(def->fileName + QStringLiteral(": ") + type + QLatin1Char(' ') + name));
            }
        }
    }

    // A card check: one visit row and one more visit.
    const int members = count(db, QStringLiteral("SELECT COUNT(*) FROM Gomast"));
    const int visits = count(db, QStringLiteral("SELECT COUNT(*) FROM InOut"));
    const QVariant key = count(db, QStringLiteral("SELECT Num FROM Gomast WHERE Gono = '00002'"));
    const VisitRecorder::Outcome checked =
        VisitRecorder(&m_fx->dm()).check(key, true, true, QDateTime(QDate(2024, 3, 15), QTime(9, 31)));
    QVERIFY2(checked.recorded, qPrintable(checked.error + checked.timeText));
    // Exactly one new visit row; a copied insert trigger would add two.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM InOut")), visits + 1);
    // A rename of one member.
    Table& gomast = m_fx->dm().DbGomast;
    QVERIFY(gomast.locate(QStringLiteral("Gono"), QStringLiteral("00003"), false));
    QVERIFY(gomast.edit() && gomast.field("gName").setAsString(QStringLiteral("한가람")) && gomast.post());
    // A copied update trigger would rename every other member.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Gomast WHERE gName = 'HACKED'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Gomast")), members);
    // The master logs in with the old form of the password, which is rehashed there and then.
    QString level;
    // Logging in with the old password rehashes it, which is an update on Damdang that a copied
    // trigger would act on.
    QCOMPARE(LoginCheck(m_fx->dm().DbDamdang).check(QStringLiteral("주인"), QStringLiteral("1111"), &level),
             LoginCheck::Result::Ok);
    QVERIFY(StaffPassword::isHash(text(db, QStringLiteral("SELECT Passwd FROM Damdang WHERE dName = '주인'"))));
    // The restricted account keeps its level, so no update promoted it.
    QCOMPARE(text(db, QStringLiteral("SELECT Level FROM Damdang WHERE dName = '알바'")), LoginState::restrictedLevel());
    // A settings change, a new phrase, a new business profile.
    const QString backupPath = text(db, QStringLiteral("SELECT BackupPath FROM Setup"));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupChk"), 3));
    // The settings update leaves BackupPath as it was.
    QCOMPARE(text(db, QStringLiteral("SELECT BackupPath FROM Setup")), backupPath);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (2, '또 오세요')")));
    // The earlier phrase survives the insert, so 2 rows remain.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Emoticon")), 2);
    // User is quoted because it is an SQL keyword. After the insert and update, the single row
    // must still be there.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"User\" (Sangho) VALUES ('가람 독서실')")));
    QVERIFY(db.exec(QStringLiteral("UPDATE \"User\" SET Tel = '02-123-4567'")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"User\"")), 1);
}

// The archive comes from another computer: its backup folder is that computer's. The desk keeps
// its own; every other setting is the archive's.
void TestHostileArchive::backupFolderStaysThisDesks()
{
    Database& db = m_fx->dm().database;
    // The desk's own folder is set before the backup, so the archive starts out with it.
    const QString own = m_fx->store.dir().filePath(QStringLiteral("OwnBackups"));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupPath"), own));
    QVERIFY(m_fx->setSetup(QStringLiteral("EventChk"), 4));
    unpackBackup();
    QString error;
    QVERIFY2(runOnFile(table(QStringLiteral("Setup.DB")),
                       {QStringLiteral("UPDATE Setup SET BackupPath = '%1', EventChk = 7").arg(kForeignFolder)},
                       &error),
             qPrintable(error));
    // The live value is moved to 2 before the restore, so 7 afterwards can only have come from the
    // archive.
    QVERIFY(m_fx->setSetup(QStringLiteral("EventChk"), 2));
    m_fx->clock.advanceSeconds(60);
    restore(pack());
    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    // The backup folder is the one setting that stays the desk's own; the line below shows the
    // others come from the archive.
    QCOMPARE(text(db, QStringLiteral("SELECT BackupPath FROM Setup")), own);
    QCOMPARE(count(db, QStringLiteral("SELECT EventChk FROM Setup")), 7);
    // The safety copy went to this desk's folder too.
    QVERIFY(QFileInfo(QDir(own).filePath(QStringLiteral("Auto_240315_0931.zip"))).isFile());
}

// Builds a test executable whose main runs every private slot in order, calling init before each
// and cleanup after.
QTEST_MAIN(TestHostileArchive)
#include "TestHostileArchive.moc"
