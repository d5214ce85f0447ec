// The data on a database server: connection errors, several desks at once, and archives that
// move between the server and a data folder. Runs where the throwaway server is given.
#include "CheckInDesk.h"
#include "CustomerSearch.h"
#include "DeskPrompts.h"
#include "DataBackup.h"
#include "DataFolder.h"
#include "DataRestore.h"
#include "Database.h"
#include "FixedClock.h"
#include "LoginState.h"
#include "Occupancy.h"
#include "PassStore.h"
#include "Query.h"
#include "ServerSchema.h"
#include "SetupSnapshot.h"
#include "StoreFixture.h"
#include "StoreLocation.h"
#include "TableRebuild.h"
#include "TempProgramDir.h"
#include "TestServer.h"
#include "VisitRecorder.h"
#include "VisitStatistics.h"
#include "ZipcodeTableInstaller.h"
#include "Schema.h"
#include "TableFile.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <QThread>

#include <memory>

namespace {
// What both engines must agree on after a move: every row and every count, read the same way.
QString picture(Database& db)
{
    // Every line of text comes from the query results or from the program's own counters, so two
    // engines with the same data yield the same text.
    QStringList out;
    QSqlQuery q;
    // COALESCE makes an absent count read as 0, so a null on one engine and a zero on the other do
    // not differ.
    db.exec("SELECT Gono, gName, COALESCE(Incount, 0), LastDate FROM Gomast ORDER BY Gono", {}, nullptr, &q);
    while (q.next()) out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
    // Each table is read ordered by its key, so row order does not depend on the engine.
    db.exec("SELECT Num, Gono, GDate, INTime, OUTTime FROM InOut ORDER BY Num", {}, nullptr, &q);
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()}
                   .join('|');
    // Eleven columns, matching the loop bound below, each turned into text.
    db.exec("SELECT Num, Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, Staff, Memo FROM Pass "
            "ORDER BY Num",
            {}, nullptr, &q);
    while (q.next()) {
        QStringList row;
        // The bound equals the number of columns in the select list above.
        for (int i = 0; i < 11; ++i) row << q.value(i).toString();
        out << row.join('|');
    }
    // Seven columns, matching the loop bound below.
    db.exec("SELECT Num, PassNum, Gono, Action, Stamp, Staff, Detail FROM PassLog ORDER BY Num", {}, nullptr, &q);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 7; ++i) row << q.value(i).toString();
        out << row.join('|');
    }
    Occupancy::Counts counts;
    // Occupancy and statistics run on the same fixed day and month for both engines, so the
    // program's own reading of the rows is compared too, not only the raw rows.
    Occupancy(&db).counts(QDate(2026, 3, 10), &counts, nullptr);
    // Members inside are those whose visit on that day has no out time; fill leaves two such
    // visits.
    out << QString("inside %1 visits %2").arg(counts.inside).arg(counts.visits);
    VisitStatistics::Series perDay, perHour, perWeekday;
    VisitStatistics stats(&db);
    stats.compute(VisitStatistics::PerDay, QDate(2026, 3, 1), QDate(2026, 3, 31), &perDay, nullptr);
    stats.compute(VisitStatistics::PerHour, QDate(2026, 3, 1), QDate(2026, 3, 31), &perHour, nullptr);
    stats.compute(VisitStatistics::PerWeekday, QDate(2026, 3, 1), QDate(2026, 3, 31), &perWeekday, nullptr);
    // One comma-separated line per series, in the order day, hour, weekday.
    for (const auto* s : {&perDay, &perHour, &perWeekday}) {
        QStringList v;
        for (int n : s->values) v << QString::number(n);
        out << v.join(',');
    }
    return out.join('\n');
}

void fill(StoreFixture& fx)
{
    // Names that would break text-built statements: a quote, like-pattern characters, statement
    // words, and 300 characters, more than the name column holds.
    const QStringList names = {"김민준", "O'Brien", "100%_할인", "DROP TABLE Gomast;--", QString(300, QChar(u'가'))};
    for (int i = 0; i < names.size(); ++i) {
        // Member numbers are five digits padded with zeros: i = 2 gives 00003.
        const QString gono = QString("%1").arg(i + 1, 5, 10, QChar('0'));
        // addCustomer returns the member's row key, which the pass is sold to below.
        const int member = fx.addCustomer(gono, names[i]);
        // Twelve visits per member; the in hour is 8 + i, so the third member comes in at 10:15.
        for (int d = 1; d <= 12; ++d)
            fx.addVisit(gono, QString("2026-03-%1").arg(d, 2, 10, QChar('0')), QString("%1:15:00").arg(8 + i, 2, 10, QChar('0')),
                        d == 10 && i % 2 ? QString() : QStringLiteral("18:00:00"));
        // Passes of both kinds, with the member's name as the memo: the awkward texts go along.
        PassRecord pass;
        // Odd members get a month pass with an end date; even members a ten-visit pass with 10 - i
        // visits left, e.g. i = 4 leaves 6.
        pass.kind = i % 2 ? QStringLiteral("1개월") : QStringLiteral("10회");
        pass.pass.start = QDate(2026, 3, 1);
        if (i % 2) pass.pass.end = QDate(2026, 3, 31);
        else pass.pass.visits = 10, pass.pass.visitsLeft = 10 - i;
        // 50000 + i makes each amount tell its member apart.
        pass.amount = 50000 + i;
        // The memo is cut to 50 characters, so the 300-character name travels as 50 of them.
        pass.memo = names[i].left(50);
        QString error;
        // Each sale is stamped 9 o'clock plus i minutes, so the pass log rows differ.
        if (!PassStore(fx.dm().database).sell(member, &pass, nullptr, QDateTime(QDate(2026, 3, 1), QTime(9, i)), &error))
            qWarning("pass not sold: %s", qPrintable(error));
    }
    // Every member gets the count of their 12 visits, so counts and visit rows agree.
    fx.dm().database.exec("UPDATE Gomast SET Incount = 12, LastDate = '2026-03-12'");
}

