/*
 * Tests PassLists, which opens lists of members' passes on the analysis query: passes about to run
 * out, passes that have run out, and passes sold in a period. Each case builds its members and
 * passes in a fresh fixture and opens a list with a fixed day in Params. It then compares the rows
 * read back as pipe-joined field values. ConditionBuilder conditions narrow a list, and
 * openMailing derives a mailing list of the same members on DmQuery. sumsBy groups the open sales
 * list through a second query and leaves the list itself in place.
 */
#include "AnalysisFixture.h"
#include "ConditionBuilder.h"
#include "PassLists.h"
#include "uQuerySQL.h"

#include <QTest>

// One pass of a case: kind, start, end ("" for none), visits sold, visits left.
struct PassRow
{
    // An empty end marks a visit pass, which lasts until its visits are used. A kind such as
    // 20회/1개월 has both an end date and visits.
    QString kind, start, end;
    int visits = 0, left = 0;
};
// Lets QList<PassRow> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<PassRow>)

namespace {
// The day the lists are asked for.
const QDate kToday(2026, 3, 5);

// Walks the whole result from its first row; an empty result gives an empty list. Each row becomes
// its fields' text joined by '|', so an empty value leaves an empty slot, as in "00002|".
QStringList rowsOf(Query& q, const QStringList& fields)
{
    QStringList out;
    for (bool more = q.first(); more; more = q.next()) {
        QStringList values;
        for (const QString& f : fields)
            values << q.field(f).asString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// 00001 last came on 2026-03-01, the date a used-up visit pass takes as its end. 00003 refuses
// mail, unlike the other two.
void addMembers(AnalysisFixture& f)
{
    f.addMember(
        {{"Gono", "00001"}, {"gName", "가영"}, {"HP", "010-1111-2222"}, {"Dmyn", "허용"}, {"LastDate", "2026-03-01"}});
    f.addMember({{"Gono", "00002"}, {"gName", "나래"}, {"HP", "010-3333-4444"}, {"Dmyn", "허용"}});
    f.addMember({{"Gono", "00003"}, {"gName", "다솜"}, {"Dmyn", "거부"}});
}

// days sets the window before or after today. visits is the most visits left that still counts as
// running out.
PassLists::Params params(int days, int visits = 3)
{
    PassLists::Params p;
    p.today = kToday;
    p.days = days;
    p.visits = visits;
    return p;
}
} // namespace

// Each slot is a test run by QTEST_MAIN; the _data slots feed rows to their namesakes.
class TestPassLists : public QObject
{
    Q_OBJECT
private slots:
    void expiringList_data();
    void expiringList();
    void expiredList_data();
    void expiredList();
    void conditionsSortingAndMailingApply();
    void salesOfThePeriodWithSumsByKindAndStaff();
};

void TestPassLists::expiringList_data()
{
    QTest::addColumn<QList<PassRow>>("passes");
    QTest::addColumn<QString>("expected"); // "EndDate|VisitsLeft" of member 00001, empty: not listed
    // Today is 2026-03-05; within 7 days is up to 2026-03-12; 3 visits or fewer.
    QTest::newRow("ends in 3 days") << QList<PassRow>{{"1개월", "2026-02-08", "2026-03-08", 0, 0}} << "2026-03-08|0";
    QTest::newRow("ends today") << QList<PassRow>{{"1개월", "2026-02-05", "2026-03-05", 0, 0}} << "2026-03-05|0";
    // Both ends of the seven-day window count: today and 2026-03-12 are in, 2026-03-13 is out.
    QTest::newRow("ends on the 7th day") << QList<PassRow>{{"1개월", "2026-02-12", "2026-03-12", 0, 0}}
                                         << "2026-03-12|0";
    QTest::newRow("ends on the 8th day") << QList<PassRow>{{"1개월", "2026-02-13", "2026-03-13", 0, 0}} << "";
    QTest::newRow("ended yesterday") << QList<PassRow>{{"1개월", "2026-02-04", "2026-03-04", 0, 0}} << "";
    // A later pass starting the next day takes over, so the member is not running out.
    QTest::newRow("renewed after it") << QList<PassRow>{{"1개월", "2026-02-08", "2026-03-08", 0, 0},
                                                        {"1개월", "2026-03-09", "2026-04-08", 0, 0}}
                                      << "";
    // When the renewal itself ends within the window, the member is listed once, with the
    // renewal's end date.
    QTest::newRow("renewal ends soon too: listed once by the renewal")
        << QList<PassRow>{{"1주", "2026-02-27", "2026-03-06", 0, 0}, {"1주", "2026-03-07", "2026-03-10", 0, 0}}
        << "2026-03-10|0";
    // A visit pass still to come also takes over, as long as it has visits left.
    QTest::newRow("a visit pass to come follows on")
        << QList<PassRow>{{"1개월", "2026-02-08", "2026-03-08", 0, 0}, {"10회", "2026-03-09", "", 10, 10}} << "";
    // A pass with no visits left does not carry the member on.
    QTest::newRow("a used-up pass does not follow on")
        << QList<PassRow>{{"1개월", "2026-02-08", "2026-03-08", 0, 0}, {"10회", "2026-03-01", "", 10, 0}}
        << "2026-03-08|0";
    // A visit pass has no end date, so only the visits-left slot is filled. 3 is at the limit, 4
    // is above it, and 0 counts as used up, not running out.
    QTest::newRow("3 visits left") << QList<PassRow>{{"10회", "2026-01-01", "", 10, 3}} << "|3";
    QTest::newRow("4 visits left") << QList<PassRow>{{"10회", "2026-01-01", "", 10, 4}} << "";
    QTest::newRow("no visit left") << QList<PassRow>{{"10회", "2026-01-01", "", 10, 0}} << "";
    QTest::newRow("few visits, renewed") << QList<PassRow>{{"10회", "2026-01-01", "", 10, 2},
                                                           {"10회", "2026-03-04", "", 10, 10}}
                                         << "";
    // A period pass in force past the window covers the member despite few visits.
    QTest::newRow("few visits, a long period pass in force")
        << QList<PassRow>{{"10회", "2026-01-01", "", 10, 2}, {"3개월", "2026-02-01", "2026-04-30", 0, 0}} << "";
    // A combined pass is listed when either its end or its visits qualify, and shows both.
    QTest::newRow("both in one: period ends soon")
        << QList<PassRow>{{"20회/1개월", "2026-02-08", "2026-03-08", 20, 15}} << "2026-03-08|15";
    QTest::newRow("both in one: few visits, far end")
        << QList<PassRow>{{"20회/3개월", "2026-02-08", "2026-05-08", 20, 2}} << "2026-05-08|2";
    // A pass starting after today is not running out.
    QTest::newRow("not started yet") << QList<PassRow>{{"1주", "2026-03-06", "2026-03-10", 0, 0}} << "";
}

void TestPassLists::expiringList()
{
    QFETCH(QList<PassRow>, passes);
    QFETCH(QString, expected);
    AnalysisFixture f;
    addMembers(f);
    for (const PassRow& p : passes)
        f.addPass("00001", p.kind, p.start, p.end, p.visits, p.left);
    // Another member, far from running out, is never listed.
    f.addPass("00002", "1년", "2026-01-01", "2026-12-31", 0, 0);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(PassLists::openList(q, PassLists::Expiring, {}, {}, {}, params(7), nullptr, &error), qPrintable(error));
    const QStringList rows = rowsOf(q, {"Gono", "EndDate", "VisitsLeft"});
    // Only member 00001 can appear, and at most once.
    QCOMPARE(rows, expected.isEmpty() ? QStringList() : QStringList{"00001|" + expected});
}

void TestPassLists::expiredList_data()
{
    QTest::addColumn<QList<PassRow>>("passes");
    QTest::addColumn<QString>("expected"); // EndDate of member 00001, empty: not listed
    // Today is 2026-03-05; within the last 30 days is from 2026-02-03. The member last came on 2026-03-01.
    QTest::newRow("ended yesterday") << QList<PassRow>{{"1개월", "2026-02-04", "2026-03-04", 0, 0}} << "2026-03-04";
    // Thirty days back is still inside; one day earlier is out.
    QTest::newRow("ended 30 days ago") << QList<PassRow>{{"1개월", "2026-01-03", "2026-02-03", 0, 0}} << "2026-02-03";
    QTest::newRow("ended 31 days ago") << QList<PassRow>{{"1개월", "2026-01-02", "2026-02-02", 0, 0}} << "";
    // A pass ending today still runs, so it has not yet expired.
    QTest::newRow("ends today") << QList<PassRow>{{"1개월", "2026-02-05", "2026-03-05", 0, 0}} << "";
    // A renewal, even one starting after today, keeps the member off the list.
    QTest::newRow("renewed, starting later")
        << QList<PassRow>{{"1개월", "2026-02-04", "2026-03-04", 0, 0}, {"1개월", "2026-03-10", "2026-04-09", 0, 0}}
        << "";
    // Only the latest ended pass is listed.
    QTest::newRow("older passes too: listed once by the last")
        << QList<PassRow>{{"1개월", "2026-01-04", "2026-02-03", 0, 0}, {"1개월", "2026-02-04", "2026-03-02", 0, 0}}
        << "2026-03-02";
    // A used-up visit pass has no end date of its own, so the list takes the member's last visit,
    // 2026-03-01.
    QTest::newRow("visits used up: ended at the last visit")
        << QList<PassRow>{{"10회", "2026-01-01", "", 10, 0}} << "2026-03-01";
    QTest::newRow("visits left") << QList<PassRow>{{"10회", "2026-01-01", "", 10, 1}} << "";
}

void TestPassLists::expiredList()
{
    QFETCH(QList<PassRow>, passes);
    QFETCH(QString, expected);
    AnalysisFixture f;
    addMembers(f);
    for (const PassRow& p : passes)
        f.addPass("00001", p.kind, p.start, p.end, p.visits, p.left);
    f.addPass("00002", "1년", "2026-01-01", "2026-12-31", 0, 0);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(PassLists::openList(q, PassLists::Expired, {}, {}, {}, params(30), nullptr, &error), qPrintable(error));
    const QStringList rows = rowsOf(q, {"Gono", "EndDate"});
    QCOMPARE(rows, expected.isEmpty() ? QStringList() : QStringList{"00001|" + expected});
}

void TestPassLists::conditionsSortingAndMailingApply()
{
    AnalysisFixture f;
    addMembers(f);
    // 00001 ends in 3 days, 00002 has one visit left and 00003 ends tomorrow; 00003 refuses mail.
    f.addPass("00001", "1개월", "2026-02-08", "2026-03-08", 0, 0);
    f.addPass("00002", "10회", "2026-01-10", "", 10, 1);
    f.addPass("00003", "1개월", "2026-02-06", "2026-03-06", 0, 0);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(PassLists::openList(q, PassLists::Expiring, {}, "EndDate", "DESC", params(7), nullptr, &error),
             qPrintable(error));
    // A blank end date sorts with the empty dates.
    QCOMPARE(rowsOf(q, {"Gono", "EndDate"}), QStringList({"00001|2026-03-08", "00003|2026-03-06", "00002|"}));

    TMyCollection conditions;
    FieldDef kind;
    kind.name = "Kind";
    kind.type = FieldType::Text;
    // The condition keeps only 1개월 passes, which drops 00002's visit pass.
    QVERIFY(ConditionBuilder::apply(conditions, uQuerySQL::ExpiringKind, kind, "이용권", "1개월", "1개월", &error));
    QVERIFY2(PassLists::openList(q, PassLists::Expiring, conditions, "Gono", "ASC", params(7), nullptr, &error),
             qPrintable(error));
    QCOMPARE(rowsOf(q, {"Gono"}), QStringList({"00001", "00003"}));

    // The mailing list keeps to the members of the list who allow mail, with their end dates.
    Query& mail = f.store.dm().DmQuery;
    // With no condition, 00003 is dropped for refusing mail, and 00002 stays with an empty end
    // date.
    QVERIFY2(PassLists::openMailing(mail, PassLists::Expiring, {}, "Gono", params(7), &error), qPrintable(error));
    QCOMPARE(rowsOf(mail, {"Gono", "gName", "HP", "EndDate"}),
             QStringList({"00001|가영|010-1111-2222|2026-03-08", "00002|나래|010-3333-4444|"}));
    // The same conditions narrow the mailing list to 00001.
    QVERIFY2(PassLists::openMailing(mail, PassLists::Expiring, conditions, "Gono", params(7), &error),
             qPrintable(error));
    QCOMPARE(rowsOf(mail, {"Gono"}), QStringList({"00001"}));

    // A name that is not ours never becomes statement text.
    QVERIFY(!PassLists::openList(q, PassLists::Expiring, {}, "EndDate;DROP", "ASC", params(7), nullptr, &error));
    // The error names the refusal.
    QVERIFY(error.contains("Invalid sort column"));
}

void TestPassLists::salesOfThePeriodWithSumsByKindAndStaff()
{
    AnalysisFixture f;
    addMembers(f);
    // After visits left come amount, sale date and staff. The list picks passes by sale date, so
    // this sale on 2026-02-01 falls one day before firstDay.
    f.addPass("00001", "1개월", "2026-02-01", "2026-02-28", 0, 0, 50000, "2026-02-01", "김직원");
    // Sold on 2026-02-27 for a pass that starts in March; it is listed because the sale date
    // decides.
    f.addPass("00001", "1개월", "2026-03-01", "2026-03-31", 0, 0, 50000, "2026-02-27", "이직원");
    f.addPass("00002", "10회", "2026-03-01", "", 10, 10, 80000, "2026-03-01", "김직원");
    f.addPass("00003", "1개월", "2026-03-02", "2026-04-01", 0, 0, 45000, "2026-03-02", "김직원");
    f.addPass("00009", "1개월", "2026-03-03", "2026-04-02", 0, 0, 50000, "2026-03-03", "이직원"); // member gone
    f.addPass("00002", "10회", "2026-04-01", "", 10, 10, 80000, "2026-04-01", "김직원");          // after the period
    // The sales list takes its period from firstDay and lastDay.
    PassLists::Params p = params(0);
    p.firstDay = "2026-02-02";
    p.lastDay = "2026-03-31";
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    ColumnTitles titles;
    QVERIFY2(PassLists::openList(q, PassLists::Sales, {}, "SaleDate", "ASC", p, &titles, &error), qPrintable(error));
    // A sale whose member is no longer on file is still listed, with an empty name.
    QCOMPARE(rowsOf(q, {"SaleDate", "Gono", "gName", "Kind", "Amount", "Staff"}),
             QStringList({"2026-02-27|00001|가영|1개월|50000|이직원", "2026-03-01|00002|나래|10회|80000|김직원",
                          "2026-03-02|00003|다솜|1개월|45000|김직원", "2026-03-03|00009||1개월|50000|이직원"}));
    // openList fills the titles for the sales columns.
    QCOMPARE(titles.title("Amount"), QStringLiteral("금액"));

    QList<PassLists::GroupSum> byKind, byStaff;
    // sumsBy reads the open list through QrTotal, so the list query keeps its rows.
    QVERIFY2(PassLists::sumsBy(q, f.store.dm().QrTotal, "Kind", "Amount", &byKind, &error), qPrintable(error));
    QVERIFY2(PassLists::sumsBy(q, f.store.dm().QrTotal, "Staff", "Amount", &byStaff, &error), qPrintable(error));
    QCOMPARE(byKind.size(), 2);
    // 1개월 gathers three sales: 50000 + 45000 + 50000 = 145000.
    QCOMPARE(byKind[0].group, QStringLiteral("10회"));
    QCOMPARE(byKind[0].count, 1);
    QCOMPARE(byKind[0].sum, 80000.0);
    QCOMPARE(byKind[1].group, QStringLiteral("1개월"));
    QCOMPARE(byKind[1].count, 3);
    QCOMPARE(byKind[1].sum, 145000.0);
    QCOMPARE(byStaff.size(), 2);
    // The staff split is 125000 and 100000; only the total, 80000 + 145000, is checked.
    QCOMPARE(byStaff[0].sum + byStaff[1].sum, 225000.0);
    const QString summary = PassLists::salesSummary(byKind, byStaff);
    // The summary writes amounts with thousands separators, plus a total line for the 4 sales.
    QVERIFY2(summary.contains("1개월 : 3건  145,000원"), qPrintable(summary));
    QVERIFY2(summary.contains("합계 : 4건  225,000원"), qPrintable(summary));
    // The list itself is still open and whole after its sums.
    QVERIFY(q.isActive());
    QCOMPARE(q.recordCount(), 4);
}

QTEST_MAIN(TestPassLists)
#include "TestPassLists.moc"
