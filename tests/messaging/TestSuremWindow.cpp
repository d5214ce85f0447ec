/*
 * Tests the Surem messaging window against SuremFixture. The fixture supplies the member database
 * and a scripted messaging library whose account, results, connections and delays come from an
 * INI-style scenario string. It also records dialogs, an outbox of messages handed to the library,
 * and pages opened through its shell. Most tests add members, open the window, log in, set the
 * memo and send. They then compare the outbox, the recipient grid's columns and checks, and the
 * messages shown. prepareRefusals calls SuremSendJob::check directly on hand-built recipients
 * without any window.
 */
#include "AppPaths.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "SuremFixture.h"
#include "SuremRecipientModel.h"
#include "SuremSendJob.h"
#include "TFrmDllDownLoad.h"
#include "TFrmSurem.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using Col = SuremRecipientModel;

namespace {

QString text(TFrmSurem& w, const char* name)
{
    // Looks for a line edit first, then a label, with that object name. When neither exists it
    // returns a marker naming the control, so the compare fails with a readable value.
    if (auto* e = w.findChild<QLineEdit*>(QLatin1String(name))) return e->text();
    if (auto* l = w.findChild<QLabel*>(QLatin1String(name))) return l->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QPushButton* button(TFrmSurem& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

QPlainTextEdit* memo(TFrmSurem& w)
{
    return w.findChild<QPlainTextEdit*>(QStringLiteral("edtMessage"));
}

void trigger(TFrmSurem& w, const char* action)
{
    // Triggers the action as a menu click would, without opening any menu.
    w.findChild<QAction*>(QLatin1String(action))->trigger();
}

// Four members who allow mail, numbered 1 to 4 in the grid.
void fourMembers(SuremFixture& fx)
{
    // The numbers differ only in the last digit, so refusedOrFailedRecipient can aim a scenario
    // result at 01011110002, the second row.
    fx.addMember("0001", "김하나", "010-1111-0001");
    fx.addMember("0002", "이둘", "010-1111-0002");
    fx.addMember("0003", "박셋", "010-1111-0003");
    fx.addMember("0004", "최넷", "010-1111-0004");
}

} // namespace

class TestSuremWindow : public QObject
{
    Q_OBJECT
private slots:
    void recipientsFromMailingList();
    void loginShowsAccount_data();
    void loginShowsAccount();
    void loginRefused_data();
    void loginRefused();
    void placeholdersFilledPerRecipient();
    void tooLongForOneRecipientSendsNothing();
    void oneMessagePerNumber();
    void refusedOrFailedRecipient_data();
    void refusedOrFailedRecipient();
    void reconnectFailureEndsAtOnce();
    void prepareRefusals_data();
    void prepareRefusals();
    void notEnoughBalance_data();
    void notEnoughBalance();
    void connectFailureDisablesSend();
    void memoKeepsEightyBytes();
    void paletteAppendsWhenItFits();
    void servicePages_data();
    void servicePages();
    void gridCommandsAndSavedList();
    void accountIdRemembered();
    void keysAndPanel();
    void untrustedLibraryIsDeletedNotLoaded();
};

void TestSuremWindow::recipientsFromMailingList()
{
    SuremFixture fx;
    // isReady is false when the store could not be set up, and the store's error text is printed
    // with the failure.
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    // Only four of the seven members reach the grid: the too-short number, the member flagged as
    // refusing and the five-digit middle are left out. The padded name is trimmed and the empty
    // one gets a default. The impossible date 2024-13-01 and the blank anniversary give empty
    // cells.
    fx.addMember("0001", "  김철수 ", "010-1234-5678", "2024-03-07", "2024-12-25");
    fx.addMember("0002", "짧은번호", "123-45");
    fx.addMember("0003", "", "0130-123-4567", "2024-13-01", " ");
    fx.addMember("0004", "국번없음", "5551234");
    fx.addMember("0005", "서울", "02)555-1234", "  2024-01-02  ");
    fx.addMember("0006", "거부", "010-9999-9999", QString(), QString(), QStringLiteral("거부"));
    fx.addMember("0007", "가운데다섯", "010-12345-6789");

    TFrmSurem w(fx.store.dm().database);
    QAbstractItemModelTester tester(w.recipients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QProgressBar progress;
    QVERIFY(w.LoadRecipients(fx.mailingList(), &progress));

    QCOMPARE(w.recipients()->headerText(Col::ColHp1), QStringLiteral("전화 번호"));
    QCOMPARE(fx.column(w, Col::ColNo), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(fx.column(w, Col::ColName), QStringList({"김철수", "고객", "국번없음", "서울"}));
    // Numbers split as SplitPhoneNumber does: 5551234 has no zone, so its prefix cell is empty,
    // and 02)555-1234 gives 02, 555 and 1234.
    QCOMPARE(fx.column(w, Col::ColHp1), QStringList({"010", "0130", "", "02"}));
    QCOMPARE(fx.column(w, Col::ColHp2), QStringList({"1234", "123", "555", "555"}));
    QCOMPARE(fx.column(w, Col::ColHp3), QStringList({"5678", "4567", "1234", "1234"}));
    QCOMPARE(fx.column(w, Col::ColBirthday), QStringList({"03월07일", "", "", "01월02일"}));
    QCOMPARE(fx.column(w, Col::ColAnniversary), QStringList({"12월25일", "", "", ""}));
    QCOMPARE(fx.column(w, Col::ColResult), QStringList({"준비", "준비", "준비", "준비"}));
    // Every loaded row starts checked with the ready result, and dspTotal counts the listed rows.
    QCOMPARE(fx.checks(w), QList<bool>({true, true, true, true}));
    QCOMPARE(text(w, "dspTotal"), QStringLiteral("4"));
    // The progress follows the list's rows, including the ones left out.
    QCOMPARE(progress.maximum(), 6);
    QCOMPARE(progress.value(), 6);
}

void TestSuremWindow::loginShowsAccount_data()
{
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("price");
    QTest::addColumn<QString>("balanceText");
    QTest::addColumn<QString>("possibleText");

    // Possible messages are the balance divided by the price, dropped to a whole number: 123450 /
    // 20 = 6172.5 shows as 6,172. A price of 0 shows 0 possible rather than dividing by zero.
    QTest::newRow("price 20") << 123450 << 20 << "123,450"
                              << "6,172";
    QTest::newRow("price 0 from the library") << 5000 << 0 << "5,000"
                                              << "0";
}

void TestSuremWindow::loginShowsAccount()
{
    QFETCH(int, balance);
    QFETCH(int, price);
    QFETCH(QString, balanceText);
    QFETCH(QString, possibleText);

    SuremFixture fx;
    // 23:50 is chosen so that the time box, set 0.02 day ahead, crosses midnight.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 50, 0)));
    fx.setScenario(QStringLiteral("[account]\nname = 엔트리헬스\nreply = 031-777-8888\nbalance = %1\nprice = %2\n")
                       .arg(balance)
                       .arg(price));
    fx.addMember("0001", "김하나", "010-1111-0001");
    auto w = fx.openWindow();
    // Before login the library is loaded but sending is off.
    QCOMPARE(text(*w, "pnlDll"), QStringLiteral("DLL OK"));
    QVERIFY(!button(*w, "btnSend")->isEnabled());

    fx.login(*w);
    QCOMPARE(fx.dialogs.messages(), QStringList());
    QCOMPARE(text(*w, "dsptotalprice"), balanceText);
    QCOMPARE(text(*w, "dspcallprice"), possibleText);
    QCOMPARE(text(*w, "edtUserName"), QStringLiteral("엔트리헬스"));
    QCOMPARE(QStringList({text(*w, "edtPhone1"), text(*w, "edtPhone2"), text(*w, "edtPhone3")}),
             QStringList({"031", "777", "8888"}));
    QVERIFY(!button(*w, "btnLogIn")->isEnabled());
    QVERIFY(button(*w, "btnSend")->isEnabled());
    // 0.02 day ahead; the date box keeps today even past midnight.
    QCOMPARE(w->findChild<QDateEdit*>("edtDate")->date(), QDate(2024, 3, 5));
    // 0.02 day is 28.8 minutes, so 23:50 becomes 00:18 with the seconds dropped.
    QCOMPARE(text(*w, "edtTime"), QStringLiteral("00:18"));
}

void TestSuremWindow::loginRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    // The first two rows are refused over empty fields. The last two are refused by the scripted
    // account, which the other tests enter as demo with pw.
    QTest::newRow("no id") << ""
                           << "pw"
                           << "아이디를 입력하세요";
    QTest::newRow("no password") << "demo"
                                 << ""
                                 << "비밀번호를 입력하세요";
    QTest::newRow("unknown id") << "nobody"
                                << "pw"
                                << "타 회사 가입고객 또는 미가입 아이디";
    QTest::newRow("wrong password") << "demo"
                                    << "wrong"
                                    << "데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류";
}

void TestSuremWindow::loginRefused()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, message);

    SuremFixture fx;
    auto w = fx.openWindow();
    fx.login(*w, id, password);
    QCOMPARE(fx.dialogs.messages(), QStringList{message});
    // After a refused login the login button stays usable, sending stays off and the balance stays
    // 0.
    QVERIFY(button(*w, "btnLogIn")->isEnabled());
    QVERIFY(!button(*w, "btnSend")->isEnabled());
    QCOMPARE(text(*w, "dsptotalprice"), QStringLiteral("0"));
}

void TestSuremWindow::placeholdersFilledPerRecipient()
{
    SuremFixture fx;
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    fx.setScenario(QStringLiteral("[account]\nname = 엔트리헬스\nreply = 02-555-1234\nbalance = 1000\nprice = 20\n"));
    fx.addMember("0001", "김철수", "010-1234-5678", "2024-03-07", "2024-12-25");
    fx.addMember("0002", "이영희", "011-234-5678");
    auto w = fx.openWindow();
    fx.login(*w);
    // The name, birthday and anniversary placeholders are filled per recipient, while {{예약일시분}} is
    // sent as typed. The memo's \n goes out as \r\n.
    fx.setMemo(*w, QStringLiteral("{{성명}}님 {{생일}}/{{기념}}\n{{예약일시분}}"));
    fx.send(*w);

    QCOMPARE(fx.dialogs.messages(), QStringList{"전송 요청 완료"});
    const QList<QJsonObject> out = fx.outbox();
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0]["message"].toString(), QStringLiteral("김철수님 03월07일/12월25일\r\n{{예약일시분}}"));
    // The second member has no dates, so both date placeholders become empty, leaving " /".
    QCOMPARE(out[1]["message"].toString(), QStringLiteral("이영희님 /\r\n{{예약일시분}}"));
    QCOMPARE(out[1]["name"].toString(), QStringLiteral("이영희"));
    QCOMPARE(out[1]["to"].toArray(), QJsonArray({"011", "234", "5678"}));
    for (const QJsonObject& m : out) {
        QCOMPARE(m["date"].toString(), QStringLiteral("20240305"));
        // The booking time is the clock plus 0.02 day: 10:00 plus 28.8 minutes gives 102800, with
        // seconds at 00.
        QCOMPARE(m["time"].toString(), QStringLiteral("102800"));
        QCOMPARE(m["user"].toString(), QStringLiteral("demo"));
        QCOMPARE(m["sender"].toString(), QStringLiteral("엔트리헬스"));
        QCOMPARE(m["reply"].toArray(), QJsonArray({"02", "555", "1234"}));
        QCOMPARE(m["partner"].toString(), QStringLiteral("KM-R4T-QD"));
        QCOMPARE(m["reseller"].toString(), QStringLiteral("모라빅시스템"));
        // count is the number of messages in the whole send, 2 here, and is given with each
        // message.
        QCOMPARE(m["count"].toInt(), 2);
    }
    QCOMPARE(fx.column(*w, Col::ColResult), QStringList({"성공", "성공"}));
    // Sent rows show success and are unchecked; dspCurrent counts the messages handed over.
    QCOMPARE(fx.checks(*w), QList<bool>({false, false}));
    QCOMPARE(text(*w, "dspCurrent"), QStringLiteral("2"));
    // The balance the library reported after the last message.
    QCOMPARE(text(*w, "dsptotalprice"), QStringLiteral("960"));
    // 1000 − 2 × 20 leaves 960, and 960 / 20 gives 48 possible.
    QCOMPARE(text(*w, "dspcallprice"), QStringLiteral("48"));
}

