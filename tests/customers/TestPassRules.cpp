/*
 * Table-driven Qt tests of the pass rules. They cover the standing a list of passes gives a member
 * at the door on a given day under a policy, the start date of a newly sold pass, and the message
 * that names an invalid pass. passes() turns compact text specs into Pass values so each row lists
 * its held passes in one line, and day() parses ISO dates. Each _data slot declares columns and
 * rows, and its paired slot fetches them and checks PassRules results field by field with QTEST.
 * Column names and QTEST keys must therefore match.
 */
#include "PassRules.h"

#include <QTest>

namespace {

// "2027-01-01..2027-01-31" a period; "10/5@2027-01-01" ten visits, five left, from that day;
// both joined by a comma: a pass of both kinds. Ids follow the order given.
QList<Pass> passes(const QStringList& specs)
{
    QList<Pass> out;
    for (const QString& spec : specs) {
        Pass p;
        // Ids start at 1 in list order, so a row expecting passId 0 expects no held pass to be
        // named.
        p.id = out.size() + 1;
        // A spec may hold a period part and a visits part separated by a comma, and each part
        // fills its own fields of the same Pass.
        for (const QString& part : spec.split(',')) {
            if (part.contains("..")) {
                // An impossible date such as 2027-02-30 parses to an invalid QDate, which the "not
                // a date" row relies on.
                p.start = QDate::fromString(part.section("..", 0, 0), Qt::ISODate);
                p.end = QDate::fromString(part.section("..", 1, 1), Qt::ISODate);
            } else {
                // For "10/5@2027-01-01" the text before '/' gives visits 10, and "5@2027-01-01"
                // before '@' gives visitsLeft 5. A leading minus is kept, as the "-3/-3" row
                // needs.
                p.visits = part.section('/', 0, 0).toInt();
                p.visitsLeft = part.section('/', 1, 1).section('@', 0, 0).toInt();
                // Without '@' the start is left alone, so in "2027-01-01..2027-01-31,10/5" the
                // start comes from the period part.
                if (part.contains('@')) p.start = QDate::fromString(part.section('@', 1, 1), Qt::ISODate);
            }
        }
        out << p;
    }
    return out;
}

QDate day(const char* text)
{
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

} // namespace

class TestPassRules : public QObject
{
    Q_OBJECT
private slots:
    void standingAtTheDoor_data();
    void standingAtTheDoor();
    void renewalStartsAfterWhatIsInForce_data();
    void renewalStartsAfterWhatIsInForce();
    void badPassesAreNamed_data();
    void badPassesAreNamed();
};

void TestPassRules::standingAtTheDoor_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("policy"); // off, warn, refuse, grace2
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("admit");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<qint64>("passId");
    QTest::addColumn<bool>("usesVisit");
    QTest::addColumn<QString>("text");