// A real "pg_ctl restart -m fast" of the server, for a run on a server of its own
// (ENTRYLOGIX_TEST_PG_RESTART=1): a shared one would cut the other tests' connections too.
bool restartServer()
{
    // The variable names a file of key=value lines describing the throwaway server.
    QFile env(QString::fromLocal8Bit(qgetenv("ENTRYLOGIX_TEST_PG")));
    // Without that file there is nothing to restart, and the caller's check fails.
    if (!env.open(QIODevice::ReadOnly)) return false;
    QHash<QString, QString> values;
    // Lines without '=' are skipped; a value is everything after the first '=', so it may contain
    // '=' itself.
    for (const QByteArray& line : env.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    QProcess p;
    p.setWorkingDirectory(QStringLiteral("/"));
    // runuser runs pg_ctl as the server's operating-system user; -m fast ends the open connections
    // and -w waits until the server is up again.
    p.start(QStringLiteral("runuser"), {QStringLiteral("-u"), values.value(QStringLiteral("osuser")), QStringLiteral("--"),
                                        values.value(QStringLiteral("pg_ctl")), QStringLiteral("restart"),
                                        QStringLiteral("-D"), values.value(QStringLiteral("datadir")),
                                        QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w")});
    // Up to two minutes for the restart; a non-zero exit of runuser or pg_ctl counts as failure.
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The server ends the desk's connection, as a restart or a network cut does.
bool endDeskConnection(Database& desk)
{
    // With restarts allowed the whole server restarts; otherwise only this desk's connection is
    // ended.
    if (qEnvironmentVariableIntValue("ENTRYLOGIX_TEST_PG_RESTART")) return restartServer();
    QSqlQuery q;
    // The server process behind the desk's own connection, as PostgreSQL reports it.
    if (!desk.exec("SELECT pg_backend_pid()", {}, nullptr, &q) || !q.next()) return false;
    const int pid = q.value(0).toInt();
    // A separate administrator connection does the ending, since the desk's connection cannot be
    // used once it is gone.
    Database admin;
    QString error;
    if (!admin.open(TestServer::adminLocation(), &error)) return false;
    // pg_terminate_backend returns true only when it signalled that process, so a false or missing
    // row counts as failure.
    return admin.exec("SELECT pg_terminate_backend(:pid)", {{"pid", pid}}, &error, &q) && q.next() &&
           q.value(0).toBool();
}

// What the program writes to its log meanwhile.
class LogCapture
{
public:
    // The handler is process-wide and kept in static members, so only one capture should be alive
    // at a time; the previous handler is restored on destruction.
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    // All messages captured so far, one per line.
    QString text() const { return s_lines.join('\n'); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The message is recorded and then passed on, so the test output still shows it.
        s_lines << message;
        if (s_previous) s_previous(type, context, message);
    }
    // Zero when no handler was installed before, in which case nothing is passed on.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// The desk's window, as far as these tests look at it.
class DeskRecorder : public DeskPrompts
{
public:
    // Every yes/no question is recorded with the errors in told and answered No, so nothing the
    // desk asks goes ahead.
    bool ask(const QString& question) override
    {
        told << question;
        return false;
    }
    // Text input is always declined.
    bool askText(const QString&, const QString&, QString*) override { return false; }
    // Error texts go to the same list as questions, so an empty told means the user saw nothing at
    // all.
    void tell(const QString& error) override { told << error; }
    // Outcomes of each card or check, recorded or not, with their error text.
    void showNotice(const VisitRecorder::Outcome& outcome) override { notices << outcome; }
    // Customer editing and registering are always refused, so a test never adds data through the
    // prompts.
    bool editCustomer() override { return false; }
    bool registerCustomer(const QString&, const QString&) override { return false; }
    void bringToFront() override {}

    // Questions and errors in the order they were shown.
    QStringList told;
    QList<VisitRecorder::Outcome> notices;
};
} // namespace

// Each slot gets its own fixture, database or desk processes on the throwaway server; main skips
// the whole run when no server is given.
class TestServerEngine : public QObject
{
    Q_OBJECT
private slots:
    void badConnectionSettingsAreNamed_data();
    void badConnectionSettingsAreNamed();
    void desksStartingAtOnceMakeTheTablesOnce();
    void serverOfAnOlderVersionGetsTheNewSettingsColumn();
    void serverOfTheVersionBeforePassesIsBroughtUpToDateOnce();
    void fourDesksCountEveryCheckOnce();
    void deskKilledDuringChecksLosesNothingReported();
    void lostConnectionIsMadeAgainSilently_data();
    void lostConnectionIsMadeAgainSilently();
    void commitCutOffIsToldNotRepeated();
    void serverGoneIsToldInKorean();
    void archivesMoveBetweenEngines();
    void badArchiveLeavesTheServerAsItWas();
    void rebuildKeepsEveryRow();
    void postalTableLoadsIntoTheServer();
    void searchTextsBehaveAsOnFiles_data();
    void searchTextsBehaveAsOnFiles();
};


void TestServerEngine::badConnectionSettingsAreNamed_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("said");
    // Without the server no rows are added, so no case reads an empty address.
    if (!TestServer::wanted()) return;
    // Filled from the working administrator location; each row below replaces one of its fields
    // with a bad value.
    ServerAddress ok;
    StoreLocation::parse(TestServer::adminLocation(), &ok);
    // Each expected text is the beginning of the error; the engine's own words may follow it.
    QTest::newRow("unknown host") << "no-such-host.invalid" << ok.port << ok.database << ok.user << "서버 이름 'no-such-host.invalid'을(를) 찾을 수 없습니다.";
    QTest::newRow("nothing listening") << "127.0.0.1" << 1 << ok.database << ok.user << "서버 127.0.0.1:1에 연결할 수 없습니다.";
    QTest::newRow("missing database") << ok.host << ok.port << "no_such_db" << ok.user << "서버에 데이터베이스 'no_such_db'이(가) 없습니다.";
    QTest::newRow("refused login") << ok.host << ok.port << ok.database << "nobody_here" << "서버가 사용자 'nobody_here'의 로그인을 거부했습니다.";
}

void TestServerEngine::badConnectionSettingsAreNamed()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, said);
    // The password is left empty in every row.
    ServerAddress a{host, port, database, user, QString()};
    Database db;
    QString error;
    // Opening must fail, with the text naming the setting at fault.
    QVERIFY(!db.open(StoreLocation::fromServer(a), &error));
    QVERIFY2(error.startsWith(said), qPrintable(error));
    // A failed open leaves the database closed, not half open.
    QVERIFY(!db.isOpen());
}

void TestServerEngine::desksStartingAtOnceMakeTheTablesOnce()
{
    QString error;
    // A brand-new empty database, so the tables are made here for the first time.
    const QString location = TestServer::newDatabase(&error);
    QVERIFY2(!location.isEmpty(), qPrintable(error));
    // One result, one "setup row made" flag and one error per thread, written only by that thread.
    bool made[4] = {};
    bool setup[4] = {};
    QString errors[4];
    QList<QThread*> desks;
    for (int i = 0; i < 4; ++i)
        desks << QThread::create([&, i] { made[i] = ServerSchema::create(location, &setup[i], &errors[i]); });
    // All threads are created before any starts, so their create calls overlap as much as
    // possible.
    for (QThread* t : desks) t->start();
    for (QThread* t : desks) {
        // Up to a minute per thread, then the thread object is freed.
        QVERIFY(t->wait(60000));
        delete t;
    }
    // All four succeed, including the ones that found the tables already being made.
    for (int i = 0; i < 4; ++i) QVERIFY2(made[i], qPrintable(errors[i]));
    // Exactly one of the four made the settings row.
    QCOMPARE(int(setup[0]) + int(setup[1]) + int(setup[2]) + int(setup[3]), 1);
    Database db;
    QVERIFY2(db.open(location, &error), qPrintable(error));
    QSqlQuery q;
    // One settings row, not one per desk.
    QVERIFY(db.exec("SELECT COUNT(*) FROM Setup", {}, &error, &q) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Primary key indexes are left out; C collation orders the names by byte value, so upper case
    // sorts before lower case as in the list below.
    QVERIFY(db.exec("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND indexname NOT LIKE '%pkey' "
                    "ORDER BY indexname COLLATE \"C\"",
                    {}, &error, &q));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    // Each index appears once with its own name, none duplicated by the racing desks.
    QCOMPARE(names, QStringList({"Gomast_Gono", "IGono", "IPassLog_Gono", "IPass_End", "IPass_Gono", "IPass_Sale",
                                 "Idong", "IgName", "InOut_GDate", "iGono_Gdate"}));
}

// A server made before the number of automatic backups to keep was a setting: the next start
// adds the column, with the default for the row already there.
void TestServerEngine::serverOfAnOlderVersionGetsTheNewSettingsColumn()
{
    QString error;
    // A fresh database, so the first create makes the settings row.
    const QString location = TestServer::newDatabase(&error);
    QVERIFY2(!location.isEmpty(), qPrintable(error));
    bool setupMade = false;
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    QVERIFY(setupMade);
    Database db;
    QVERIFY2(db.open(location, &error), qPrintable(error));
    // Dropping the column imitates a server made before that setting existed.
    QVERIFY2(db.exec("ALTER TABLE \"Setup\" DROP COLUMN \"BackupKeep\"", {}, &error), qPrintable(error));
    QSqlQuery q;
    QVERIFY(db.exec("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                    "table_name = 'Setup' AND column_name = 'BackupKeep'",
                    {}, &error, &q) &&
            q.next());
    // The column is really gone before the second start.
    QCOMPARE(q.value(0).toInt(), 0);

    // The second start adds the column without making a new settings row.
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    QVERIFY(!setupMade);
    QVERIFY2(db.exec("SELECT BackupKeep FROM Setup", {}, &error, &q), qPrintable(error));
    QVERIFY(q.next());
    // The one existing row gets the default, 30.
    QCOMPARE(q.value(0).toInt(), 30);
    // Still a single settings row.
    QVERIFY(!q.next());
    // A changed value must survive the next start.
    QVERIFY2(db.exec("UPDATE Setup SET BackupKeep = 4", {}, &error), qPrintable(error));
    // A start that finds it changes nothing.
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    QVERIFY(db.exec("SELECT BackupKeep FROM Setup", {}, &error, &q) && q.next());
    // The later start keeps 4 rather than resetting it to 30.
    QCOMPARE(q.value(0).toInt(), 4);
}

namespace {
// Column names of a table in schema order; an empty list means the table does not exist, and
// {"error"} means the query failed.
QStringList columnsOf(Database& db, const QString& table)
{
    QSqlQuery q;
    QStringList out;
    if (!db.exec("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() AND "
                 "table_name = :t ORDER BY ordinal_position",
                 {{"t", table}}, nullptr, &q))
        return {"error"};
    while (q.next()) out << q.value(0).toString();
    return out;
}
} // namespace

// A server made by the version before passes: no pass tables, no pass settings. The next start
// makes them (settings off, the business's own settings kept), passes can be sold, and a start
// after that leaves the tables, the sold pass and changed settings alone.
void TestServerEngine::serverOfTheVersionBeforePassesIsBroughtUpToDateOnce()
{
    QString error;
    const QString location = TestServer::newDatabase(&error);
    QVERIFY2(!location.isEmpty(), qPrintable(error));
    bool setupMade = false;
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    Database db;
    QVERIFY2(db.open(location, &error), qPrintable(error));
    // Removing the pass tables and pass settings imitates a server made before passes.
    QVERIFY(db.exec("DROP TABLE \"Pass\"") && db.exec("DROP TABLE \"PassLog\""));
    for (const char* column : {"PassOn", "PassRefuse", "PassGrace", "PassWarnDays", "PassWarnVisits", "PassKinds"})
        QVERIFY2(db.exec(QString("ALTER TABLE \"Setup\" DROP COLUMN \"%1\"").arg(column), {}, &error), qPrintable(error));
    // Settings and a member of the business's own, which the upgrade must keep.
    QVERIFY(db.exec("UPDATE Setup SET Reader = 'JST1320', Title = '가람 독서실'"));
    QVERIFY(db.exec("INSERT INTO Gomast (Gono, gName) VALUES ('00007', '홍길동')"));
    QVERIFY(!columnsOf(db, "Setup").contains("PassOn"));
    QVERIFY(columnsOf(db, "Pass").isEmpty());

    // The upgrade start adds what is missing without making a new settings row.
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    QVERIFY(!setupMade);
    // The new tables have exactly the columns of the program's schema, in its order.
    for (const TableDef* def : {&Schema::pass(), &Schema::passLog()}) {
        QStringList expected;
        for (const FieldDef& f : def->fields) expected << f.name;
        QCOMPARE(columnsOf(db, def->name), expected);
    }
    SetupSnapshot settings;
    QVERIFY2(SetupSnapshot::read(db, &settings, &error), qPrintable(error));
    // Passes come up switched off, with the default warning thresholds of 7 days and 3 visits.
    QCOMPARE(settings.passOn, false);
    QCOMPARE(settings.passRefuse, false);
    QCOMPARE(settings.passGrace, 0);
    QCOMPARE(settings.passWarnDays, 7);
    QCOMPARE(settings.passWarnVisits, 3);
    QSqlQuery q;
    QVERIFY(db.exec("SELECT Reader, Title FROM Setup", {}, &error, &q) && q.next());
    // The business's reader and title are unchanged.
    QCOMPARE(q.value(0).toString(), QString("JST1320"));
    QCOMPARE(q.value(1).toString(), QString("가람 독서실"));
    QVERIFY(!q.next());
    // Resetting the query before the next statements runs on the same connection.
    q = QSqlQuery();

    // Passes switched on and one sold to the member the server already had.
    QVERIFY(db.exec("UPDATE Setup SET PassOn = 1, PassWarnDays = 2, PassKinds = :k",
                    {{"k", PassKinds::format({{"1개월", 30, 0, 90000}})}}));
    // The member's row key, which the sale takes.
    QVERIFY(db.exec("SELECT Num FROM Gomast WHERE Gono = '00007'", {}, &error, &q) && q.next());
    const QVariant member = q.value(0);
    q = QSqlQuery();
    LoginState login;
    // Master level lets this login sell passes.
    login.logIn("관리자", LoginState::masterLevel());
    PassStore passes(db);
    PassRecord sold;
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 0));
    // Sold by kind name; the kind's 30 days count the start day, so the end is the 30th day from
    // it.
    QVERIFY2(passes.sellKind(member, "1개월", -1, QString(), &login, now, &sold, &error), qPrintable(error));
    QCOMPARE(sold.pass.end, QDate(2026, 4, 2));

    // A third start must leave the sold pass and the changed settings alone.
    QVERIFY2(ServerSchema::create(location, &setupMade, &error), qPrintable(error));
    QVERIFY(!setupMade);
    QList<PassRecord> held;
    QVERIFY(passes.passesOf("00007", &held, &error));
    QCOMPARE(held.size(), 1);
    // The same pass, by id, not a copy made again.
    QCOMPARE(held.first().pass.id, sold.pass.id);
    QVERIFY2(SetupSnapshot::read(db, &settings, &error), qPrintable(error));
    QVERIFY(settings.passOn);
    QCOMPARE(settings.passWarnDays, 2);
}

