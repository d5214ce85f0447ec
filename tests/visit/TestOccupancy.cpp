/*
 * Tests Occupancy, which counts who is inside and how many visits fall on a given day, and lists
 * the members inside at a given moment with how long ago they entered. Each test builds a
 * StoreFixture, adds members and InOut rows, then builds Occupancy over the fixture's database.
 * The day and the moment are passed in on every call, so results never depend on the real clock.
 * Further tests cover the query plan of the counts statement, the TFrmInside window built on
 * Occupancy, the elapsed-time text and the two CheckSound samples.
 */
#include "CheckSound.h"
#include "Occupancy.h"
#include "SchemaUpgrade.h"
#include "StoreFixture.h"
#include "TFrmInside.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {

// The fixed day for every count and list; addRows writes T as this day and Y as the day before, so
// its two date strings must move with this value.
const QDate kToday(2026, 3, 10);

// "gono|date|in|out" with T for today and Y for yesterday.
void addRows(StoreFixture& fx, const QStringList& rows)
{
    for (const QString& row : rows) {
        // split keeps empty parts, so a row with no exit time such as "00001|T|09:00:00|" still
        // gives four fields and p[3] is an empty exit.
        QStringList p = row.split('|');
        // Only T and Y are replaced; any other text in the date field is stored as the literal
        // date.
        p[1] = p[1] == "T" ? "2026-03-10" : p[1] == "Y" ? "2026-03-09" : p[1];
        QVERIFY(fx.addVisit(p[0], p[1], p[2], p[3]) > 0);
    }
}

// Keeps the order insideNow returned, so comparing the result checks the order of the list as well
// as who is in it.
QStringList insideNumbers(const QList<Occupancy::Inside>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.gono;
    return out;
}

} // namespace

class TestOccupancy : public QObject
{
    Q_OBJECT
private slots:
    void countsAndListFollowTheNewestRowOfToday_data();
    void countsAndListFollowTheNewestRowOfToday();
    void listNamesAndHowLongAgo();
    void countsUseTheVisitIndexes();
    void doubleClickChoosesTheMember();
    void agoText_data();
    void agoText();
    void theTwoSoundsDiffer();
};

void TestOccupancy::countsAndListFollowTheNewestRowOfToday_data()
{
    // inside counts members whose newest row of the day is an open entry; visits counts every row
    // dated that day, so one member entering twice gives 2.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("inside");
    QTest::addColumn<int>("visits");
    QTest::addColumn<QStringList>("list"); // in entry-time order
    QTest::newRow("no visits at all") << QStringList() << 0 << 0 << QStringList();
    QTest::newRow("open entry") << QStringList{"00001|T|09:00:00|"} << 1 << 1 << QStringList{"00001"};
    QTest::newRow("closed entry") << QStringList{"00001|T|09:00:00|11:00:00"} << 0 << 1 << QStringList();
    QTest::newRow("exit-only row") << QStringList{"00001|T||11:00:00"} << 0 << 1 << QStringList();
    // An entry still open from the day before is never counted; only rows dated today take part.
    QTest::newRow("yesterday's open entry") << QStringList{"00001|Y|09:00:00|"} << 0 << 0 << QStringList();
    // An exit-only row today with yesterday's entry open leaves nobody inside, yet that exit row
    // is one of today's visits.
    QTest::newRow("yesterday open, exit-only today")
        << QStringList{"00001|Y|20:00:00|", "00001|T||08:00:00"} << 0 << 1 << QStringList();
    // A second entry allowed by the settings, then the exit closes the newer one only.
    QTest::newRow("entered twice, left once")
        << QStringList{"00001|T|09:00:00|", "00001|T|10:00:00|12:00:00"} << 0 << 2 << QStringList();
    // After leaving and coming back the newest row is open again, so the member is inside and both
    // rows are visits.
    QTest::newRow("back after leaving") << QStringList{"00001|T|09:00:00|10:00:00", "00001|T|13:00:00|"} << 1 << 2
                                        << QStringList{"00001"};
    // The list is ordered by entry time, 08:30 before 11:00, not by writing order; 00003 left
    // today and its row from the day before is ignored, giving 3 visits.
    QTest::newRow("several members, by entry time")
        << QStringList{"00002|T|11:00:00|", "00001|T|08:30:00|", "00003|T|09:15:00|10:00:00", "00003|Y|07:00:00|"} << 2
        << 3 << QStringList{"00001", "00002"};
}