void TestSuremWindow::tooLongForOneRecipientSendsNothing()
{
    SuremFixture fx;
    fx.addMember("0001", "김", "010-1111-0001");
    fx.addMember("0002", "가나다라마바사아자차", "010-1111-0002");
    fx.addMember("0003", "이", "010-1111-0003");
    auto w = fx.openWindow();
    fx.login(*w);
    // 2 + 70 bytes for the short name, 20 + 70 for the long one.
    fx.setMemo(*w, QStringLiteral("{{성명}}") + QString(70, QLatin1Char('x')));
    fx.send(*w);

    // The send is refused before anything goes. Ten syllables make 20 bytes, so row 2's message is
    // 90 bytes, over 80, and the refusal names that row.
    QCOMPARE(fx.dialogs.messages(), QStringList{"[2] 번 고객 메세지 길이 초과 "});
    QVERIFY(fx.outbox().isEmpty());
    QCOMPARE(fx.column(*w, Col::ColResult), QStringList({"준비", "준비", "준비"}));
    // The refusal leaves the send table with no rows.
    QCOMPARE(w->sendTable().count(), 0);
}

void TestSuremWindow::oneMessagePerNumber()
{
    SuremFixture fx;
    fx.addMember("0001", "김하나", "010-1111-0001");
    // This is the first member's number without hyphens, so it counts as the same number. Only the
    // first goes out, and the second stays ready and checked.
    fx.addMember("0002", "김둘", "01011110001");
    fx.addMember("0003", "박셋", "010-1111-0003");
    auto w = fx.openWindow();
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("{{성명}}님 안녕하세요"));
    fx.send(*w);

    QCOMPARE(fx.outboxNames(), QStringList({"김하나", "박셋"}));
    QCOMPARE(fx.outbox().at(0)["message"].toString(), QStringLiteral("김하나님 안녕하세요"));
    QCOMPARE(fx.column(*w, Col::ColResult), QStringList({"성공", "준비", "성공"}));
    QCOMPARE(fx.checks(*w), QList<bool>({false, true, false}));
}

