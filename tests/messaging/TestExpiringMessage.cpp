/*
 * Puts three members with mobile numbers and their passes into the store and opens the Expiring
 * mailing list for 2026-03-05 with a 7-day window. It loads that list into a TFrmSurem window,
 * logs in and sends one template. It then checks the Surem simulator's outbox: one message per
 * listed member, each with that member's own end date and number.
 */
#include "FixedClock.h"
#include "PassLists.h"
#include "SuremFixture.h"
#include "TFrmSurem.h"

#include <QJsonArray>
#include <QTest>

// A message to the members whose passes end soon, through the Surem simulator: each message
// carries the member's own end date.
class TestExpiringMessage : public QObject
{
    Q_OBJECT
private slots:
    void eachMessageCarriesTheMembersOwnEndDate();
};

void TestExpiringMessage::eachMessageCarriesTheMembersOwnEndDate()
{
    SuremFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
    // The scenario gives the simulated account a name, a reply number, a balance of 1000 and a
    // price of 20.
    fx.setScenario(QStringLiteral("[account]\nname = 엔트리헬스\nreply = 02-555-1234\nbalance = 1000\nprice = 20\n"));
    Database& db = fx.store.dm().database;
    const QList<QStringList> members{
        {"0001", "김철수", "010-1234-5678"}, {"0002", "이영희", "011-234-5678"}, {"0003", "박민수", "010-9876-5432"}};
    for (const QStringList& m : members)
        QVERIFY(db.exec("INSERT INTO Gomast (Gono, gName, HP, Dmyn) VALUES (:g, :n, :h, '허용')",
                        {{"g", m[0]}, {"n", m[1]}, {"h", m[2]}}));
    // Inserts one pass for a member; the start date is also used as the sale date.
    const auto pass = [&db](const QString& gono, const QString& start, const QString& end) {
        return db.exec("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, Staff, "
                       "Memo) VALUES (:g, '1개월', :s, :e, 0, 0, 50000, :s, '', '')",
                       {{"g", gono}, {"s", start}, {"e", end}});
    };
    QVERIFY(pass("0001", "2026-02-09", "2026-03-09"));
    QVERIFY(pass("0002", "2026-02-12", "2026-03-12"));
    // The third renewed: not running out, no message.
    QVERIFY(pass("0003", "2026-02-10", "2026-03-10"));
    // The renewal ends 2026-04-10, outside the window, so the test expects member 0003 to be left
    // out of the list even though the earlier pass ends 03-10.
    QVERIFY(pass("0003", "2026-03-11", "2026-04-10"));

    PassLists::Params params;
    params.today = QDate(2026, 3, 5);
    // 2026-03-05 plus 7 days reaches 03-12. The expected count of 2 means the pass ending 03-09
    // and the one ending exactly on 03-12 are both listed.
    params.days = 7;
    Query& list = fx.store.dm().DmQuery;
    QString error;
    QVERIFY2(PassLists::openMailing(list, PassLists::Expiring, {}, "Gono", params, &error), qPrintable(error));
    QCOMPARE(list.recordCount(), 2);

    TFrmSurem window(db);
    QVERIFY(window.LoadRecipients(list, nullptr));
    fx.login(window);
    fx.setMemo(window, QStringLiteral("{{성명}}님 이용권이 {{만료일}}에 끝납니다"));
    fx.send(window);

    QCOMPARE(fx.dialogs.messages(), QStringList{"전송 요청 완료"});
    const QList<QJsonObject> out = fx.outbox();
    QCOMPARE(out.size(), 2);
    // The {{만료일}} placeholder for end date 2026-03-09 is expected to render as 03월09일, and the
    // first message is expected to go to member 0001.
    QCOMPARE(out[0]["message"].toString(), QStringLiteral("김철수님 이용권이 03월09일에 끝납니다"));
    // The number is sent as its three hyphen-separated parts, so 011-234-5678 keeps its
    // three-digit middle part.
    QCOMPARE(out[0]["to"].toArray(), QJsonArray({"010", "1234", "5678"}));
    QCOMPARE(out[1]["message"].toString(), QStringLiteral("이영희님 이용권이 03월12일에 끝납니다"));
    QCOMPARE(out[1]["to"].toArray(), QJsonArray({"011", "234", "5678"}));
}

QTEST_MAIN(TestExpiringMessage)
#include "TestExpiringMessage.moc"