void TestOccupancy::countsAndListFollowTheNewestRowOfToday()
{
    QFETCH(QStringList, rows);
    QFETCH(int, inside);
    QFETCH(int, visits);
    QFETCH(QStringList, list);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Every member number used by the data rows gets a customer, so no row lacks its member.
    for (const char* gono : {"00001", "00002", "00003"})
        fx.addCustomer(gono, gono);
    addRows(fx, rows);
    // Confirms every data row was stored, so a failed insert cannot pass as a counting result.
    QCOMPARE(fx.visitCount("00001") + fx.visitCount("00002") + fx.visitCount("00003"), int(rows.size()));

    Occupancy occupancy(&fx.dm().database);
    Occupancy::Counts counts;
    QString error;
    // counts is asked only for the day; on failure the error text becomes the failure message.
    QVERIFY2(occupancy.counts(kToday, &counts, &error), qPrintable(error));
    QCOMPARE(counts.inside, inside);
    QCOMPARE(counts.visits, visits);
    QList<Occupancy::Inside> now;
    // 14:00 falls after every entry time in the data, so the list does not depend on the moment
    // passed in.
    QVERIFY2(occupancy.insideNow(QDateTime(kToday, QTime(14, 0)), &now, &error), qPrintable(error));
    QCOMPARE(insideNumbers(now), list);
}

void TestOccupancy::listNamesAndHowLongAgo()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // The key returned for the new customer is compared with the customerKey that insideNow
    // reports.
    const int key = fx.addCustomer("00001", "김하나");
    fx.addCustomer("00002", "이둘");
    // 00009 has no customer row, which checks that a visit without a member is still listed.
    addRows(fx, {"00002|T|10:44:30|", "00001|T|08:30:00|", "00009|T|09:00:00|"});
    Occupancy occupancy(&fx.dm().database);
    QList<Occupancy::Inside> rows;
    QString error;
    QVERIFY(occupancy.insideNow(QDateTime(kToday, QTime(10, 45)), &rows, &error));
    // Entry times 08:30, 09:00 and 10:44:30 give this order.
    QCOMPARE(insideNumbers(rows), QStringList({"00001", "00009", "00002"}));
    QCOMPARE(rows[0].name, QStringLiteral("김하나"));
    QCOMPARE(rows[0].customerKey.toInt(), key);
    // 10:45 minus 08:30 is 8100 seconds, that is 2 hours 15 minutes.
    QCOMPARE(Occupancy::agoText(rows[0].secondsAgo), QStringLiteral("2시간 15분 전"));
    // 10:45:00 minus 10:44:30 is 30 seconds, under a minute, so the text for just now is shown.
    QCOMPARE(Occupancy::agoText(rows[2].secondsAgo), QStringLiteral("방금"));
    // A visit whose member was deleted on another desk is still somebody inside.
    QVERIFY(rows[1].name.isEmpty());
    // Either an invalid or a null key is accepted for the member that is missing.
    QVERIFY(!rows[1].customerKey.isValid() || rows[1].customerKey.isNull());
}

void TestOccupancy::countsUseTheVisitIndexes()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // EXPLAIN QUERY PLAN and its detail text belong to the SQLite file engine, so the server
    // engine is skipped.
    if (fx.dm().database.isServer()) QSKIP("the plan read here is the file engine's");
    QString error;
    bool added = false;
    // The first call may add the indexes; the second must succeed and report that nothing was
    // added.
    QVERIFY2(SchemaUpgrade::addSpeedIndexes(fx.dir().dataDir(), &added, &error), qPrintable(error));
    // A second desk on the same folder finds it there.
    QVERIFY2(SchemaUpgrade::addSpeedIndexes(fx.dir().dataDir(), &added, &error), qPrintable(error));
    QVERIFY(!added);
    QSqlQuery plan;
    // The counts statement is run with the plan prefix, binding :today so its parameters still
    // resolve.
    QVERIFY2(fx.dm().database.exec("EXPLAIN QUERY PLAN " + Occupancy::countsStatement(), {{"today", "2026-03-10"}},
                                   &error, &plan),
             qPrintable(error));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    const QString text = steps.join('\n');
    QVERIFY2(text.contains(SchemaUpgrade::VisitDateIndex), qPrintable(text));
    // Both the visit-date index and the member-and-date index must appear in the plan.
    QVERIFY2(text.contains("iGono_Gdate"), qPrintable(text));
    // Every step searches an index; none reads the whole table.
    for (const QString& step : steps)
        QVERIFY2(!step.startsWith("SCAN") || step == "SCAN CONSTANT ROW", qPrintable(text));
}