    using S = PassStanding::State;
    // One January pass with id 1, shared by the period rows below.
    const QStringList month{"2027-01-01..2027-01-31"};
    QTest::newRow("off admits as without passes")
        << QStringList() << day("2027-01-10") << true << "off" << int(S::Off) << true << false << 0ll << false << "";
    // Days left are end minus today: 31 − 1 = 30. Rows expect no warning at 30, 29 or 21 days left
    // but a warning at 7.
    QTest::newRow("period, first day") << month << day("2027-01-01") << true << "refuse" << int(S::InForce) << true
                                       << false << 1ll << false << "만료 2027-01-31 (30일 남음)";
    QTest::newRow("period, a week left warns") << month << day("2027-01-24") << true << "refuse" << int(S::InForce)
                                               << true << true << 1ll << false << "만료 2027-01-31 (7일 남음)";
    // On its end day the pass is still in force, and the text says it runs through today.
    QTest::newRow("period, last day") << month << day("2027-01-31") << true << "refuse" << int(S::InForce) << true
                                      << true << 1ll << false << "만료 2027-01-31 (오늘까지)";
    // The first day after the end is Lapsed, and under "refuse" the member is turned away with no
    // pass named.
    QTest::newRow("period, day after, refused") << month << day("2027-02-01") << true << "refuse" << int(S::Lapsed)
                                                << false << true << 0ll << false
                                                << "이용권이 2027-01-31에 만료되었습니다.";
    // Same day under "warn": still Lapsed, but admitted with a warning because refuseWithoutPass
    // is false.
    QTest::newRow("period, day after, admitted with a warning")
        << month << day("2027-02-01") << true << "warn" << int(S::Lapsed) << true << true << 0ll << false
        << "이용권이 2027-01-31에 만료되었습니다.";
    // Grace left is 2 minus days past the end. February 1 leaves 1, February 2 leaves 0, and
    // February 3 would be −1, so the next row is Lapsed.
    QTest::newRow("grace, first day") << month << day("2027-02-01") << true << "grace2" << int(S::Grace) << true
                                      << true << 1ll << false << "만료 2027-01-31 (유예 1일 남음)";
    QTest::newRow("grace, last day") << month << day("2027-02-02") << true << "grace2" << int(S::Grace) << true
                                     << true << 1ll << false << "만료 2027-01-31 (유예 0일 남음)";
    QTest::newRow("grace, over") << month << day("2027-02-03") << true << "grace2" << int(S::Lapsed) << false
                                 << true << 0ll << false << "이용권이 2027-01-31에 만료되었습니다.";
    // The entry uses the last visit. The text shows the count after use, 1 − 1 = 0.
    QTest::newRow("visits, the last one") << QStringList{"10/1@2027-01-01"} << day("2027-01-10") << true << "refuse"
                                          << int(S::InForce) << true << true << 1ll << true << "잔여 0회";
    QTest::newRow("visits, none left") << QStringList{"10/0@2027-01-01"} << day("2027-01-10") << true << "refuse"
                                       << int(S::Lapsed) << false << true << 0ll << false
                                       << "남은 이용 횟수가 없습니다.";
    // Grace days do not revive a pass whose visits are used up.
    QTest::newRow("visits, used up, no grace") << QStringList{"10/0@2027-01-01"} << day("2027-01-10") << true
                                               << "grace2" << int(S::Lapsed) << false << true << 0ll << false
                                               << "남은 이용 횟수가 없습니다.";
    // Leaving uses no visit, so the text still shows 1 left.
    QTest::newRow("visits, exit uses none") << QStringList{"10/1@2027-01-01"} << day("2027-01-10") << false
                                            << "refuse" << int(S::InForce) << true << true << 1ll << false
                                            << "잔여 1회";
    // Leaving is admitted even on a lapsed pass, with the warning set but no text.
    QTest::newRow("lapsed, exit never refused") << month << day("2027-03-01") << false << "refuse" << int(S::Lapsed)
                                                << true << true << 0ll << false << "";
    // Both texts are joined with a middle dot: 31 − 10 = 21 days, and 5 − 1 = 4 visits after this
    // entry.
    QTest::newRow("both kinds in one") << QStringList{"2027-01-01..2027-01-31,10/5"} << day("2027-01-10") << true
                                       << "refuse" << int(S::InForce) << true << false << 1ll << true
                                       << "만료 2027-01-31 (21일 남음) · 잔여 4회";
    // Either limit ends a combined pass: no visits left within the period, or a past end with
    // visits left.
    QTest::newRow("both kinds, visits used up in time") << QStringList{"2027-01-01..2027-01-31,10/0"}
                                                        << day("2027-01-10") << true << "refuse" << int(S::Lapsed)
                                                        << false << true << 0ll << false
                                                        << "남은 이용 횟수가 없습니다.";
    QTest::newRow("both kinds, period over with visits left")
        << QStringList{"2027-01-01..2027-01-31,10/6"} << day("2027-02-01") << true << "refuse" << int(S::Lapsed)
        << false << true << 0ll << false << "이용권이 2027-01-31에 만료되었습니다.";
    // A pass starting the day after the current one ends runs on from it. The reported end is
    // February 28, 29 days from January 30, so there is no warning, and pass 1, in force today, is
    // named.
    QTest::newRow("renewed while in force: one run, no warning")
        << QStringList{"2027-01-01..2027-01-31", "2027-02-01..2027-02-28"} << day("2027-01-30") << true << "refuse"
        << int(S::InForce) << true << false << 1ll << false << "만료 2027-02-28 (29일 남음)";
    // The December pass has lapsed and the renewal starts today, so pass 2 is named.
    QTest::newRow("renewed after expiry") << QStringList{"2026-12-01..2026-12-31", "2027-01-10..2027-02-08"}
                                          << day("2027-01-10") << true << "refuse" << int(S::InForce) << true
                                          << false << 2ll << false << "만료 2027-02-08 (29일 남음)";
    // The visit pass that started first, id 2, is used, and the text shows the sum left: 10 + 1 −
    // 1 = 10.
    QTest::newRow("renewed visits: the older pass first, the sum shown")
        << QStringList{"10/10@2027-01-05", "10/1@2027-01-01"} << day("2027-01-10") << true << "refuse"
        << int(S::InForce) << true << false << 2ll << true << "잔여 10회";
    // A pass whose start is still ahead does not admit, and the text names its first day.
    QTest::newRow("bought, not started") << QStringList{"2027-02-01..2027-02-28"} << day("2027-01-20") << true
                                         << "refuse" << int(S::Lapsed) << false << true << 0ll << false
                                         << "이용권은 2027-02-01부터 사용할 수 있습니다.";
    QTest::newRow("never bought, admitted with a warning")
        << QStringList() << day("2027-01-20") << true << "warn" << int(S::Lapsed) << true << true << 0ll << false
        << "이용권이 없습니다.";
}

