// The desk's words for passes and what it takes as typed, without a window or a store.
#include "PassDesk.h"

#include <QTest>

// Data-driven cases for PassDesk's static helpers: the one-line standing shown for a member's
// passes, the pass-kind list read from table rows, and a pass read from the form's text fields.
class TestPassDesk : public QObject
{
    Q_OBJECT

private slots:
    void standingLine_data();
    void standingLine();
    void kindsAsTyped_data();
    void kindsAsTyped();
    void passAsTyped_data();
    void passAsTyped();
};

namespace {
// Fixed today for every standingLine case, so the day counts in the expected lines stay constant.
const QDate kToday(2027, 1, 19);

// Builds a period pass with no visit count; its id depends only on the start date and falls in
// 1..1000.
Pass period(const QDate& start, const QDate& end)
{
    Pass p;
    p.id = qHash(start.toJulianDay()) % 1000 + 1;
    p.start = start;
    p.end = end;
    return p;
}

// Builds a visit pass with no end date; the id is 900 plus the visits left, e.g. 905 for five
// left.
Pass visits(const QDate& start, int sold, int left)
{
    Pass p;
    p.id = 900 + left;
    p.start = start;
    p.visits = sold;
    p.visitsLeft = left;
    return p;
}
} // namespace

void TestPassDesk::standingLine_data()
{
    QTest::addColumn<QList<Pass>>("passes");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("line");
    const QList<Pass> month{period(QDate(2027, 1, 1), QDate(2027, 1, 31))};
    QTest::newRow("off says nothing") << month << false << "";
    // 2027-01-31 minus today, 2027-01-19, leaves 12 days.
    QTest::newRow("period") << month << true << "만료 2027-01-31 (12일 남음)";
    // Looking uses no visit: the count is what is left now.
    QTest::newRow("visits") << QList<Pass>{visits(QDate(2027, 1, 2), 10, 5)} << true << "잔여 5회";
    QTest::newRow("none") << QList<Pass>{} << true << "이용권 없음";
    // Ended 19 days before today, well past the three grace days the test policy allows, so only
    // the end date is shown.
    QTest::newRow("ended") << QList<Pass>{period(QDate(2026, 12, 1), QDate(2026, 12, 31))} << true
                           << "만료됨 (2026-12-31)";
    // Ended yesterday: three grace days counted from 2027-01-18 reach 2027-01-21, two days after
    // today.
    QTest::newRow("in grace") << QList<Pass>{period(QDate(2026, 12, 19), QDate(2027, 1, 18))} << true
                              << "만료 2027-01-18 (유예 2일 남음)";
    // A visit pass with none left still shows its count rather than reading as ended.
    QTest::newRow("used up") << QList<Pass>{visits(QDate(2027, 1, 2), 10, 0)} << true << "잔여 0회";
    // An old pass and one sold ahead: what comes matters more than what went.
    QTest::newRow("starts later") << QList<Pass>{period(QDate(2026, 11, 1), QDate(2026, 11, 30)),
                                                 period(QDate(2027, 2, 1), QDate(2027, 2, 28))}
                                  << true << "2027-02-01부터 사용";
}

void TestPassDesk::standingLine()
{
    QFETCH(QList<Pass>, passes);
    QFETCH(bool, on);
    QFETCH(QString, line);
    PassPolicy policy;
    policy.enabled = on;
    // Three grace days, which the 'in grace' and 'ended' rows are built around.
    policy.graceDays = 3;
    QCOMPARE(PassDesk::standingLine(passes, kToday, policy), line);
}