namespace {
// Members shared by every desk process, so their checks contend for the same rows.
constexpr int SharedMembers = 10;

// The shared member numbers 90001 to 90010.
QStringList sharedMembers()
{
    QStringList numbers;
    for (int m = 0; m < SharedMembers; ++m)
        numbers << QString::number(90001 + m);
    return numbers;
}

// Starts a separate desk process on the fixture's data, which makes the given number of cards over
// the shared members; the caller owns the returned process.
QProcess* startDesk(StoreFixture& fx, int desk, int cards)
{
    return fx.startDesk(DESK_PROCESS_HELPER, desk, cards, sharedMembers());
}

// Rows and counts: every member's count equals its visit rows; returns all rows.
int checkedRows(Database& db, int* mismatched)
{
    QSqlQuery q;
    // One row with two counts: all visit rows, and the members whose stored count differs from
    // their number of visit rows.
    db.exec("SELECT (SELECT COUNT(*) FROM InOut), (SELECT COUNT(*) FROM Gomast G WHERE COALESCE(Incount, 0) <> "
            "(SELECT COUNT(*) FROM InOut v WHERE v.Gono = G.Gono))",
            {}, nullptr, &q);
    // No row means the query failed; the caller compares -1 with the expected count and fails.
    if (!q.next()) return -1;
    *mismatched = q.value(1).toInt();
    return q.value(0).toInt();
}

void addSharedMembers(StoreFixture& fx)
{
    // Sets VisitChk = 1 in the settings before adding the shared members.
    fx.dm().database.exec("UPDATE Setup SET VisitChk = 1");
    // Each member is named from its number.
    for (const QString& number : sharedMembers())
        fx.addCustomer(number, "회원" + number);
}
} // namespace