void TestPassRules::standingAtTheDoor()
{
    QFETCH(QStringList, held);
    QFETCH(QDate, on);
    QFETCH(bool, entry);
    QFETCH(QString, policy);
    // "off" clears enabled, "warn" clears refuseWithoutPass, any other word refuses, and only
    // "grace2" gives grace days.
    PassPolicy rules;
    rules.enabled = policy != "off";
    rules.refuseWithoutPass = policy != "warn";
    rules.graceDays = policy == "grace2" ? 2 : 0;

    // standing() needs no database, so each case is a pure function of passes, day, direction and
    // policy.
    const PassStanding s = PassRules::standing(passes(held), on, entry, rules);
    // The state column holds the enum cast to int, so the result is cast the same way.
    QTEST(int(s.state), "state");
    QTEST(s.admit, "admit");
    QTEST(s.warn, "warn");
    QTEST(s.passId, "passId");
    QTEST(s.usesVisit, "usesVisit");
    QTEST(s.text, "text");
}

void TestPassRules::renewalStartsAfterWhatIsInForce_data()
{
    QTest::addColumn<QStringList>("held");
    // Expected first day of a pass sold on 2027-01-20.
    QTest::addColumn<QDate>("start");
    // Sold on 2027-01-20 in every row.
    QTest::newRow("nothing held") << QStringList() << day("2027-01-20");
    QTest::newRow("in force") << QStringList{"2027-01-01..2027-01-31"} << day("2027-02-01");
    // Passes in force and to come form one run, so the new pass starts after February 28, on March
    // 1.
    QTest::newRow("in force and one to come")
        << QStringList{"2027-01-01..2027-01-31", "2027-02-01..2027-02-28"} << day("2027-03-01");
    QTest::newRow("expired") << QStringList{"2026-12-01..2026-12-31"} << day("2027-01-20");
    // A pass ending on the sale day is still in force that day, so the new one starts the next
    // day.
    QTest::newRow("ends today") << QStringList{"2026-12-21..2027-01-20"} << day("2027-01-21");
    // A pass with no visits left is not in force even within its period.
    QTest::newRow("used up before its end") << QStringList{"2027-01-01..2027-01-31,10/0"} << day("2027-01-20");
    // A visits pass has no end date, so it does not push the start back.
    QTest::newRow("visits without a last day") << QStringList{"10/4@2027-01-01"} << day("2027-01-20");
}

void TestPassRules::renewalStartsAfterWhatIsInForce()
{
    QFETCH(QStringList, held);
    QFETCH(QDate, start);
    QCOMPARE(PassRules::renewalStart(passes(held), day("2027-01-20")), start);
    // fromKind must apply the same renewal start as renewalStart above.
    const Pass month = PassRules::fromKind({"1개월", 30, 0, 100000}, passes(held), day("2027-01-20"));
    QCOMPARE(month.start, start);
    // The kind gives start plus 29 days, counting both ends: February 1 ends March 2.
    QCOMPARE(month.end, start.addDays(29));
    // An empty message means the built pass is valid at the kind's amount.
    QVERIFY(PassRules::invalidPass(month, 100000).isEmpty());
}

void TestPassRules::badPassesAreNamed_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << "2027-01-01..2027-01-31" << 100000ll << "";
    QTest::newRow("ends before it starts") << "2027-01-31..2027-01-01" << 0ll << "만료일이 시작일보다 앞섭니다.";
    // With the start invalid, the start-date message comes before any order check.
    QTest::newRow("not a date") << "2027-02-30..2027-03-31" << 0ll << "시작일이 올바른 날짜가 아닙니다.";
    QTest::newRow("neither period nor visits") << "0/0@2027-01-01" << 0ll << "기간이나 횟수 중 하나는 정해야 합니다.";
    // Negative, too large and more-left-than-sold counts share one message.
    QTest::newRow("negative visits") << "-3/-3@2027-01-01" << 0ll << "횟수는 0에서 9999 사이로 입력하세요.";
    QTest::newRow("absurd visits") << "100000/100000@2027-01-01" << 0ll << "횟수는 0에서 9999 사이로 입력하세요.";
    QTest::newRow("more left than sold") << "10/11@2027-01-01" << 0ll << "횟수는 0에서 9999 사이로 입력하세요.";
    // The amount must lie within 0 to 100,000,000 inclusive; 100,000,001 is one over.
    QTest::newRow("negative amount") << "2027-01-01..2027-01-31" << -1ll << "금액은 0에서 100,000,000원 사이로 입력하세요.";
    QTest::newRow("absurd amount") << "2027-01-01..2027-01-31" << 100000001ll
                                   << "금액은 0에서 100,000,000원 사이로 입력하세요.";
}

void TestPassRules::badPassesAreNamed()
{
    QFETCH(QString, spec);
    QFETCH(qint64, amount);
    QTEST(PassRules::invalidPass(passes({spec}).first(), amount), "message");
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPassRules)
#include "TestPassRules.moc"