void TestSuremWindow::refusedOrFailedRecipient_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("question");
    QTest::addColumn<QStringList>("sentTo");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("connections");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QList<bool>>("checks");
    QTest::addColumn<QStringList>("messages");

    // Row 2 is refused; Yes goes on over a new connection, telling the library how many are left.
    QTest::newRow("refused, go on") << 11 << true << QStringList{"전화번호 이상\r\r계속 진행 할까요?"}
                                    << QStringList({"김하나", "박셋", "최넷"}) << QList<int>({4, 2, 2})
                                    << QList<int>({1, 2, 2}) << QStringList({"성공", "실패", "성공", "성공"})
                                    << QList<bool>({false, false, false, false}) << QStringList{"전송 요청 완료"};
    // With No the send stops after the first message. The refused row is unchecked like a sent
    // one, while rows 3 and 4 stay ready and checked.
    QTest::newRow("refused, stop") << 78 << false
                                   << QStringList{"국번 또는 전화번호 뒤 4자리 이상\r\r계속 진행 할까요?"}
                                   << QStringList({"김하나"}) << QList<int>({4}) << QList<int>({1})
                                   << QStringList({"성공", "실패", "준비", "준비"})
                                   << QList<bool>({false, false, true, true}) << QStringList{"전송 요청 중단됨"};
    // A code the table does not know ends the send; the row keeps its check.
    QTest::newRow("unknown code") << 99 << false << QStringList() << QStringList({"김하나"}) << QList<int>({4})
                                  << QList<int>({1}) << QStringList({"성공", "실패", "준비", "준비"})
                                  << QList<bool>({false, true, true, true})
                                  << QStringList({"알수 없는 오류", "전송 요청 중단됨"});
    // Code 67 ends the send like an unknown code, with its own message before the closing one. In
    // both rows the failed row keeps its check and is not asked about.
    QTest::newRow("balance runs out") << 67 << false << QStringList() << QStringList({"김하나"}) << QList<int>({4})
                                      << QList<int>({1}) << QStringList({"성공", "실패", "준비", "준비"})
                                      << QList<bool>({false, true, true, true})
                                      << QStringList({"잔액부족", "전송 요청 중단됨"});
}