void TestServerEngine::fourDesksCountEveryCheckOnce()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    // This case only means something on the server engine.
    QVERIFY(fx.dm().database.isServer());
    addSharedMembers(fx);
    // Four processes of 500 cards each, so 2000 visit rows in the end.
    constexpr int Desks = 4, PerDesk = 500;
    QList<QProcess*> desks;
    for (int d = 0; d < Desks; ++d) desks << startDesk(fx, d, PerDesk);
    for (QProcess* p : desks) {
        // Up to four minutes per desk; a crash or non-zero exit fails with the desk's error
        // output.
        QVERIFY(p->waitForFinished(240000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
        const QByteArray said = p->readAllStandardOutput();
        // Each desk reports every card of its own as recorded, and prints "double " as many times.
        QCOMPARE(said.count("recorded "), PerDesk);
        QCOMPARE(said.count("double "), PerDesk);
        delete p;
    }
    int mismatched = -1;
    // Every recorded card is one row, and every member's count matches its rows, so no check was
    // lost or counted twice under contention.
    QCOMPARE(checkedRows(fx.dm().database, &mismatched), Desks * PerDesk);
    QCOMPARE(mismatched, 0);
}

void TestServerEngine::deskKilledDuringChecksLosesNothingReported()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    addSharedMembers(fx);
    // Two desks check; one is killed in the middle of its run.
    std::unique_ptr<QProcess> steady(startDesk(fx, 0, 300));
    // The victim is given far more cards than it can do in time, so it is surely still working
    // when killed.
    std::unique_ptr<QProcess> victim(startDesk(fx, 1, 100000));
    QVERIFY(steady->waitForStarted() && victim->waitForStarted());
    QByteArray said;
    // Waits until the victim has reported at least 100 recorded cards, or has stopped on its own.
    QTRY_VERIFY_WITH_TIMEOUT((said += victim->readAllStandardOutput()).count("recorded ") >= 100 ||
                                 victim->state() != QProcess::Running,
                             60000);
    // If the victim stopped early, the test fails with its error output instead of killing
    // nothing.
    QVERIFY2(victim->state() == QProcess::Running, victim->readAllStandardError().constData());
    // kill ends the process at once, in the middle of whatever check it has in hand.
    victim->kill();
    QVERIFY(victim->waitForFinished(10000));
    // Output written before the kill is still counted.
    said += victim->readAllStandardOutput();
    QVERIFY(steady->waitForFinished(120000));
    QCOMPARE(steady->exitCode(), 0);
    // Reported checks from both desks.
    const int reported = int(said.count("recorded ")) + int(steady->readAllStandardOutput().count("recorded "));
    int mismatched = -1;
    const int rows = checkedRows(fx.dm().database, &mismatched);
    // Every check said to be recorded is there; at most the one in hand when killed may be there too.
    QVERIFY2(rows == reported || rows == reported + 1, qPrintable(QString("%1 rows, %2 reported").arg(rows).arg(reported)));
    // Counts still match the rows, so no visit row exists without the member's count moving with
    // it.
    QCOMPARE(mismatched, 0);
}

