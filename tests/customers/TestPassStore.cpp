// Passes in the store: sales and renewals, changes by right, and the record of every one.
#include "LoginState.h"
#include "PassStore.h"
#include "StoreFixture.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Fixed time for every test, so dates and stamps are known: 60 seconds later stamps as 10:01:00.
const QDateTime kNow(QDate(2027, 1, 10), QTime(10, 0));

// Returns the first column of the first row, or −1 if the query fails or yields no row, so a
// failure never matches an expected 0.
int countOf(TDm& dm, const QString& sql)
{
    QSqlQuery q;
    if (!dm.database.exec(sql, {}, nullptr, &q) || !q.next()) return -1;
    return q.value(0).toInt();
}
} // namespace

class TestPassStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void renewalStartsAfterThePassInForce();
    void saleOfAKindDeletedMeanwhileIsRefused();
    void saleToAMemberDeletedMeanwhileIsRefused();
    void badPassIsRefusedAndNothingStored_data();
    void badPassIsRefusedAndNothingStored();
    void restrictedStaffMaySellButNotChange();
    void everyChangeIsRecorded();

private:
    void setKinds(const QString& kinds);
    // Builds a new PassStore over the fixture's database on each call.
    PassStore store() { return PassStore(m_fx->dm().database); }

    // Created in init and destroyed in cleanup, so each test starts from a fresh fixture.
    std::unique_ptr<StoreFixture> m_fx;
    int m_member = 0;
    LoginState m_master;
    LoginState m_restricted;
};

void TestPassStore::init()
{
    m_fx = std::make_unique<StoreFixture>();
    QVERIFY2(m_fx->isReady(), qPrintable(m_fx->error()));
    // The one member of every test; passesOf and logOf look it up by "00001".
    m_member = m_fx->addCustomer("00001", "김철수");
    QVERIFY(m_member > 0);
    // The first kind sells at 100000 as the first sale shows, and the second sells 10 visits.
    setKinds(PassKinds::format({{"1개월", 30, 0, 100000}, {"10회", 0, 10, 50000}}));
    // Master may change and remove passes; the restricted login may only sell.
    m_master.logIn("관리자", LoginState::masterLevel());
    m_restricted.logIn("알바", LoginState::restrictedLevel());
}

void TestPassStore::cleanup()
{
    m_fx.reset();
}

void TestPassStore::setKinds(const QString& kinds)
{
    // Writes the kinds into every Setup row, where sales look them up.
    QVERIFY(m_fx->dm().database.exec("UPDATE Setup SET PassKinds = :k", {{"k", kinds}}));
}

void TestPassStore::renewalStartsAfterThePassInForce()
{
    PassStore passes = store();
    PassRecord first;
    QString error;
    // Amount −1 takes the kind's price, 100000, and the record names the selling login.
    QVERIFY2(passes.sellKind(m_member, "1개월", -1, QString(), &m_restricted, kNow, &first, &error), qPrintable(error));
    QCOMPARE(first.pass.start, QDate(2027, 1, 10));
    // Sold January 10, the kind ends 29 days later, February 8.
    QCOMPARE(first.pass.end, QDate(2027, 2, 8));
    QCOMPARE(first.amount, 100000);
    QCOMPARE(first.staff, QString("알바"));

    PassRecord renewal;
    QVERIFY2(passes.sellKind(m_member, "1개월", 90000, "할인", &m_restricted, kNow.addDays(5), &renewal, &error),
             qPrintable(error));
    // The renewal starts after February 8 and ends 29 days later: February 9 plus 29 is March 10,
    // since February 2027 has 28 days.
    QCOMPARE(renewal.pass.start, QDate(2027, 2, 9));
    QCOMPARE(renewal.pass.end, QDate(2027, 3, 10));

    QList<PassRecord> held;
    QVERIFY(passes.passesOf("00001", &held, &error));
    QCOMPARE(held.size(), 2);
    QCOMPARE(held[1].amount, 90000);
    QCOMPARE(held[1].memo, QString("할인"));
    // The sale date is the day of the sale, not the pass start.
    QCOMPARE(held[1].saleDate, QDate(2027, 1, 15));

    PassPolicy policy;
    policy.enabled = true;
    PassStanding standing;
    // February 20 falls in the renewal, and the reported end is March 10.
    QVERIFY(passes.standingOf("00001", QDate(2027, 2, 20), policy, &standing, &error));
    QCOMPARE(standing.state, PassStanding::State::InForce);
    QCOMPARE(standing.end, QDate(2027, 3, 10));
}

void TestPassStore::saleOfAKindDeletedMeanwhileIsRefused()
{
    PassStore passes = store();
    // The kind is removed after the store was made, so the refusal shows kinds are read at sale
    // time.
    setKinds(PassKinds::format({{"10회", 0, 10, 50000}}));
    QString error;
    QVERIFY(!passes.sellKind(m_member, "1개월", -1, QString(), &m_master, kNow, nullptr, &error));
    QCOMPARE(error, PassStore::kindGone("1개월"));
    // A refused sale writes neither a pass nor a log row.
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM Pass"), 0);
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM PassLog"), 0);
}