void TestSuremWindow::refusedOrFailedRecipient()
{
    QFETCH(int, code);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, question);
    QFETCH(QStringList, sentTo);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, connections);
    QFETCH(QStringList, results);
    QFETCH(QList<bool>, checks);
    QFETCH(QStringList, messages);

    SuremFixture fx;
    fx.setScenario(QStringLiteral("[account]\nbalance = 1000\nprice = 10\n[results]\n01011110002 = %1\n").arg(code));
    fourMembers(fx);
    auto w = fx.openWindow();
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("안내 말씀"));
    // The answer to the refusal question is set before the send, since the question comes up
    // during it.
    fx.dialogs.answerQuestion(answerYes);
    fx.send(*w);

    QCOMPARE(fx.dialogs.questions(), question);
    // A refusal is asked with the error icon.
    for (const ScriptedDialogs::Shown& shown : fx.dialogs.shown()) {
        if (shown.kind == "question")
            QCOMPARE(shown.icon, QStringLiteral("error"));
    }
    QCOMPARE(fx.outboxNames(), sentTo);
    QList<int> sentCounts;
    QList<int> sentConnections;
    for (const QJsonObject& m : fx.outbox()) {
        sentCounts << m["count"].toInt();
        sentConnections << m["connection"].toInt();
    }
    // In the go-on row, the first connection gives a count of 4. The second connection, opened
    // after Yes, gives 2, the rows still to send.
    QCOMPARE(sentCounts, counts);
    QCOMPARE(sentConnections, connections);
    QCOMPARE(fx.column(*w, Col::ColResult), results);
    QCOMPARE(fx.checks(*w), checks);
    QCOMPARE(fx.dialogs.messages(), messages);
    // Only the unknown code's box is checked for its caption.
    if (code == 99) QCOMPARE(fx.dialogs.shown().at(0).caption, QStringLiteral("진행 중단"));
    // After a stop the balance is asked again: what the one accepted message left.
    QCOMPARE(text(*w, "dsptotalprice"), QString::number(1000 - 10 * int(sentTo.size())));
    // Once the send has returned, the window is no longer sending, whether the run ended or
    // stopped.
    QVERIFY(!w->isSending());
}