void TestServerEngine::lostConnectionIsMadeAgainSilently_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("card at the desk") << "card";
    QTest::newRow("check of the current member") << "check";
    QTest::newRow("look-up of a member") << "look-up";
    QTest::newRow("list") << "list";
}

// The server ends the desk's connection, as a restart does, while nothing is going on. The next
// step finds the connection dead, makes it again and does its work once, without a word to the
// user, and the dead connection's statements go without filling the output.
void TestServerEngine::lostConnectionIsMadeAgainSilently()
{
    QFETCH(QString, step);
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fx.addCustomer("00001", "홍길동");
    fx.addCustomer("00002", "김철수");
    Database& db = fx.dm().database;
    // Statements of the grids are prepared on the connection that is about to die.
    QVERIFY(fx.dm().DbGomast.locate("Gono", "00002", false));
    QVERIFY(fx.dm().DbGomast.locate("Gono", "00001", false));
    // The list's statement is set before the loss too.
    Query list(&db);
    list.setSql(QStringLiteral("SELECT Gono, gName FROM Gomast ORDER BY Gono"));
    // The counter before the loss, so exactly one more loss can be checked afterwards.
    const int lostBefore = db.connectionsLost();
    // Ends the connection while no statement is running.
    QVERIFY(endDeskConnection(db));

    // Capturing starts after the loss, so only what the next step logs is checked.
    const LogCapture log;
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    DeskRecorder prompts;
    CheckInDesk desk(&fx.dm(), nullptr, &prompts);
    if (step == "card") {
        // The fixed clock lives only for this branch, so the visit is stamped at a known time.
        FixedClock clock(now);
        // A card as the reader sends it, number then carriage return; its handling may finish
        // later, hence the QTRY wait.
        desk.serialReceived("00001\r");
        QTRY_COMPARE(prompts.notices.size(), 1);
        QVERIFY2(prompts.notices.first().recorded, qPrintable(prompts.notices.first().error));
        // Recorded exactly once, not once on the dead connection and again on the new one.
        QCOMPARE(fx.visitCount("00001"), 1);
    } else if (step == "check") {
        FixedClock clock(now);
        // checkCurrent works on the member the table is on, 00001 after the locates above.
        desk.checkCurrent();
        QCOMPARE(prompts.notices.size(), 1);
        QVERIFY2(prompts.notices.first().recorded, qPrintable(prompts.notices.first().error));
        QCOMPARE(fx.visitCount("00001"), 1);
        // The count on the member row also went up by one.
        QVERIFY(fx.dm().DbGomast.refresh());
        QCOMPARE(fx.dm().DbGomast.field("Incount").asInteger(), 1);
    } else if (step == "look-up") {
        // Moves to the other member, whose name must then be read on the new connection.
        QVERIFY(desk.makeCurrent("00002"));
        QCOMPARE(fx.dm().DbGomast.field("gName").asString(), QStringLiteral("김철수"));
    } else {
        // The list opens and sees both members.
        QVERIFY2(list.open(), qPrintable(list.lastError()));
        QCOMPARE(list.recordCount(), 2);
    }
    // The user saw neither an error nor a question.
    QCOMPARE(prompts.told, QStringList());
    // The loss was met on the way, and once.
    QCOMPARE(db.connectionsLost(), lostBefore + 1);
    QVERIFY(!db.connectionLost());
    // The dead connection's statements were dropped without Qt logging a failure to free them.
    QVERIFY2(!log.text().contains("Unable to free statement"), qPrintable(log.text()));
}

