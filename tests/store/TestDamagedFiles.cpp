// A table file found damaged takes no more writes, while the rest reads and writes on.
#include "Schema.h"
#include "StoreFixture.h"
#include "TableCheck.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>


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
} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT
private slots:
    void damagedFileTakesNoMoreWrites_data();
    void damagedFileTakesNoMoreWrites();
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

QTEST_MAIN(TestDamagedFiles)
#include "TestDamagedFiles.moc"
