// A table file found damaged takes no more writes, while the rest reads and writes on; and a
// commit that fails part-way on a full disk leaves no super-journal behind.
#include "Schema.h"
#include "StoreFixture.h"
#include "TableCheck.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool addManyVisits(Database& db, int count)
{
    return db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) "
                                  "SELECT printf('%06d', i % 3000), '월', '2024-03-01', '09:00:00', '18:00:00' FROM n")
                       .arg(count));
}

QStringList superJournals(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
}
} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT
private slots:
    void damagedFileTakesNoMoreWrites_data();
    void damagedFileTakesNoMoreWrites();
    void failedCommitLeavesNoSuperJournal();
};

void TestDamagedFiles::damagedFileTakesNoMoreWrites_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("member file") << "Gomast"
                                 << "고객 자료 파일(Gomast.DB)이 손상되었습니다. 백업에서 복구하세요.";
    QTest::newRow("visit file") << "InOut"
                                << "방문 기록 파일(InOut.DB)이 손상되었습니다. 백업에서 복구하세요.";
}

void TestDamagedFiles::damagedFileTakesNoMoreWrites()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QVERIFY(addManyCustomers(db, 3000));
    QVERIFY(addManyVisits(db, 3000));
    const TableDef& def = *Schema::byName(table);
    const QString path = fx.dataFile(def.fileName);
    fx.dm().closeAll();
    fx.dm().closeDatabase();
    QVERIFY(overwriteMiddlePage(path));
    QString error;
    QVERIFY2(fx.dm().openAll(&error), qPrintable(error));

    // Known to be damaged, as the start-up check or a rebuild finds it.
    const TableCheck::Result found = TableCheck::run(fx.dir().dataDir());
    QCOMPARE(found.damage.size(), 1);
    QCOMPARE(found.damage.first().fileName, def.fileName);
    db.markDamaged(def.fileName);
    QCOMPARE(db.damagedFiles(), QStringList{def.fileName});
    const QByteArray damaged = contents(path);

    // A statement, a transaction that writes the sound file first, and a row of the data module.
    QVERIFY(!db.exec(QStringLiteral("UPDATE %1 SET Gono = Gono || 'x' WHERE Num = 7").arg(table), {}, &error));
    QCOMPARE(error, message);
    QVERIFY(db.begin(&error));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (1, '안녕하세요')")));
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM %1 WHERE Num < 10").arg(table), {}, &error));
    QCOMPARE(error, message);
    db.rollback();
    Table& rows = table == QLatin1String("Gomast") ? fx.dm().DbGomast : fx.dm().DbVisit;
    QVERIFY(fx.dm().DbGomast.first());
    QVERIFY(rows.append());
    QVERIFY(rows.field("Gono").setAsString(QStringLiteral("777777")));
    QVERIFY(!rows.post());
    QCOMPARE(rows.lastError(), message);
    rows.cancel();
    QVERIFY(fx.dm().DbGomast.first());
    QVERIFY(fx.dm().DbGomast.edit() && fx.dm().DbGomast.field("gName").setAsString(QStringLiteral("바뀐이름")));
    QCOMPARE(fx.dm().DbGomast.post(), table != QLatin1String("Gomast"));
    fx.dm().DbGomast.cancel();
    QCOMPARE(contents(path), damaged);

    // The rest reads and writes on.
    QSqlQuery q;
    QVERIFY(db.exec(QStringLiteral("SELECT COUNT(*) FROM Damdang"), {}, nullptr, &q) && q.next());
    QVERIFY2(db.exec(QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (1, '또 오세요')"), {}, &error),
             qPrintable(error));
    QCOMPARE(db.damagedFiles(), QStringList{def.fileName});
}

// The disk fills up just as the commit of a check (a visit row and the member's count) writes
// the member file's journal: the engine has made the super-journal that ties the files'
// journals together, but no journal names it yet.
void TestDamagedFiles::failedCommitLeavesNoSuperJournal()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QVERIFY(addManyCustomers(db, 50));
    QVERIFY(addManyVisits(db, 200));
    const QString folder = fx.dir().dataDir();
    const int visitsBefore = fx.visitCount(QStringLiteral("000001"));

    QString error;
    QVERIFY(db.begin(&error));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO InOut (Gono, GWeek, GDate, INTime) VALUES ('000001', '금', "
                                   "'2024-03-15', '09:30:00')")));
    QVERIFY(db.exec(QStringLiteral("UPDATE Gomast SET Incount = COALESCE(Incount, 0) + 1 WHERE Gono = '000001'")));
    const qint64 journal = QFileInfo(fx.dataFile(QStringLiteral("Gomast.DB-journal"))).size();
    QVERIFY(journal > 0);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = rlim_t(journal);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool committed = db.commit(&error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!committed);
    // What the full disk left: the super-journal of the commit.
    QVERIFY2(!superJournals(folder).isEmpty(), qPrintable(error));

    db.rollback();
    QCOMPARE(superJournals(folder), QStringList());
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(fx.visitCount(QStringLiteral("000001")), visitsBefore);
    QVERIFY2(db.begin(&error) && addManyVisits(db, 10) && db.commit(&error), qPrintable(error));
}

QTEST_MAIN(TestDamagedFiles)
#include "TestDamagedFiles.moc"
