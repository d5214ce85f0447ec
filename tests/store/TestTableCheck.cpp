// The check of the table files: damage named by file, a check out of time stopped, and a round of
// checks that goes on from where it stopped until it finds damage deep in a big file.
#include "DataFolder.h"
#include "Schema.h"
#include "StoreEngine.h"
#include "StoreFixture.h"
#include "TableCheck.h"

#include <QDirIterator>
#include <QTest>

namespace {
QString where(const TableCheck::Position& at)
{
    return QStringLiteral("%1 stage %2 %3:%4%5 (in pieces: %6)")
        .arg(at.file)
        .arg(at.stage)
        .arg(at.keyType, at.key, at.strict ? QStringLiteral(" strict") : QString(), at.inPieces.join(u' '));
}
} // namespace

class TestTableCheck : public QObject
{
    Q_OBJECT
private slots:
    void soundDamagedAndOutOfTime();
    void roundGoesOnUntilItFindsTheDamage();
    void roundOfTheEngine();
};

void TestTableCheck::soundDamagedAndOutOfTime()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    if (fx.dm().database.isServer()) QSKIP("table files only");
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

void TestTableCheck::roundGoesOnUntilItFindsTheDamage()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    if (fx.dm().database.isServer()) QSKIP("table files only");
    QVERIFY(addManyCustomers(fx.dm().database, 3000));
    fx.dm().closeAll();
    fx.dm().closeDatabase();
    const QString folder = fx.dir().dataDir();

    // With time enough, one run reads the whole round.
    const TableCheck::Result whole = TableCheck::resume(folder);
    QVERIFY(whole.damage.isEmpty());
    QVERIFY(whole.unfinished.isEmpty());
    QCOMPARE(whole.checked.size(), int(Schema::all().size()));

    // Each run now has time for a single short step, as a desk that is started cold each morning
    // and checks for a moment: the damage sits in the middle of the customers' file.
    QVERIFY(overwriteMiddlePage(fx.dataFile(QStringLiteral("Gomast.DB"))));
    QStringList steps;
    TableCheck::Result found;
    for (int run = 0; run < 1000 && found.damage.isEmpty(); ++run) {
        const TableCheck::Position before = TableCheck::savedPosition(folder);
        found = TableCheck::resume(folder, 0, 0);
        const TableCheck::Position after = TableCheck::savedPosition(folder);
        steps << where(after);
        // Every run moves on from where the last one stopped.
        QVERIFY2(where(after) != where(before), qPrintable(steps.join(QLatin1Char('\n'))));
        if (found.damage.isEmpty()) QCOMPARE(found.unfinished.size() + found.checked.size(), 1);
    }
    QCOMPARE(found.damage.size(), 1);
    QCOMPARE(found.damage.first().fileName, QStringLiteral("Gomast.DB"));
    QVERIFY(!found.damage.first().detail.isEmpty());
    // Found by reading the file in pieces, over several runs that each stopped unfinished.
    QVERIFY(TableCheck::savedPosition(folder).inPieces.contains(QStringLiteral("Gomast.DB")));
    QVERIFY2(steps.filter(QStringLiteral("Gomast.DB stage")).size() > 2, qPrintable(steps.join(QLatin1Char('\n'))));
    // The round goes on with the next file.
    QCOMPARE(TableCheck::savedPosition(folder).file, QStringLiteral("InOut.DB"));
}

void TestTableCheck::roundOfTheEngine()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    const QString location = DataFolder::path();
    const TableCheck::Result result = StoreEngine::forLocation(location)->checkTables(location);
    QVERIFY(result.damage.isEmpty());
    QVERIFY(result.unfinished.isEmpty());
    QStringList marks;
    for (QDirIterator it(fx.dir().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() == QLatin1String("table-check")) marks << path;
    }
    if (fx.dm().database.isServer()) {
        // The server checks its own tables: nothing is read, found or kept here.
        QVERIFY(result.checked.isEmpty());
        QVERIFY2(marks.isEmpty(), qPrintable(marks.join(u' ')));
    } else {
        QCOMPARE(result.checked.size(), int(Schema::all().size()));
        QCOMPARE(marks, QStringList{TableCheck::positionFile(location)});
    }
}

QTEST_GUILESS_MAIN(TestTableCheck)
#include "TestTableCheck.moc"
