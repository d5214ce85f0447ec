// Desks on one data folder: each DeskLocks stands for a desk, as each holds its own file locks.
#include "DeskLocks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDeskLocks : public QObject
{
    Q_OBJECT
private slots:
    void desksCountEachOtherAndForgetEndedOnes();
    void writesStopForACopyAndForMaintenance_data();
    void writesStopForACopyAndForMaintenance();
    void maintenanceWaitsForWritesUnderWay();
    void maintenanceNeedsTheOtherDesksClosed();
    void theMaintainingDeskWritesOnItsOwnData();
};

void TestDeskLocks::desksCountEachOtherAndForgetEndedOnes()
{
    QTemporaryDir dir;
    // Three DeskLocks on one folder stand for three desks.
    DeskLocks a(dir.path()), b(dir.path()), c(dir.path());
    QVERIFY(a.attach());
    // A desk counts only the others, never itself.
    QCOMPARE(a.otherDesks(), 0);
    QVERIFY(b.attach());
    QVERIFY(c.attach());
    QCOMPARE(a.otherDesks(), 2);
    QCOMPARE(b.otherDesks(), 2);

    // A desk that ended without detaching (killed) leaves its file but not its lock.
    const QString left = QDir(DeskLocks::lockFolder(dir.path())).filePath(QStringLiteral("gone-1-abc.desk"));
    QFile file(left);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    c.detach();
    QCOMPARE(a.otherDesks(), 1);
    // After c detaches and a counts, only b is left, and the unlocked leftover file is gone.
    QVERIFY(!QFile::exists(left));
}

void TestDeskLocks::writesStopForACopyAndForMaintenance_data()
{
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<QString>("notice");
    QTest::newRow("backup") << false << QStringLiteral("다른 자리에서 자료를 백업하고 있어 기록하지 못했습니다.\r잠시 뒤 다시 하세요.");
    QTest::newRow("restore or rebuild") << true << QStringLiteral("다른 자리에서 자료를 복원하거나 정리하고 있습니다.\r끝나면 자료를 다시 열고 이어서 기록합니다. 잠시 뒤 다시 하세요.");
}

void TestDeskLocks::writesStopForACopyAndForMaintenance()
{
    QFETCH(bool, maintenance);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    DeskLocks a(dir.path()), b(dir.path());
    QString error;
    QVERIFY(b.beginWrite(&error));
    // Writing works before any copy or maintenance starts.
    b.endWrite();

    QVERIFY(maintenance ? a.beginMaintenance(100, 100, &error) : a.beginCopy(100, &error));
    // Only maintenance is reported to other desks as maintenance; a copy still stops their writes.
    QCOMPARE(b.maintenanceElsewhere(), maintenance);
    QVERIFY(!b.beginWrite(&error));
    // The notice for each case has its exact text, with \r as the line break.
    QCOMPARE(error, notice);

    a.end();
    QVERIFY(!b.maintenanceElsewhere());
    QVERIFY2(b.beginWrite(&error), qPrintable(error));
    b.endWrite();
}

void TestDeskLocks::maintenanceWaitsForWritesUnderWay()
{
    QTemporaryDir dir;
    DeskLocks a(dir.path()), b(dir.path());
    QString error;
    QVERIFY(b.beginWrite(&error));
    // A write already under way on b refuses maintenance, with a message.
    QVERIFY(!a.beginMaintenance(200, 0, &error));
    QVERIFY(!error.isEmpty());
    // Refused, and nothing of it is left holding: the writer goes on, then maintenance can start.
    QVERIFY(!b.maintenanceElsewhere());
    b.endWrite();
    QVERIFY2(a.beginMaintenance(200, 0, &error), qPrintable(error));
    QVERIFY(a.holdsMaintenance());
    a.end();
}

void TestDeskLocks::maintenanceNeedsTheOtherDesksClosed()
{
    QTemporaryDir dir;
    DeskLocks a(dir.path()), b(dir.path());
    QVERIFY(b.attach());
    QString error;
    QVERIFY(!a.beginMaintenance(100, 200, &error));
    // The message gives the number of other desks still attached; here that is one.
    QVERIFY2(error.contains(QStringLiteral("1곳")), qPrintable(error));
    QVERIFY(!b.maintenanceElsewhere());

    // The other desk sees it, closes its tables, and the maintenance goes on.
    b.detach();
    QVERIFY2(a.beginMaintenance(100, 200, &error), qPrintable(error));
    QVERIFY(b.maintenanceElsewhere());
    // The other desk sees the maintenance and stays detached.
    QVERIFY(!b.attached());
    a.end();
}

void TestDeskLocks::theMaintainingDeskWritesOnItsOwnData()
{
    QTemporaryDir dir;
    DeskLocks a(dir.path());
    QString error;
    QVERIFY(a.beginMaintenance(100, 100, &error));
    QVERIFY(!a.maintenanceElsewhere());
    // A desk's own maintenance does not stop its own writes.
    QVERIFY(a.beginWrite(&error));
    a.endWrite();
    QVERIFY(a.holdsMaintenance());
    a.end();
    // end() releases maintenance.
    QVERIFY(!a.holdsMaintenance());
}

QTEST_GUILESS_MAIN(TestDeskLocks)
#include "TestDeskLocks.moc"