void TestSuremWindow::reconnectFailureEndsAtOnce()
{
    SuremFixture fx;
    // The first connection answers 0 and succeeds. The second, opened after Yes on the refused row
    // 2, answers 21 and fails.
    fx.setScenario(QStringLiteral("[connect]\ncodes = 0, 21\n[results]\n01011110002 = 11\n"));
    fourMembers(fx);
    auto w = fx.openWindow();
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("안내"));
    fx.dialogs.answerQuestion(true);
    fx.send(*w);

    QCOMPARE(fx.outboxNames(), QStringList{"김하나"});
    // Only the connection's own failure is told: no closing message.
    QCOMPARE(fx.dialogs.messages(), QStringList{"서버 접속 실패"});
    // Rows 3 and 4 are never tried and stay ready.
    QCOMPARE(fx.column(*w, Col::ColResult), QStringList({"성공", "실패", "준비", "준비"}));
}

void TestSuremWindow::prepareRefusals_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<int>("possible");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");

    // Kinds are compared only in rows where a refusal text is expected.
    const int info = int(Dialogs::Kind::Information);
    const int warning = int(Dialogs::Kind::Warning);
    // possible is how many messages the balance pays for, and rows is how many rows check() put in
    // the table. In these rows the table is filled only when nothing is refused.
    QTest::newRow("two messages paid for") << "안녕" << QList<bool>{true, true} << 2 << "" << info << 2;
    // Spaces and line breaks alone count as no message.
    QTest::newRow("blank memo") << " \n " << QList<bool>{true, true} << 2 << "메세지를 입력하세요" << info << 0;
    // One message paid for, with two rows checked, is refused before any row is built.
    QTest::newRow("pays for one of two") << "안녕" << QList<bool>{true, true} << 1
                                         << "잔액이 부족합니다.\r\r요금을 충전하고 발송하세요" << info << 0;
    // Nobody checked is no refusal: there is simply nothing to send, and nothing to pay for.
    QTest::newRow("nobody checked") << "안녕" << QList<bool>{false, false} << 0 << "" << info << 0;
    // 36 syllables and the name fit for "김" but not for "남궁다섯글자".
    QTest::newRow("too long for the second") << "{{성명}}" + QString(36, QChar(0xAC00)) << QList<bool>{true, true} << 2
                                             << "[2] 번 고객 메세지 길이 초과 " << warning << 0;
}

void TestSuremWindow::prepareRefusals()
{
    QFETCH(QString, memo);
    QFETCH(QList<bool>, checked);
    QFETCH(int, possible);
    QFETCH(QString, refusal);
    QFETCH(int, kind);
    QFETCH(int, rows);

    // The recipients are built by hand, so no window or database is needed. The last parts 0000
    // and 0001 keep the two numbers distinct.
    QVector<SuremRecipient> recipients(2);
    recipients[0].name = QStringLiteral("김");
    recipients[1].name = QStringLiteral("남궁다섯글자");
    for (int i = 0; i < 2; ++i) {
        recipients[i].hp1 = QStringLiteral("010");
        recipients[i].hp2 = QStringLiteral("1111");
        recipients[i].hp3 = QStringLiteral("000%1").arg(i);
        recipients[i].checked = checked.at(i);
    }
    SuremSendTable table;
    // For the length row, "김" gives 2 + 72 = 74 bytes, within 80. The six syllables of "남궁다섯글자"
    // give 12 + 72 = 84, so row 2 is refused.
    const SendRefusal r = SuremSendJob::check(memo, recipients, possible, &table);
    QCOMPARE(r.text, refusal);
    if (!refusal.isEmpty()) QCOMPARE(int(r.kind), kind);
    QCOMPARE(table.count(), rows);
}