// The connection dies while the check's commit is on its way: the desk cannot know whether the
// server took it, so it is told (in Korean only; the engine's words go to the log) and the check
// is not made a second time.
void TestServerEngine::commitCutOffIsToldNotRepeated()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fx.addCustomer("00001", "홍길동");
    QVERIFY(fx.dm().DbGomast.locate("Gono", "00001", false));
    Database& db = fx.dm().database;
    {
        // At commit the server ends the connection that commits, counting each try.
        QSqlQuery q(db.connection());
        // A deferred constraint trigger fires only at commit; it counts the try in a sequence,
        // then ends its own connection, so the commit's outcome never reaches the desk.
        QVERIFY2(q.exec("CREATE SEQUENCE commit_tries") &&
                     q.exec("CREATE FUNCTION cut_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "PERFORM nextval('commit_tries'); PERFORM pg_terminate_backend(pg_backend_pid()); "
                            "RETURN NULL; END $$") &&
                     q.exec("CREATE CONSTRAINT TRIGGER cut_at_commit AFTER INSERT ON \"InOut\" DEFERRABLE INITIALLY "
                            "DEFERRED FOR EACH ROW EXECUTE FUNCTION cut_at_commit()"),
                 qPrintable(q.lastError().text()));
    }
    // Log capture starts before the card, so the engine's words about the cut are caught.
    const LogCapture log;
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    DeskRecorder prompts;
    CheckInDesk desk(&fx.dm(), nullptr, &prompts);
    desk.serialReceived("00001\r");
    QTRY_COMPARE(prompts.notices.size(), 1);
    const VisitRecorder::Outcome cut = prompts.notices.first();
    // Not reported as recorded: the desk cannot tell whether the commit went through.
    QVERIFY(!cut.recorded);
    // The user gets this Korean notice only, while the engine's error text goes to the log.
    QCOMPARE(cut.error, QStringLiteral("데이터베이스 서버와의 연결이 끊어져 방금 한 기록이 저장되었는지 알 수 없습니다.\r"
                                        "내역을 확인한 뒤 필요하면 다시 하세요."));
    // The database keeps the fact that the outcome of the last write is unknown.
    QVERIFY(db.lostOutcomeUnknown());
    // 57P01 is PostgreSQL's code for a connection ended by an administrator; either it or the
    // engine's text must be in the log.
    QVERIFY2(log.text().contains("57P01") || log.text().contains("terminating connection"), qPrintable(log.text()));

    QSqlQuery q;
    // The sequence counted one commit try, so the check was not sent again after reconnecting.
    QVERIFY(db.exec("SELECT last_value FROM commit_tries", {}, nullptr, &q) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // The cut commit left no visit row.
    QCOMPARE(fx.visitCount("00001"), 0);
    // Without the trigger the next commit goes through normally.
    QVERIFY(db.exec("DROP TRIGGER cut_at_commit ON \"InOut\""));
    // The member reads the card again a minute later: it is recorded as usual.
    clock.advanceSeconds(60);
    // A minute later the same card is handled like any other.
    desk.serialReceived("00001\r");
    QTRY_COMPARE(prompts.notices.size(), 2);
    QVERIFY2(prompts.notices.last().recorded, qPrintable(prompts.notices.last().error));
    QCOMPARE(fx.visitCount("00001"), 1);
    // The cut was reported through the notice only, never through tell or ask.
    QCOMPARE(prompts.told, QStringList());
}

// With the server refusing the desk after the loss, the desk says so in Korean: no engine text in
// the box, and the next card after the server is back is recorded.
void TestServerEngine::serverGoneIsToldInKorean()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fx.addCustomer("00001", "홍길동");
    Database& db = fx.dm().database;
    ServerAddress address;
    // The desk's data location holds the server address, whose database name the limit below
    // needs.
    QVERIFY(StoreLocation::parse(db.dataFolder(), &address));
    // Sets the database's connection limit through a fresh administrator connection each call; -1
    // removes the limit.
    const auto limit = [&](int connections) {
        // A connection of its own each time: a real restart ends the earlier one too.
        Database admin;
        QString error;
        if (!admin.open(TestServer::adminLocation(), &error)) return false;
        QSqlQuery q(admin.connection());
        // In PostgreSQL a limit of 0 stops new connections by users who are not superusers, so the
        // desk cannot reconnect.
        return q.exec(QStringLiteral("ALTER DATABASE \"%1\" CONNECTION LIMIT %2").arg(address.database).arg(connections));
    };
    // The limit is set before the loss, so the desk's attempt to reconnect is refused.
    QVERIFY(limit(0));
    QVERIFY(endDeskConnection(db));

    DeskRecorder prompts;
    CheckInDesk desk(&fx.dm(), nullptr, &prompts);
    desk.serialReceived("00001\r");
    // Exactly one message to the user, the settings text for an unreachable server, and no visit
    // outcome.
    QTRY_COMPARE(prompts.told.size(), 1);
    QCOMPARE(prompts.told.first(), CheckInDesk::settingsUnreadable(Database::lostUnreachable()));
    QVERIFY(prompts.notices.isEmpty());

    // Lifting the limit brings the server back for the desk.
    QVERIFY(limit(-1));
    desk.serialReceived("00001\r");
    QTRY_COMPARE(prompts.notices.size(), 1);
    QVERIFY2(prompts.notices.first().recorded, qPrintable(prompts.notices.first().error));
    // Only the earlier message: the successful card adds nothing to told.
    QCOMPARE(prompts.told.size(), 1);
    QCOMPARE(fx.visitCount("00001"), 1);
}

