/*
 * Shared helpers for the maintenance tests. snapshotFolder and dumpTables take byte-level and
 * row-level pictures of the data, so one before/after comparison shows any change. readWithPython
 * and testWithUnzip check a backup archive with outside readers. MaintenanceFixture points
 * XDG_DATA_HOME at its own folder before anything can touch the trash, and puts the old value back
 * when it is destroyed. Its addSampleData and setSetup fill and edit the tables through the data
 * module that the windows under test use.
 */
#include "MaintenanceFixture.h"

#include "DeskLocks.h"
#include "LoginState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

// Keys are paths relative to dir. A subfolder "a" holding file "b" gives "a/" with an empty value
// and "a/b" with b's bytes, so an empty folder still appears. The lock folder is skipped by name
// at every level, because each recursive call compares against lockFolder of its own dir.
FolderSnapshot snapshotFolder(const QString& dir)
{
    FolderSnapshot s;
    const auto entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries) {
        // The desks' lock files: how desks see each other, not data.
        if (info.isDir() && info.fileName() == QFileInfo(DeskLocks::lockFolder(dir)).fileName()) continue;
        if (info.isDir()) {
            s.insert(info.fileName() + u'/', {});
            const FolderSnapshot inner = snapshotFolder(info.filePath());
            for (auto it = inner.begin(); it != inner.end(); ++it)
                s.insert(info.fileName() + u'/' + it.key(), it.value());
        } else {
            // A file that cannot be opened is stored as readFile's "<unreadable>" text, so it
            // still takes part in the comparison.
            s.insert(info.fileName(), readFile(info.filePath()));
        }
    }
    return s;
}

// Reads a fixed list of nine tables. A table whose query fails does not stop the dump: it gets a
// single row holding "error" and the driver's message, so two dumps still compare.
TableDump dumpTables(Database& db)
{
    TableDump dump;
    for (const QString& table : {QStringLiteral("Gomast"), QStringLiteral("InOut"), QStringLiteral("Setup"),
                                 QStringLiteral("Damdang"), QStringLiteral("User"), QStringLiteral("Zipcode"),
                                 QStringLiteral("Emoticon"), QStringLiteral("Pass"), QStringLiteral("PassLog")}) {
        QSqlQuery q(db.connection());
        // Every table has its row number: the same order on both engines (a server has no rowid).
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"Num\"").arg(table))) {
            dump.insert(table, {{QStringLiteral("error"), q.lastError().text()}});
            continue;
        }
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            // Values are taken by column position in SELECT * order, so both dumps must come from
            // the same schema to match.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        dump.insert(table, rows);
    }
    return dump;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // Returns a marker instead of empty bytes, so an unopenable file is told apart from an empty
    // one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // Opening for write truncates. The result is true only when every byte was written, so a short
    // write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QJsonObject readWithPython(const QString& archive, QString* error)
{
    // python3 is looked up on PATH. When it is absent, error is set to "skip" so the caller can
    // skip the test instead of failing it.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *error = QStringLiteral("skip");
        return {};
    }
    // The script gets the archive as sys.argv[1]. testzip() returns the first entry with a bad
    // CRC, or None, which comes out as JSON null.
    const QString script = QStringLiteral(R"(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({"bad": z.testzip(), "entries": [
    {"name": i.filename, "date": list(i.date_time), "method": i.compress_type,
     "sha": hashlib.sha256(z.read(i)).hexdigest()} for i in z.infolist()]}))
)");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, archive});
    // A run longer than 60 seconds, a crash or a nonzero exit all give an empty object, with
    // Python's stderr as the error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool testWithUnzip(const QString& archive, QString* output, bool* missing)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    *missing = unzip.isEmpty();
    if (*missing) return false;
    QProcess p;
    // Merged channels put unzip's report and its errors into one output for the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(unzip, {QStringLiteral("-t"), archive});
    p.waitForFinished(60000);
    *output = QString::fromLocal8Bit(p.readAll());
    // Only a normal exit with code 0 counts as a pass.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

