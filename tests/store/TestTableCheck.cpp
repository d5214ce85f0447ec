// The quick check of the table files: damage named by file, and a check out of time stopped.
#include "StoreFixture.h"
#include "TableCheck.h"

#include <QTest>

class TestTableCheck : public QObject
{
    Q_OBJECT
private slots:
    void soundDamagedAndOutOfTime();
};

void TestTableCheck::soundDamagedAndOutOfTime()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    QVERIFY(addManyCustomers(fx.dm().database, 3000));
    fx.dm().closeAll();
    fx.dm().closeDatabase();
    const QString folder = fx.dir().dataDir();

    TableCheck::Result sound = TableCheck::run(folder);
    QVERIFY(sound.damage.isEmpty());
    QVERIFY(sound.unfinished.isEmpty());

    // No time at all: the big file is left unchecked, and that is not damage.
    const TableCheck::Result hurried = TableCheck::run(folder, 0);
    QVERIFY(hurried.unfinished.contains(QStringLiteral("Gomast.DB")));
    QVERIFY(hurried.damage.isEmpty());

    QVERIFY(overwriteMiddlePage(fx.dataFile(QStringLiteral("Gomast.DB"))));
    const TableCheck::Result damaged = TableCheck::run(folder);
    QCOMPARE(damaged.damage.size(), 1);
    QCOMPARE(damaged.damage.first().fileName, QStringLiteral("Gomast.DB"));
    QVERIFY(!damaged.damage.first().detail.isEmpty());
    const QString text = TableCheck::message(damaged.damage);
    QVERIFY(text.contains(QStringLiteral("Gomast.DB: ")));
    QVERIFY(text.contains(QStringLiteral("자료복구")));
}

QTEST_GUILESS_MAIN(TestTableCheck)
#include "TestTableCheck.moc"