void TestOccupancy::doubleClickChoosesTheMember()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "김하나");
    fx.addCustomer("00002", "이둘");
    addRows(fx, {"00002|T|10:00:00|", "00001|T|08:30:00|"});
    QString chosen;
    // The callback receives the member number of the row chosen; here it is captured into chosen.
    TFrmInside window(&fx.dm().database, [&](const QString& gono) { chosen = gono; });
    // The moment 11:00 makes the elapsed-time column predictable.
    window.refresh(QDateTime(kToday, QTime(11, 0)));
    auto* grid = window.findChild<QTableWidget*>("grdInside");
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    // Row 1 is 00002, entered at 10:00 after 00001 at 08:30; column 1 holds the name.
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("이둘"));
    // Column 3 holds the elapsed time: 11:00 minus 10:00 is exactly 1 hour, shown with 0 minutes.
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("1시간 0분 전"));
    // Emitting the grid's own signal on column 0 of row 1 must hand that row's member number to
    // the callback.
    emit grid->cellDoubleClicked(1, 0);
    QCOMPARE(chosen, QStringLiteral("00002"));

    // Nobody inside: the list says so.
    window.refresh(QDateTime(kToday.addDays(1), QTime(9, 0)));
    QCOMPARE(grid->rowCount(), 0);
    // An empty grid is paired with the nobodyInside text in the message label.
    QCOMPARE(window.findChild<QLabel*>("dspMessage")->text(), Occupancy::nobodyInside());
}

void TestOccupancy::agoText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 59 seconds is under one minute, so the just-now text is shown.
    QTest::newRow("under a minute") << qint64(59) << "방금";
    // 3599 seconds give 59 minutes; the leftover 59 seconds are dropped, not rounded up to an
    // hour.
    QTest::newRow("minutes") << qint64(60 * 59 + 59) << "59분 전";
    // Exactly one hour still shows its minutes, as 0.
    QTest::newRow("an hour") << qint64(3600) << "1시간 0분 전";
    // 46861 seconds are 13 hours, 1 minute and 1 second; the second is dropped and hours are not
    // folded into days.
    QTest::newRow("long") << qint64(13 * 3600 + 61) << "13시간 1분 전";
}

void TestOccupancy::agoText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(Occupancy::agoText(seconds), text);
}

void TestOccupancy::theTwoSoundsDiffer()
{
    // samples returns the raw bytes of each kind of sound.
    const QByteArray ok = CheckSound::samples(CheckSound::Kind::Recorded);
    const QByteArray no = CheckSound::samples(CheckSound::Kind::Refused);
    // Short (well under half a second each), not silent, and not the same sound.
    QVERIFY(ok.size() > 0 && ok.size() < CheckSound::SampleRate);
    QVERIFY(no.size() > 0 && no.size() < CheckSound::SampleRate);
    QVERIFY(ok != no);
    // Fewer than half the bytes are zero, so the sample is not mostly silence.
    QVERIFY(ok.count('\0') < ok.size() / 2);
    // The speaker plays through the sound module beside the program (here: beside the test).
    // Without any sound device (the tests run with none) playing is quietly nothing.
    SpeakerSound speaker;
    QString error;
    // prepare must succeed even with no sound device present.
    QVERIFY2(speaker.prepare(&error), qPrintable(error));
    // Both calls must return without failing; nothing is checked about what is heard.
    speaker.play(CheckSound::Kind::Recorded);
    speaker.play(CheckSound::Kind::Refused);
}

// QTEST_MAIN creates the application and runs every private slot of the class as a test.
QTEST_MAIN(TestOccupancy)
#include "TestOccupancy.moc"