MaintenanceFixture::MaintenanceFixture()
{
    // Records whether the variable was set at all, not just its value, so the destructor can unset
    // it instead of leaving it empty.
    m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    // The trash lives under XDG_DATA_HOME: keep it inside the test's folder.
    qputenv("XDG_DATA_HOME", store.dir().filePath(QStringLiteral("share")).toLocal8Bit());
    // Logs in at the master level so the windows and the automatic backup see someone logged in.
    login.logIn(QStringLiteral("관리자"), LoginState::masterLevel());
}

MaintenanceFixture::~MaintenanceFixture()
{
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

// Every insert runs in one transaction and the function returns false at the first failure.
// Members are numbered from 00001 on each call, so a second call adds rows with member numbers
// already in use. Each call also adds another staff row.
bool MaintenanceFixture::addSampleData(int customers, int visitsEach)
{
    static const char* const names[] = {"김민준", "이서연", "박도윤", "최서윤", "정하준", "강지우"};
    Database& db = dm().database;
    if (!db.begin()) return false;
    for (int i = 0; i < customers; ++i) {
        // Zero-padded to five digits: i = 0 gives "00001", i = 41 gives "00042".
        const QString gono = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        if (!db.exec(QStringLiteral("INSERT INTO Gomast (Gono, gName, Juso1, HP, Incount, Dmyn) "
                                    "VALUES (:gono, :name, :juso, :hp, :count, '허용')"),
                     {{QStringLiteral("gono"), gono},
                      {QStringLiteral("name"), QString::fromUtf8(names[i % 6])},
                      {QStringLiteral("juso"), QStringLiteral("서울 강남구 역삼동 %1번지").arg(i)},
                      {QStringLiteral("hp"), QStringLiteral("010-1234-%1").arg(i, 4, 10, QLatin1Char('0'))},
                      {QStringLiteral("count"), visitsEach}}))
            return false;
        // Every other member holds a pass, with the line its sale left.
        if (i % 2 == 0) {
            QSqlQuery sold;
            if (!db.exec(QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                                        "SaleDate, Staff, Memo) VALUES (:gono, '1개월', '2024-03-01', '2024-03-30', 0, "
                                        "0, :amount, '2024-03-01', '관리자', :memo)"),
                         {{QStringLiteral("gono"), gono},
                          {QStringLiteral("amount"), 90000 + i},
                          {QStringLiteral("memo"), QStringLiteral("%1 님 현금").arg(QString::fromUtf8(names[i % 6]))}},
                         nullptr, &sold))
                return false;
            // The pass id must be read from the query that ran the insert. The query is then
            // released before the next statement on the connection.
            const QVariant pass = db.lastInsertId(sold);
            sold = QSqlQuery();
            if (!db.exec(QStringLiteral("INSERT INTO PassLog (PassNum, Gono, Action, Stamp, Staff, Detail) VALUES "
                                        "(:pass, :gono, '판매', '2024-03-01 10:00:00', '관리자', '1개월')"),
                         {{QStringLiteral("pass"), pass}, {QStringLiteral("gono"), gono}}))
                return false;
        }
        for (int v = 0; v < visitsEach; ++v) {
            // Visits are three days apart starting 2023-01-01, shifted by i % 3. For i = 4 and v =
            // 2 that is 6 + 1 = 7 days, giving 2023-01-08. The weekday text is the same for every
            // date.
            const QDate day = QDate(2023, 1, 1).addDays(v * 3 + i % 3);
            if (!db.exec(QStringLiteral("INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) "
                                        "VALUES (:gono, :week, :date, '09:00:00', '18:00:00')"),
                         {{QStringLiteral("gono"), gono},
                          {QStringLiteral("week"), QStringLiteral("월")},
                          {QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))}}))
                return false;
        }
    }
    if (!db.exec(QStringLiteral("INSERT INTO Damdang (dName, Passwd, Level) VALUES ('관리자', 'x', '마스터')")))
        return false;
    if (!db.commit()) return false;
    // The member table's cursor is refreshed after the commit so it sees the new rows.
    dm().DbGomast.refresh();
    return true;
}

// Edits the first row of the setup table. The chain stops at the first step that fails, including
// when the table has no row.
bool MaintenanceFixture::setSetup(const QString& field, const QVariant& value)
{
    Table& setup = dm().DbSetUp;
    return setup.first() && setup.edit() && setup.field(field).setValue(value) && setup.post();
}