void TestSuremWindow::notEnoughBalance_data()
{
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("price");

    // 30 / 20 pays for one message of two. A price of 0 gives no possible messages, so that send
    // is refused as well.
    QTest::newRow("pays for one of two") << 30 << 20;
    QTest::newRow("no price from the library") << 5000 << 0;
}

void TestSuremWindow::notEnoughBalance()
{
    QFETCH(int, balance);
    QFETCH(int, price);

    SuremFixture fx;
    fx.setScenario(QStringLiteral("[account]\nbalance = %1\nprice = %2\n").arg(balance).arg(price));
    fx.addMember("0001", "김하나", "010-1111-0001");
    fx.addMember("0002", "이둘", "010-1111-0002");
    auto w = fx.openWindow();
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("안내"));
    fx.send(*w);

    QCOMPARE(fx.dialogs.messages(), QStringList{"잔액이 부족합니다.\r\r요금을 충전하고 발송하세요"});
    QVERIFY(fx.outbox().isEmpty());
    // The refusal does not turn sending off.
    QVERIFY(button(*w, "btnSend")->isEnabled());
}

void TestSuremWindow::connectFailureDisablesSend()
{
    SuremFixture fx;
    // Every connect attempt answers -1.
    fx.setScenario(QStringLiteral("[connect]\ncodes = -1\n"));
    fx.addMember("0001", "김하나", "010-1111-0001");
    auto w = fx.openWindow();
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("   "));
    fx.send(*w);
    // Only the memo message is shown, with no connection failure, so a blank memo is refused
    // before any connection is tried.
    QCOMPARE(fx.dialogs.messages(), QStringList{"메세지를 입력하세요"});

    fx.setMemo(*w, QStringLiteral("안내"));
    fx.send(*w);
    QCOMPARE(fx.dialogs.lastMessage(), QStringLiteral("접속 실패"));
    // A failed connection turns sending off, and nothing reaches the library.
    QVERIFY(!button(*w, "btnSend")->isEnabled());
    QVERIFY(fx.outbox().isEmpty());
}

void TestSuremWindow::memoKeepsEightyBytes()
{
    SuremFixture fx;
    auto w = fx.openWindow();
    QPlainTextEdit* edit = memo(*w);

    edit->setPlainText(QString(30, QChar(0xAC00)) + QString(40, QLatin1Char('a'))); // 60 + 40 bytes
    // 30 syllables take 60 bytes, leaving room for 20 of the 40 letters. The label reads 80/80 and
    // the cut is reported once.
    QCOMPARE(edit->toPlainText(), QString(30, QChar(0xAC00)) + QString(20, QLatin1Char('a')));
    QCOMPARE(text(*w, "dspLen"), QStringLiteral("80/80"));
    QCOMPARE(fx.dialogs.messages(), QStringList{"더 이상 입력 할 수 없습니다."});

    // A line break counts two bytes, and a cut never keeps half a Hangul syllable.
    fx.dialogs.clear();
    edit->setPlainText(QStringLiteral("a\nb"));
    QCOMPARE(text(*w, "dspLen"), QStringLiteral("4/80"));
    edit->setPlainText(QString(79, QLatin1Char('a')) + QChar(0xAC00));
    // 79 letters plus one syllable is 81 bytes, so the whole syllable is dropped and 79 bytes
    // remain.
    QCOMPARE(edit->toPlainText(), QString(79, QLatin1Char('a')));
    QCOMPARE(text(*w, "dspLen"), QStringLiteral("79/80"));
}

