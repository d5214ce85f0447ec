// The quick check of the table files: damage named by file, and a check out of time stopped.
#include "StoreFixture.h"
#include "TableCheck.h"

#include <QFile>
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
    Database& db = fx.dm().database;
    QVERIFY(db.begin());
    for (int i = 0; i < 3000; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Gomast (Gono, gName, Juso1) VALUES (:gono, '김민준', :juso)"),
                        {{QStringLiteral("gono"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                         {QStringLiteral("juso"), QStringLiteral("서울 강남구 역삼동 %1번지").arg(i)}}));
    QVERIFY(db.commit());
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

    QFile file(fx.dataFile(QStringLiteral("Gomast.DB")));
    QVERIFY(file.size() > 40 * 4096);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((file.size() / 4096 / 2) * 4096));
    QVERIFY(file.write(QByteArray(4096, char(0x5a))) == 4096);
    file.close();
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