void TestPassStore::saleToAMemberDeletedMeanwhileIsRefused()
{
    // With the member row deleted, both a kind sale and an own pass sale must refuse.
    QVERIFY(m_fx->dm().database.exec("DELETE FROM Gomast WHERE Num = :n", {{"n", m_member}}));
    PassStore passes = store();
    QString error;
    QVERIFY(!passes.sellKind(m_member, "10회", -1, QString(), &m_master, kNow, nullptr, &error));
    QCOMPARE(error, PassStore::memberGone());
    PassRecord own;
    own.kind = "직접";
    own.pass.start = kNow.date();
    own.pass.end = kNow.date().addDays(3);
    QVERIFY(!passes.sell(m_member, &own, &m_master, kNow, &error));
    QCOMPARE(error, PassStore::memberGone());
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM Pass"), 0);
}

void TestPassStore::badPassIsRefusedAndNothingStored_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("visits");
    QTest::addColumn<qint64>("amount");

    QTest::newRow("ends before it starts") << QDate(2027, 1, 10) << QDate(2027, 1, 9) << 0 << qint64(1000);
    QTest::newRow("no date") << QDate() << QDate(2027, 1, 9) << 0 << qint64(1000);
    QTest::newRow("negative visits") << QDate(2027, 1, 10) << QDate() << -3 << qint64(1000);
    QTest::newRow("absurd visits") << QDate(2027, 1, 10) << QDate() << 100000 << qint64(1000);
    QTest::newRow("negative amount") << QDate(2027, 1, 10) << QDate(2027, 2, 9) << 0 << qint64(-1);
    QTest::newRow("absurd amount") << QDate(2027, 1, 10) << QDate(2027, 2, 9) << 0 << qint64(PassRules::MaxAmount + 1);
    QTest::newRow("neither period nor visits") << QDate(2027, 1, 10) << QDate() << 0 << qint64(1000);
}

void TestPassStore::badPassIsRefusedAndNothingStored()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, visits);
    QFETCH(qint64, amount);
    PassRecord pass;
    pass.kind = "직접";
    pass.pass.start = start;
    pass.pass.end = end;
    pass.pass.visits = visits;
    // visitsLeft is clamped at 0 so the negative-visits row fails on visits alone.
    pass.pass.visitsLeft = qMax(0, visits);
    pass.amount = amount;
    QString error;
    QVERIFY(!store().sell(m_member, &pass, &m_master, kNow, &error));
    // U+AC00 opens the Hangul syllables, so the error must be a non-empty Korean sentence.
    QVERIFY2(!error.isEmpty() && error.at(0).unicode() >= 0xAC00, qPrintable(error));
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM Pass"), 0);
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM PassLog"), 0);
}

void TestPassStore::restrictedStaffMaySellButNotChange()
{
    PassStore passes = store();
    PassRecord sold;
    QString error;
    QVERIFY(passes.sellKind(m_member, "10회", -1, QString(), &m_restricted, kNow, &sold, &error));
    PassRecord changed = sold;
    changed.pass.visitsLeft = 10;
    changed.pass.visits = 20;
    // The restricted login may neither change nor remove, and a null login is refused too.
    QVERIFY(!passes.change(changed, &m_restricted, kNow, &error));
    QCOMPARE(error, PassStore::notAllowed());
    QVERIFY(!passes.remove(sold.pass.id, &m_restricted, kNow, &error));
    QCOMPARE(error, PassStore::notAllowed());
    QVERIFY(!passes.remove(sold.pass.id, nullptr, kNow, &error));
    QList<PassRecord> held;
    QVERIFY(passes.passesOf("00001", &held, &error));
    QCOMPARE(held.size(), 1);
    QCOMPARE(held[0].pass.visits, 10);
    // Only the sale is logged; the refused attempts leave no record.
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM PassLog"), 1);
}

void TestPassStore::everyChangeIsRecorded()
{
    PassStore passes = store();
    PassRecord sold;
    QString error;
    QVERIFY(passes.sellKind(m_member, "10회", -1, QString(), &m_restricted, kNow, &sold, &error));
    PassRecord changed = sold;
    changed.pass.visitsLeft = 8;
    changed.amount = 45000;
    // Master lowers visits left from 10 to 8 and changes the amount one minute after the sale.
    QVERIFY2(passes.change(changed, &m_master, kNow.addSecs(60), &error), qPrintable(error));
    QVERIFY(passes.remove(sold.pass.id, &m_master, kNow.addSecs(120), &error));
    // A second removal of the same pass fails with passGone.
    QVERIFY(!passes.remove(sold.pass.id, &m_master, kNow.addSecs(180), &error));
    QCOMPARE(error, PassStore::passGone());

    QList<PassLogEntry> log;
    QVERIFY(passes.logOf("00001", &log, &error));
    // Sale, change and removal give three rows; the failed removal adds none.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].action, QString("판매"));
    QCOMPARE(log[0].staff, QString("알바"));
    QCOMPARE(log[1].action, QString("변경"));
    QCOMPARE(log[1].staff, QString("관리자"));
    QCOMPARE(log[1].stamp, QString("2027-01-10 10:01:00"));
    // The change detail names visits left before and after.
    QVERIFY2(log[1].detail.contains("잔여 10회") && log[1].detail.contains("잔여 8회"), qPrintable(log[1].detail));
    QCOMPARE(log[2].action, QString("삭제"));
    // The pass row is gone while its log rows stay.
    QCOMPARE(countOf(m_fx->dm(), "SELECT COUNT(*) FROM Pass"), 0);
}

QTEST_GUILESS_MAIN(TestPassStore)
#include "TestPassStore.moc"