void TestServerEngine::archivesMoveBetweenEngines()
{
    QTemporaryDir backups;
    QString error;
    // A data folder of table files, backed up as every desk does.
    QString fileArchive, filePicture;
    {
        // Without this variable the fixture makes a data folder of table files instead of a server
        // database, so it is saved and removed for that block only.
        const QByteArray saved = qgetenv("ENTRYLOGIX_TEST_PG");
        qunsetenv("ENTRYLOGIX_TEST_PG");
        {
            // The inner block ends the file fixture before the variable is put back, so its data
            // folder is finished with first.
            StoreFixture files;
            QVERIFY2(files.isReady(), qPrintable(files.error()));
            QVERIFY(!files.dm().database.isServer());
            fill(files);
            filePicture = picture(files.dm().database);
            // A full backup of the file data counts 9 files.
            QVERIFY(DataBackup().run(DataFolder::path(), backups.path(), DataBackup::Kind::Backup, &fileArchive, &error) == 9);
        }
        qputenv("ENTRYLOGIX_TEST_PG", saved);
    }
    // The awkward texts survive in the file engine's picture.
    QVERIFY(filePicture.contains("O'Brien"));
    // The fifth member's counted pass: 10 visits, 6 left, amount 50004, with the 300-character
    // name cut to 50 in the memo.
    QVERIFY(filePicture.contains("|10회|2026-03-01||10|6|50004|2026-03-01||" + QString(50, QChar(u'가'))));
    // The pass log's sale row for the fourth member's month pass, stamped 3 minutes after 9.
    QVERIFY(filePicture.contains("|00004|판매|2026-03-01 09:03:00||1개월"));
    // Restored into a server: the same rows, lists and sums.
    StoreFixture server;
    QVERIFY2(server.isReady(), qPrintable(server.error()));
    QVERIFY(server.dm().database.isServer());
    // The file archive unpacks its 9 files into the server, then reopen makes the data module use
    // them.
    QCOMPARE(DataRestore(&server.dm()).unpack(fileArchive, DataFolder::path(), &error), 9);
    QVERIFY2(DataRestore(&server.dm()).reopen(&error), qPrintable(error));
    // The server reads exactly what the files did: rows, counts and statistics.
    QCOMPARE(picture(server.dm().database), filePicture);
    // New rows go on after the restored ones.
    QVERIFY(server.addVisit("00001", "2026-03-13", "09:00:00") > 60);
    PassRecord renewal;
    renewal.kind = QStringLiteral("1개월");
    renewal.pass.start = QDate(2026, 4, 1);
    renewal.pass.end = QDate(2026, 4, 30);
    QVERIFY2(PassStore(server.dm().database).sell(1, &renewal, nullptr, QDateTime(QDate(2026, 3, 13), QTime(9, 0)), &error),
             qPrintable(error));
    // Five passes came with the archive, so the next pass id is 6.
    QCOMPARE(renewal.pass.id, 6);
    // And back: the server's archive restores into a data folder.
    QString serverArchive;
    // The server's data is archived the way a safety copy is taken, again 9 files.
    QCOMPARE(DataBackup().run(DataFolder::path(), backups.path(), DataBackup::Kind::Safety, &serverArchive, &error), 9);
    const QString serverPicture = picture(server.dm().database);
    QTemporaryDir folder;
    // With no data module the archive only unpacks into the given folder, which then opens as
    // table files.
    QCOMPARE(DataRestore(nullptr).unpack(serverArchive, folder.path(), &error), 9);
    Database files;
    QVERIFY2(files.open(folder.path(), &error), qPrintable(error));
    // The folder's picture equals the server's at the time of that archive.
    QCOMPARE(picture(files), serverPicture);
}

void TestServerEngine::badArchiveLeavesTheServerAsItWas()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fill(fx);
    const QString before = picture(fx.dm().database);
    QTemporaryDir work;
    QString error, archive;
    // The archive holds the data as filled.
    QCOMPARE(DataBackup().run(DataFolder::path(), work.path(), DataBackup::Kind::Backup, &archive, &error), 9);
    // The last table of the archive is cut short: the ones before it must not be replaced alone.
    QFile f(archive);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The change makes the current data differ from the archive, so a partial restore would show.
    QVERIFY(fx.dm().database.exec("DELETE FROM InOut WHERE GDate = '2026-03-01'"));
    const QString changed = picture(fx.dm().database);
    QVERIFY(changed != before);
    // Two thirds of the archive are kept and written over the file, so reading the last tables
    // fails.
    bytes.truncate(bytes.size() * 2 / 3);
    QVERIFY(f.resize(0) && f.write(bytes) == bytes.size());
    f.close();
    // -1 and an error mean nothing was restored; the picture is still the changed one, so no table
    // was replaced alone.
    QCOMPARE(DataRestore(&fx.dm()).unpack(archive, DataFolder::path(), &error), -1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(picture(fx.dm().database), changed);
}

