// A restore on one desk while a second desk, another process, checks members on the same data
// folder: the second desk refuses during the restore, then records on the restored data.
#include "DataBackup.h"
#include "DataRestore.h"
#include "DeskLocks.h"
#include "MaintenanceFixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {
int visitRows(Database& db, const QString& gono)
{
    QSqlQuery q;
    if (!db.exec(QStringLiteral("SELECT COUNT(*) FROM InOut WHERE Gono = :gono"), {{QStringLiteral("gono"), gono}},
                 nullptr, &q) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

// Reads the helper's lines as they come until done() says so or the time is up.
bool readUntil(QProcess& desk, QStringList* lines, const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        if (!desk.canReadLine() && !desk.waitForReadyRead(100) && desk.state() == QProcess::NotRunning) return done();
        while (desk.canReadLine())
            lines->append(QString::fromUtf8(desk.readLine()).trimmed());
    }
    return true;
}
} // namespace

class TestRestoreTwoDesks : public QObject
{
    Q_OBJECT
private slots:
    void theOtherDeskWaitsAndGoesOnWithTheRestoredData();
};

void TestRestoreTwoDesks::theOtherDeskWaitsAndGoesOnWithTheRestoredData()
{
    MaintenanceFixture fx;
    QVERIFY(fx.store.isReady());
    QVERIFY(fx.addSampleData(2, 3));
    QVERIFY(fx.setSetup(QStringLiteral("ReadStart"), 1));
    QVERIFY(fx.setSetup(QStringLiteral("ReadEnd"), 5));
    QVERIFY(fx.setSetup(QStringLiteral("VisitChk"), true));
    QString archive, error;
    QVERIFY2(DataBackup().run(fx.dataDir(), QString(), DataBackup::Kind::Backup, &archive, &error) == 9,
             qPrintable(error));
    const int archived1 = visitRows(fx.dm().database, QStringLiteral("00001"));
    const int archived2 = visitRows(fx.dm().database, QStringLiteral("00002"));
    QCOMPARE(archived1, 3);

    const int afterReopen = 6;
    QProcess desk;
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start(QStringLiteral(SECOND_DESK_HELPER), {fx.dataDir(), QString::number(afterReopen)});
    QStringList lines;
    QVERIFY2(readUntil(desk, &lines, [&] { return lines.count(QStringLiteral("recorded 00002")) >= 2; }, 10000),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // The second desk is there and recording before the restore starts.
    QVERIFY(visitRows(fx.dm().database, QStringLiteral("00001")) > archived1);
    QCOMPARE(fx.dm().database.desks()->otherDesks(), 1);

    DataRestore restore(&fx.dm());
    QCOMPARE(restore.unpack(archive, fx.dataDir(), &error), 9);
    QVERIFY2(restore.reopen(&error), qPrintable(error));
    QVERIFY(!fx.dm().database.desks()->holdsMaintenance());

    QVERIFY2(desk.waitForFinished(20000), qPrintable(lines.join(QLatin1Char('\n'))));
    lines += QString::fromUtf8(desk.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(desk.exitCode(), 0);

    // Closed during the restore, opened again after it; every check that failed meanwhile said
    // why, and nothing else went wrong (no write into replaced files).
    const qsizetype closed = lines.indexOf(QStringLiteral("closed"));
    const qsizetype reopened = lines.indexOf(QStringLiteral("reopened"));
    QVERIFY2(closed > 0 && reopened > closed, qPrintable(lines.join(QLatin1Char('\n'))));
    const QString notice = QStringLiteral("다른 자리에서 자료를 복원하거나 정리하고 있습니다.\r끝나면 자료를 다시 열고 이어서 기록합니다. 잠시 뒤 다시 하세요.").replace(QLatin1Char('\r'), QLatin1Char(' '));
    int refusals = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("error ")) || line.startsWith(QLatin1String("told ")) ||
            line.startsWith(QLatin1String("status "))) {
            QCOMPARE(line.section(QLatin1Char(' '), 1), notice);
            ++refusals;
        }
    }
    QVERIFY(refusals > 0);

    // The restored data plus exactly the checks recorded after the reopening.
    const QStringList after = lines.mid(reopened + 1);
    QCOMPARE(visitRows(fx.dm().database, QStringLiteral("00001")),
             archived1 + int(after.count(QStringLiteral("recorded 00001"))));
    QCOMPARE(visitRows(fx.dm().database, QStringLiteral("00002")),
             archived2 + int(after.count(QStringLiteral("recorded 00002"))));
    QCOMPARE(int(after.filter(QStringLiteral("recorded ")).size()), afterReopen);
}

QTEST_MAIN(TestRestoreTwoDesks)
#include "TestRestoreTwoDesks.moc"