void TestSuremWindow::paletteAppendsWhenItFits()
{
    SuremFixture fx;
    auto w = fx.openWindow();
    auto* palette = w->findChild<QTableWidget*>(QStringLiteral("AdvGrid1"));
    // Palette cells are addressed as row, column.
    QCOMPARE(palette->item(3, 10)->text(), QStringLiteral("`_`"));
    QCOMPARE(palette->item(4, 8)->text(), QStringLiteral("┏(` `)┛"));

    w->AdvGrid1ClickCell(0, 0);
    w->AdvGrid1ClickCell(0, 3);
    w->AdvGrid1ClickCell(0, 2);
    QCOMPARE(memo(*w)->toPlainText(), QStringLiteral("{{성명}}{{기념}}"));

    fx.setMemo(*w, QString(78, QLatin1Char('a')));
    w->AdvGrid1ClickCell(3, 1); // "q.p", three bytes
    // 78 + 3 is 81 bytes, so the item is not added, and no message is shown for it.
    QCOMPARE(memo(*w)->toPlainText(), QString(78, QLatin1Char('a')));
    w->AdvGrid1ClickCell(0, 8); // "★", two bytes
    // 78 + 2 is exactly 80, so the star fits.
    QCOMPARE(memo(*w)->toPlainText(), QString(78, QLatin1Char('a')) + QStringLiteral("★"));
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

void TestSuremWindow::servicePages_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url");

    QTest::newRow("charge") << "btnCharge"
                            << "demo"
                            << "http://sms.example/client/meru/cash.asp?usercode=demo";
    // The id is percent-encoded in the query, with the space, & and = escaped.
    QTest::newRow("result, id encoded") << "BtnReport"
                                        << "a b&c=d"
                                        << "http://sms.example/client/meru/result.asp?usercode=a%20b%26c%3Dd";
    // A page that needs the id asks for it and opens nothing when the box is empty; the home and
    // register pages need no id.
    QTest::newRow("charge without id") << "btnCharge"
                                       << ""
                                       << "";
    QTest::newRow("home") << "btnYeyak"
                          << ""
                          << "http://sms.example/";
    QTest::newRow("register") << "btnReg"
                              << ""
                              << "http://sms.example/client/meru/regist.asp";
}

void TestSuremWindow::servicePages()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, id);
    QFETCH(QString, url);

    SuremFixture fx;
    // The web host here is the one the page addresses are built from.
    fx.setSystem(QStringLiteral("SuremWebHost"), QStringLiteral("sms.example"));
    auto w = fx.openWindow();
    w->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(id);
    w->findChild<QPushButton*>(buttonName)->click();
    QCOMPARE(fx.shell.opened, url.isEmpty() ? QStringList() : QStringList{url});
    QCOMPARE(fx.dialogs.messages(), url.isEmpty() ? QStringList{"아이디를 입력하세요"} : QStringList());
}