void TestPassDesk::kindsAsTyped_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("stored"); // PassKinds::format of the result
    QTest::addColumn<QString>("error");
    // Names and numbers are trimmed, a blank visits cell becomes 0, the thousands comma is dropped
    // and an all-blank row is skipped; format joins fields with tabs and kinds with newlines.
    QTest::newRow("blank rows and numbers")
        << QList<QStringList>{{"  1개월 ", "30", "", "100,000"}, {"", " ", "", ""}, {"10회", "", "10", "50000"}}
        << "1개월\t30\t0\t100000\n10회\t0\t10\t50000"
        << "";
    // An empty row list is accepted and yields an empty kind list.
    QTest::newRow("no rows") << QList<QStringList>{} << ""
                             << "";
    // Errors name the row counting from 1 and quote the cell as it was typed.
    QTest::newRow("a fraction") << QList<QStringList>{{"반달", "15.5", "0", "1"}} << ""
                                << "이용권 종류 1번째 줄: 일수 '15.5'은(는) 올바른 숫자가 아닙니다.";
    // Days accept 0 to 3660, so 99999 is refused by range rather than as a bad number.
    QTest::newRow("days beyond ten years") << QList<QStringList>{{"평생", "99999", "0", "1"}} << ""
                                           << "이용권 종류 1번째 줄: 일수는 0에서 3660 사이로 입력하세요.";
    QTest::newRow("price too big for any field")
        << QList<QStringList>{{"비쌈", "30", "0", "9999999999999"}} << ""
        << "이용권 종류 1번째 줄: 금액은 0에서 100,000,000원 사이로 입력하세요.";
    // The name kept for desk-made passes cannot be used as a kind's name.
    QTest::newRow("the desk's own name")
        << QList<QStringList>{{"직접 입력", "30", "0", "1"}} << ""
        << "이용권 종류 1번째 줄: '직접 입력'은(는) 이용권 종류 이름으로 쓸 수 없습니다.";
}

void TestPassDesk::kindsAsTyped()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    // A sentinel list the call must leave untouched when it refuses, checked below through format.
    QList<PassKind> kinds{{"그대로", 1, 0, 0}};
    QString message;
    // The return value is true exactly when no message is set.
    QCOMPARE(PassDesk::kindsFromRows(rows, &kinds, &message), error.isEmpty());
    QCOMPARE(message, error);
    // A refused list leaves what the caller had.
    QCOMPARE(PassKinds::format(kinds), error.isEmpty() ? stored : QStringLiteral("그대로\t1\t0\t0"));
}

void TestPassDesk::passAsTyped_data()
{
    QTest::addColumn<QStringList>("form"); // start, end, visits, left, amount
    QTest::addColumn<QString>("made");     // start|end|visits|left|amount, or the message
    // A unit after the amount and the thousands comma are dropped; blank visit fields read as 0.
    QTest::newRow("period") << QStringList{"2027-01-20", "2027-02-19", "", "", "100,000원"}
                            << "2027-01-20|2027-02-19|0|0|100000";
    // The masked date with no digits counts as no end, and a blank visits-left takes the sold
    // count, 20.
    QTest::newRow("visits without an end, all left")
        << QStringList{"2027-01-20", "    -  -  ", "20", "", "0"} << "2027-01-20||20|20|0";
    // Left 6 above sold 5 is refused with the general count range message.
    QTest::newRow("left beyond sold") << QStringList{"2027-01-20", "", "5", "6", "0"}
                                      << "횟수는 0에서 9999 사이로 입력하세요.";
    QTest::newRow("visits in words") << QStringList{"2027-01-20", "", "열", "", "0"}
                                     << "횟수 '열'은(는) 올바른 숫자가 아닙니다.";
    // The amount is trimmed before it is quoted, so a lone space shows as empty quotes.
    QTest::newRow("blank amount") << QStringList{"2027-01-20", "2027-01-21", "", "", " "}
                                  << "금액 ''은(는) 올바른 숫자가 아닙니다.";
    QTest::newRow("no start") << QStringList{"    -  -  ", "2027-01-21", "", "", "0"}
                              << "시작일이 올바른 날짜가 아닙니다.";
}

void TestPassDesk::passAsTyped()
{
    QFETCH(QStringList, form);
    QFETCH(QString, made);
    PassDesk::Form f;
    f.start = form[0];
    f.end = form[1];
    f.visits = form[2];
    f.visitsLeft = form[3];
    f.amount = form[4];
    PassRecord r;
    // Preset so the success branch can check that passFromForm leaves the id alone.
    r.pass.id = 7;
    QString error;
    if (PassDesk::passFromForm(f, &r, &error)) {
        QCOMPARE(r.pass.id, 7); // a change keeps the pass it changes
        QCOMPARE(r.kind, PassDesk::deskMadeKind());
        QCOMPARE(
            QStringList({r.pass.start.toString(Qt::ISODate), r.pass.end.toString(Qt::ISODate),
                         QString::number(r.pass.visits), QString::number(r.pass.visitsLeft), QString::number(r.amount)})
                .join('|'),
            made);
    } else {
        QCOMPARE(error, made);
    }
}

QTEST_MAIN(TestPassDesk)
#include "TestPassDesk.moc"