void TestServerEngine::rebuildKeepsEveryRow()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fill(fx);
    const QString before = picture(fx.dm().database);
    // The window's gauge counts the tables to go.
    QCOMPARE(TableRebuild::workList(DataFolder::path()).size(), 9);
    QList<int> steps;
    TableRebuild rebuild(&fx.dm());
    // Each table's index is recorded as its step begins.
    rebuild.setProgressHandler([&](int i, int) { steps << i; });
    QString error;
    QVERIFY2(rebuild.run(DataFolder::path(), &error), qPrintable(error));
    // One step per table, in order from 0 to 8.
    QCOMPARE(steps, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Every row and count is the same after the rebuild.
    QCOMPARE(picture(fx.dm().database), before);
}

namespace {
// A postal table file as the download brings it.
QByteArray postalFile(int rows)
{
    QTemporaryDir dir;
    // The table file is made with the program's postal schema, so it is shaped as the installer
    // expects.
    const QString path = dir.filePath("Zipcode.DB");
    QString error;
    if (!TableFile::create(path, Schema::zipcode(), &error)) return QByteArray();
    {
        // A connection of its own, named so that it does not replace the default one.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "postal");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // One transaction for all rows keeps the insert quick.
        q.exec("BEGIN");
        q.prepare("INSERT INTO Zipcode (Zipcode, Sido, Gugun, Dong) VALUES (?, '서울', '강남구', ?)");
        for (int i = 0; i < rows; ++i) {
            // Postal codes from 135000 upward, one per row, with a numbered district name.
            q.addBindValue(QString("%1").arg(135000 + i));
            q.addBindValue(QString("역삼%1동").arg(i));
            q.exec();
        }
        q.exec("COMMIT");
        db.close();
    }
    QSqlDatabase::removeDatabase("postal");
    QFile f(path);
    // The whole file as bytes, or empty when any step failed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int postalRows(Database& db)
{
    QSqlQuery q;
    // -1 when the count cannot be read.
    return db.exec("SELECT COUNT(*) FROM Zipcode", {}, nullptr, &q) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

void TestServerEngine::postalTableLoadsIntoTheServer()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    const QByteArray download = postalFile(300);
    QVERIFY(!download.isEmpty());
    // The file's rows are loaded into the server's table, not copied as a file.
    QVERIFY2(ZipcodeTableInstaller::install(download, DataFolder::path(), &error), qPrintable(error));
    QCOMPARE(postalRows(fx.dm().database), 300);
    // One row of the program's own, which the failed installs below must keep.
    QVERIFY(fx.dm().database.exec("INSERT INTO Zipcode (Zipcode, Dong) VALUES ('999999', '새동')"));
    // A download that is no table leaves the loaded rows, and so does one cut short.
    QVERIFY(!ZipcodeTableInstaller::install("<html>not found</html>", DataFolder::path(), &error));
    QVERIFY(!ZipcodeTableInstaller::install(download.left(download.size() / 2), DataFolder::path(), &error));
    QCOMPARE(postalRows(fx.dm().database), 301);
    // The next download replaces them all; new rows go on after it.
    QVERIFY2(ZipcodeTableInstaller::install(postalFile(20), DataFolder::path(), &error), qPrintable(error));
    QCOMPARE(postalRows(fx.dm().database), 20);
}

void TestServerEngine::searchTextsBehaveAsOnFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Each row gives the search text and the names that must come back, in order.
    QTest::newRow("quote is dropped") << "O'Br" << QStringList{"O'Brien"};
    QTest::newRow("percent is a character") << "100%" << QStringList{"100%_할인"};
    // Percent and underscore are matched as characters, not as pattern wildcards.
    QTest::newRow("underscore is a character") << "%_" << QStringList{"100%_할인"};
    QTest::newRow("statement words are text") << "DROP TABLE" << QStringList{"DROP TABLE Gomast;--"};
    // Latin letters match regardless of case; the quote is dropped from the text as in the first
    // row.
    QTest::newRow("latin letters ignore case") << "o'brIEN" << QStringList{"O'Brien"};
    // A text longer than the name column holds matches nothing.
    QTest::newRow("longer than the field holds") << QString(300, QChar(u'가')) << QStringList{};
    // The 300-character name was stored cut to 10 characters, and a part of it finds that stored
    // name.
    QTest::newRow("part of a name cut to its width") << QString(3, QChar(u'가')) << QStringList{QString(10, QChar(u'가'))};
    QTest::newRow("nothing") << "없는이름" << QStringList{};
}

void TestServerEngine::searchTextsBehaveAsOnFiles()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    fill(fx);
    Query q(&fx.dm().database);
    QString error;
    // Search by name, with the text passed as it came from the user.
    QVERIFY2(CustomerSearch::findRows(q, CustomerSearch::Name, text, &error), qPrintable(error));
    QStringList names;
    // The names found, in the order the query returns them.
    for (q.first(); !q.eof(); q.next()) names << q.fieldByName("gName").asString();
    QCOMPARE(names, found);
    // The tables are all still there.
    QSqlQuery check;
    QVERIFY(fx.dm().database.exec("SELECT COUNT(*) FROM Gomast", {}, &error, &check) && check.next());
    // The five members are all there, so the statement words in the search text did nothing to the
    // tables.
    QCOMPARE(check.value(0).toInt(), 5);
}

// Without the server nothing here can run: CTest counts the exit code 77 as skipped.
int main(int argc, char** argv)
{
    // Checked before the application is built, so a run without the server ends at once.
    if (!TestServer::wanted()) {
        std::fputs("SKIPPED: needs the throwaway database server (ENTRYLOGIX_TEST_PG)\n", stderr);
        // 77 is the exit code CTest is told to treat as skipped.
        return 77;
    }
    QApplication app(argc, argv);
    TestServerEngine test;
    // Sets the source path Qt Test uses for finding test data files.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestServerEngine.moc"