void TestSuremWindow::gridCommandsAndSavedList()
{
    SuremFixture fx;
    fx.addMember("0001", "김하나", "010-1111-0001", "2024-05-01");
    fx.addMember("0002", "이둘", "010-1111-0002");
    auto w = fx.openWindow();

    w->recipients()->setChecked(0, false);
    trigger(*w, "menuInvert");
    // The first row was unchecked, so invert gives checked, unchecked.
    QCOMPARE(fx.checks(*w), QList<bool>({true, false}));
    trigger(*w, "menuSelectAll");
    QCOMPARE(fx.checks(*w), QList<bool>({true, true}));
    trigger(*w, "menuClearAll");
    QCOMPARE(fx.checks(*w), QList<bool>({false, false}));

    // An unchecked list sends nothing and says nothing.
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("안내"));
    fx.send(*w);
    QVERIFY(fx.outbox().isEmpty());
    QCOMPARE(fx.dialogs.messages(), QStringList());

    const QString base = fx.store.dir().filePath(QStringLiteral("명단"));
    // The file dialog is answered with a name without extension, and the list is written with .txt
    // added.
    fx.dialogs.answerFileName(base);
    trigger(*w, "menuSaveList");
    QFile saved(base + QStringLiteral(".txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is read as UTF-8 with any byte order mark removed, and its lines are split on \r\n.
    const QStringList lines = QString::fromUtf8(saved.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    // The phone number spans three tab-separated columns under one heading, hence the two empty
    // headings after it.
    QCOMPARE(lines.value(0), QStringLiteral("순번\t선택\t성명\t전화 번호\t\t\t생일\t기념일\t결과"));
    // The check is written as 0 because menuClearAll ran before saving.
    QCOMPARE(lines.value(1), QStringLiteral("1\t0\t김하나\t010\t1111\t0001\t05월01일\t\t준비"));
}

void TestSuremWindow::accountIdRemembered()
{
    SuremFixture fx;
    // Both services keep their ids in this one ini file, in separate sections.
    IniFile ini(AppPaths::programFile(QStringLiteral("Lumwave.ini")));
    ini.writeString(QStringLiteral("SUREMID"), QStringLiteral("USERID"), QStringLiteral("first"));
    ini.writeString(QStringLiteral("XROSHOT"), QStringLiteral("USERID"), QStringLiteral("other"));
    {
        auto w = fx.openWindow();
        QCOMPARE(text(*w, "edtUserId"), QStringLiteral("first"));
        w->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(QStringLiteral("second"));
        w->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QStringLiteral("secret"));
    }
    QCOMPARE(ini.readString(QStringLiteral("SUREMID"), QStringLiteral("USERID")), QStringLiteral("second"));
    QCOMPARE(ini.readString(QStringLiteral("XROSHOT"), QStringLiteral("USERID")), QStringLiteral("other"));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The password typed is not written anywhere in the ini file.
    QVERIFY(!f.readAll().contains("secret"));
}

void TestSuremWindow::keysAndPanel()
{
    SuremFixture fx;
    auto w = fx.openWindow();
    w->show();
    // Key clicks reach the focused widget only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* id = w->findChild<QLineEdit*>(QStringLiteral("edtUserId"));
    auto* password = w->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    auto* reply = w->findChild<QLineEdit*>(QStringLiteral("edtPhone2"));

    id->setFocus();
    // Return in the id box moves focus to the password box, and Up there does not move it back.
    QTest::keyClick(id, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClick(password, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), password); // the password box keeps its arrows
    id->setFocus();
    QTest::keyClick(id, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), password);

    // Enter in the password box logs in.
    id->setText(QStringLiteral("demo"));
    password->setText(QStringLiteral("pw"));
    QTest::keyClick(password, Qt::Key_Return);
    // The login runs while the event loop keeps going, so QTRY waits for it to end.
    QTRY_VERIFY(!w->isSending());
    QVERIFY(!button(*w, "btnLogIn")->isEnabled());
    QVERIFY(button(*w, "btnSend")->isEnabled());

    reply->setReadOnly(false); // only to see which keys reach it
    reply->clear();
    reply->setFocus();
    QTest::keyClicks(reply, QStringLiteral("5a5-x1"));
    // Letters are dropped, while digits and hyphens are kept.
    QCOMPARE(reply->text(), QStringLiteral("55-1"));

    auto* bar = button(*w, "btnPanelBar");
    QCOMPARE(bar->text(), QStringLiteral("[특수 문자/ 메세지 모음] 숨기기"));
    bar->click();
    QCOMPARE(bar->text(), QStringLiteral("[특수 문자/ 메세지 모음] 보이기"));
    // The bar's text flips between hide and show, and PageControl1 is hidden with it.
    QVERIFY(!w->findChild<QWidget*>(QStringLiteral("PageControl1"))->isVisible());
    bar->click();
    QCOMPARE(bar->text(), QStringLiteral("[특수 문자/ 메세지 모음] 숨기기"));
}

void TestSuremWindow::untrustedLibraryIsDeletedNotLoaded()
{
    SuremFixture fx;
    fx.setSystem(QStringLiteral("SuremSha256"), QString(64, QLatin1Char('0')));
    QString offered;
    // The download dialog shown while the window opens is closed at once through this hook, and
    // its title is kept for the compare.
    whenDownloadDialogShows([&offered](TFrmDllDownLoad* dialog) {
        offered = dialog->windowTitle();
        dialog->close();
    });
    auto w = fx.openWindow();

    QCOMPARE(offered, QStringLiteral("DLL 다운받기"));
    // The library file is refused: it is deleted rather than loaded, and one message says so. The
    // panel shows failure, and the login, balance and send buttons are all off.
    QVERIFY(!w->libraryLoaded());
    QVERIFY(!QFile::exists(fx.libraryPath()));
    QCOMPARE(fx.dialogs.messages().size(), 1);
    QVERIFY(fx.dialogs.messages().at(0).contains(QStringLiteral("관리자가 승인한 파일과 다릅니다")));
    QCOMPARE(text(*w, "pnlDll"), QStringLiteral("DLL 실패"));
    QVERIFY(!button(*w, "btnLogIn")->isEnabled());
    QVERIFY(!button(*w, "btnJanpay")->isEnabled());
    QVERIFY(!button(*w, "btnSend")->isEnabled());
}

QTEST_MAIN(TestSuremWindow)
#include "TestSuremWindow.moc"
