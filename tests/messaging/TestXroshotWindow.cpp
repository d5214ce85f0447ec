/*
 * Drives the TFrmXroshot messaging window through Qt Test. Each case sets up an XroshotFixture,
 * which supplies the member store, a simulated gateway library and recorded dialog messages. The
 * test then clicks and types into named widgets and checks the log lines, counters and JSON
 * records of every call the window made. Scenario INI text given to setScenario shapes how the
 * simulated gateway answers and when it reports. Reports come in asynchronously, so counters are
 * awaited with QTRY_VERIFY through allReported before the success and failure figures are read.
 */
#include "AppPaths.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "LoopbackHttpServer.h"
#include "SuremFixture.h"
#include "TFrmDllDownLoad.h"
#include "TFrmXroshot.h"
#include "XroshotFixture.h"
#include "XroshotRecipientModel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using Col = XroshotRecipientModel;
using Member = XroshotFixture::Member;

namespace {

// Looks up a push button by object name. findChild returns null when no child matches, and callers
// dereference the result directly, so the names must match the form's object names exactly.
QPushButton* button(TFrmXroshot& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// The same lookup for any widget type. findChild also filters by type, so asking for a QLineEdit
// under a QPlainTextEdit's name yields null.
template <typename T> T* child(TFrmXroshot& w, const char* name)
{
    return w.findChild<T*>(QLatin1String(name));
}

// Reads one model column as display text for every row, in row order, so a whole column can be
// compared in one QCOMPARE.
QStringList column(TFrmXroshot& w, int column)
{
    QStringList out;
    for (int r = 0; r < w.recipients()->rowCount(); ++r)
        out << w.recipients()->index(r, column).data().toString();
    return out;
}

// Collects one key from each recorded call. Going through QVariant turns numeric JSON values such
// as batch 1 into "1", where QJsonValue::toString would give an empty string for a number.
QStringList strings(const QList<QJsonObject>& records, const char* key)
{
    QStringList out;
    for (const QJsonObject& o : records)
        out << o.value(QLatin1String(key)).toVariant().toString();
    return out;
}

// Returns n copies of U+AC00, one Hangul syllable that the window counts as two bytes, so
// hangul(40) is exactly 80 bytes and hangul(500) exactly 1,000.
QString hangul(int syllables)
{
    return QString(syllables, QChar(0xAC00));
}

// The reports of every accepted batch have come in when the three counters add up.
bool allReported(TFrmXroshot& w, int recipients)
{
    // The English locale groups thousands, so 10000 compares as "10,000", the form in which the
    // counter is shown.
    return XroshotFixture::text(w, "dspSendCount") == QLocale(QLocale::English).toString(recipients);
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies rows that the same-named
// case reads with QFETCH, and every case builds its own fixture and window.
class TestXroshotWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTheLayout();
    void recipientListKeepsUsableNumbers();
    void bind_data();
    void bind();
    void textSendHandsBatchesToTheGateway_data();
    void textSendHandsBatchesToTheGateway();
    void voiceSendPicksTheNumber_data();
    void voiceSendPicksTheNumber();
    void sendChecksStopBeforeSubmitting_data();
    void sendChecksStopBeforeSubmitting();
    void memoKeepsItsByteLimit_data();
    void memoKeepsItsByteLimit();
    void reservation_data();
    void reservation();
    void batchesOfAHundred_data();
    void batchesOfAHundred();
    void tenThousandIsTheMost();
    void longEntriesCloseABatchEarly();
    void failureCounterSpansTheWholeSend();
    void reportsArriveWhileTheSendGoesOn();
    void reportsAfterCloseGoNowhere();
    void paletteAppendsWhenItFits();
    void lumwaveIniRemembersAccountAndReplies();
    void typedIdSurvivesAMessageBox();
    void keys();
    void phraseLibraryOnQrSms();
    void missingLibraryLeavesTheRestUsable();
    void downloadOfferLoadsWhatCame_data();
    void downloadOfferLoadsWhatCame();
};

void TestXroshotWindow::opensWithTheLayout()
{
    XroshotFixture fx;
    // If the store failed to open, every later check would be meaningless, so its error text is
    // printed with the failure.
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    auto w = fx.openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("크로샷 메세지  전송 프로그램"));
    QVERIFY(w->libraryLoaded());
    // The notice label is checked only for its shape, four lines, not for its wording.
    QCOMPARE(child<QLabel>(*w, "lblNotice")->text().split(QLatin1Char('\n')).size(), 4);
    auto* tabs = child<QTabWidget>(*w, "PageControl1");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles,
             QStringList({"전송 명단", "문자  메세지", "음성 메세지", "전송결과(Message Log)", "전송실패 명단"}));
    QCOMPARE(button(*w, "btnBind")->text(), QStringLiteral("크로샷 접속"));
    QVERIFY(button(*w, "btnBind")->isEnabled());
    QVERIFY(!button(*w, "btnSmsSend")->isEnabled());
    QVERIFY(!button(*w, "btnVoiceSend")->isEnabled());
    QVERIFY(!child<QDateEdit>(*w, "edtSmsDate")->isEnabled());
    QVERIFY(!child<QDateEdit>(*w, "edtVoiceDate")->isEnabled());
    // The hour combos hold the 24 hours and start at 09, and minutes start at 00.
    QCOMPARE(child<QComboBox>(*w, "cbSmsHour")->currentText(), QStringLiteral("09"));
    QCOMPARE(child<QComboBox>(*w, "cbSmsHour")->count(), 24);
    QCOMPARE(child<QComboBox>(*w, "cbVoiceMinute")->currentText(), QStringLiteral("00"));
    QCOMPARE(child<QComboBox>(*w, "cbAnswerCount")->currentText(), QStringLiteral("0"));
    QVERIFY(!child<QComboBox>(*w, "cbAnswerCount")->isEnabled());
    // The byte counters show the limits, 80 for text and 1,000 for voice, the latter grouped with
    // a separator.
    QCOMPARE(fx.text(*w, "dspSmsLen"), QStringLiteral("0/80 Byte"));
    QCOMPARE(fx.text(*w, "dspVoiceLen"), QStringLiteral("0/1,000 Byte"));
    for (const char* counter : {"dspSendCount", "dspSuccess", "dspFail"})
        QCOMPARE(fx.text(*w, counter), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(*w, "edtPassword")->echoMode(), QLineEdit::Password);

    // Becoming the active window fills the palette.
    w->show();
    // The palette is filled by activation, not by construction, so the window must actually become
    // active before cell (5,1) holds its entry.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(child<QTableWidget>(*w, "gridEmoticon")->item(5, 1)->text(), QStringLiteral("＼(`0`ㆀ)"));
}

void TestXroshotWindow::recipientListKeepsUsableNumbers()
{
    XroshotFixture fx;
    // Names lose spaces, colons and semicolons, which are the separators of the name:number; list
    // sent to the gateway. A blank name becomes a placeholder name. Numbers keep only their
    // digits, and some are then dropped: 010-12-345 (8 digits) and 1012345678 (no leading 0) do
    // not survive.
    fx.addMembers({
        {"김 하나", "02-555-1234", "010-123-4567"},
        {" : ; ", "", "011-1234-5678"},
        {"국번없음", "555-1234", "1012345678"}, // neither number survives
        {"집만", "031-777-8888", "010-12-345"},
        {"이름:세미;콜론", "0612345678", ""},
    });
    // Members of this group are added through a separate call, and none of them appear in the list
    // that is read.
    fx.addMembers({{"거부", "02-555-9999", "010-9999-9999"}}, QStringLiteral("거부"));
    auto w = fx.openWindow();
    QAbstractItemModelTester tester(w->recipients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The mailing list query has to run before readList, which fills the recipient model from it.
    fx.mailingList();
    fx.readList(*w);

    QCOMPARE(w->recipients()->headerText(Col::ColMobile), QStringLiteral("이동전화"));
    QCOMPARE(column(*w, Col::ColNo), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(column(*w, Col::ColName), QStringList({"김하나", "성명없음", "집만", "이름세미콜론"}));
    // 010-123-4567 survives as 0101234567. The row with neither usable number is left out
    // entirely, so numbering runs 1 to 4 without a gap.
    QCOMPARE(column(*w, Col::ColMobile), QStringList({"0101234567", "01112345678", "", ""}));
    QCOMPARE(column(*w, Col::ColPhone), QStringList({"025551234", "", "0317778888", "0612345678"}));
    for (int r = 0; r < 4; ++r)
        QCOMPARE(w->recipients()->index(r, Col::ColCheck).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(fx.text(*w, "edtListCount"), QStringLiteral("4"));
    auto* bar = child<QProgressBar>(*w, "pbList");
    // The bar counts the five rows read, not the four that were listed.
    QCOMPARE(bar->maximum(), 5);
    QCOMPARE(bar->value(), 5);

    // Clear-all and select-all toggle every row's check state, shown here on one row.
    button(*w, "btnClearAll")->click();
    QCOMPARE(w->recipients()->index(2, Col::ColCheck).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    button(*w, "btnSelectAll")->click();
    QCOMPARE(w->recipients()->index(2, Col::ColCheck).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A second read starts over.
    fx.addMobileMembers(1);
    fx.mailingList();
    fx.readList(*w);
    // Four earlier rows plus one new member give 5. An append would have given 9, so the model was
    // rebuilt.
    QCOMPARE(w->recipients()->rowCount(), 5);
}

void TestXroshotWindow::bind_data()
{
    // Each row gives the typed password, the scenario for the simulated gateway, the expected log
    // lines and dialog messages, and whether the window ends up bound and able to send.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("sendable");

    // These three lines are logged once the account details call answers.
    const QStringList account = {"  크로샷번호   = 0505551234", "  발송용이름   = 엔트리헬스",
                                 "  핸드폰번호   = 01055551234"};
    const QString base = QStringLiteral("[account]\nnumber = 0505551234\nname = 엔트리헬스\nmobile = 01055551234\n"
                                        "balance = 123456\n");
    const QString ok = QStringLiteral("로그인   : (XR)성공");

    // Payment method 24 lets both send buttons enable after binding.
    QTest::newRow("ready") << "pw" << base + "payment = 24\n"
                           << QStringList{ok} + account +
                                  QStringList{"  크로샷번호   = 0505551234", "  결제방법      = 24",
                                              "  현재잔액      = 123456"}
                           << QStringList() << true << true;
    // Payment 22 still binds, but it raises the registration notice and leaves sending disabled.
    QTest::newRow("payment not allowed") << "pw" << base + "payment = 22\n"
                                         << QStringList{ok} + account +
                                                QStringList{"  크로샷번호   = 0505551234", "  결제방법      = 22",
                                                            "  현재잔액      = 123456"}
                                         << QStringList{"전화요금 합산 청구 등록 후 이용하세요"} << true << false;
    // A status of 3 shows the same notice. The logged payment is 23 here, where the scenario sets
    // none.
    QTest::newRow("account closed") << "pw" << base + "status = 3\n"
                                    << QStringList{ok} + account +
                                           QStringList{"  크로샷번호   = 0505551234", "  결제방법      = 23",
                                                       "  현재잔액      = 123456"}
                                    << QStringList{"전화요금 합산 청구 등록 후 이용하세요"} << true << false;
    // A rejected password is only logged; there is no dialog, and the window stays unbound.
    QTest::newRow("wrong password") << "nope" << base << QStringList{"로그인   : (XR)잘못된 비밀번호(BIND)"}
                                    << QStringList() << false << false;
    // A failing bind call logs its error and also shows the same text as a dialog.
    QTest::newRow("bind call fails") << "pw" << base + "[calls]\nbind = 5\n"
                                     << QStringList{"로그인 : 크로샷에 접속 에러(F)"}
                                     << QStringList{"로그인 : 크로샷에 접속 에러(F)"} << false << false;
    // When the details call fails, the success line is logged twice, and the window is bound but
    // cannot send.
    QTest::newRow("account details call fails") << "pw" << base + "[calls]\nuser_info = 6\n"
                                                << QStringList{ok, ok} << QStringList() << true << false;
    // When the details are refused, the balance is still read: the number is logged empty, and
    // sending is allowed.
    QTest::newRow("account details refused, balance read")
        << "pw" << base + "[calls]\nuser_info_status = 2\n"
        << QStringList{ok, "  크로샷번호   = ", "  결제방법      = 23", "  현재잔액      = 123456"} << QStringList()
        << true << true;
    // Whether the money call fails outright or is refused, the window stays bound but cannot send.
    QTest::newRow("money call fails") << "pw" << base + "[calls]\nmoney = 153\n"
                                      << QStringList{ok} + account + QStringList{ok} << QStringList() << true << false;
    QTest::newRow("money refused") << "pw" << base + "[calls]\nmoney_status = 6\n"
                                   << QStringList{ok} + account << QStringList() << true << false;
}

void TestXroshotWindow::bind()
{
    QFETCH(QString, password);
    QFETCH(QString, scenario);
    QFETCH(QStringList, log);
    QFETCH(QStringList, messages);
    QFETCH(bool, bound);
    QFETCH(bool, sendable);

    XroshotFixture fx;
    fx.setScenario(scenario);
    // The client key and domain system settings must show up in the account calls checked below.
    fx.setSystem("XroshotClientKey", "111122223333");
    fx.setSystem("XroshotDomain", "example.kr");
    auto w = fx.openWindow();
    fx.bind(*w, "demo", password);

    QCOMPARE(fx.logLines(*w), log);
    QCOMPARE(fx.dialogs.messages(), messages);
    QCOMPARE(w->isBound(), bound);
    // The bind button disables only once bound, and its caption changes to the bound caption.
    QCOMPARE(button(*w, "btnBind")->isEnabled(), !bound);
    QCOMPARE(button(*w, "btnBind")->text(), bound ? QStringLiteral("접속 완료") : QStringLiteral("크로샷 접속"));
    QCOMPARE(button(*w, "btnSmsSend")->isEnabled(), sendable);
    QCOMPARE(button(*w, "btnVoiceSend")->isEnabled(), sendable);

    // The account calls carry the settings and the number the details gave.
    for (const QJsonObject& call : fx.outbox()) {
        QCOMPARE(call.value("domain").toString(), QStringLiteral("example.kr"));
        if (call.value("call").toString() == QLatin1String("user_info"))
            QCOMPARE(call.value("key").toString(), QStringLiteral("111122223333"));
        else if (call.value("call").toString() == QLatin1String("money_status"))
            QCOMPARE(call.value("address").toString(), QStringLiteral("127.0.0.1"));
    }

    if (bound) return;
    // Not bound: the bind can be tried again.
    fx.setScenario(QString());
    fx.dialogs.clear();
    fx.bind(*w);
    QVERIFY(w->isBound());
}

void TestXroshotWindow::textSendHandsBatchesToTheGateway_data()
{
    // The rows choose whether the simulator reports from its own thread or from inside the submit
    // call. The counters must come out the same either way.
    QTest::addColumn<bool>("inlineReport");
    QTest::newRow("reported from the gateway's thread") << false;
    QTest::newRow("reported inside the call") << true;
}

void TestXroshotWindow::textSendHandsBatchesToTheGateway()
{
    QFETCH(bool, inlineReport);

    XroshotFixture fx;
    // A 5 ms report delay and a charge of 1500 per recipient: two recipients give the logged
    // charge of 3,000.
    fx.setScenario(
        QStringLiteral("[callback]\ndelay_ms = 5\ncharge = 1500\ninline = %1\n").arg(inlineReport ? "yes" : "no"));
    // The clock is pinned so the computed send time is fixed.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    // The member with only a telephone number is skipped by a text send, so count is 2.
    fx.addMembers({{"김하나", "", "010-1111-0001"}, {"이둘", "02-555-1234", ""}, {"박셋", "", "010-1111-0003"}});
    auto w = fx.readyWindow();
    fx.sendText(*w, QStringLiteral("두 줄\n인사"));

    QCOMPARE(fx.dialogs.messages(), QStringList{"전송요청을 완료하였습니다...."});
    const QList<QJsonObject> sent = fx.submissions();
    QCOMPARE(sent.size(), 1);
    const QJsonObject b = sent.first();
    // Kind 1 marks a text send; the voice test expects 2.
    QCOMPARE(b.value("kind").toInt(), 1);
    QCOMPARE(b.value("batch").toInt(), 1);
    QCOMPARE(b.value("user").toString(), QStringLiteral("demo"));
    // Without system settings, the default domain and key go into each batch.
    QCOMPARE(b.value("domain").toString(), QStringLiteral("xroshot.com"));
    QCOMPARE(b.value("key").toString(), QStringLiteral("923167596689"));
    QCOMPARE(b.value("address").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(b.value("subject").toString(), QStringLiteral("안내"));
    QCOMPARE(b.value("reply").toString(), QStringLiteral("0215881234"));
    // Without a reservation the service gets 0.003 day of head start.
    QCOMPARE(b.value("time").toString(), QStringLiteral("20240305100419"));
    QCOMPARE(b.value("answers").toInt(), 0);
    QCOMPARE(b.value("count").toInt(), 2);
    QCOMPARE(b.value("recipients").toString(), QStringLiteral("김하나:01011110001;박셋:01011110003;"));
    // Line breaks in the memo leave as CR LF.
    QCOMPARE(b.value("message").toString(), QStringLiteral("두 줄\r\n인사"));
    QCOMPARE(b.value("voice").toString(), QString());
    // The fixed fields of the submit call are checked so that any change in their values is
    // caught.
    QCOMPARE(QList<int>({b.value("one").toInt(), b.value("one2").toInt(), b.value("zero").toInt()}),
             QList<int>({1, 1, 0}));
    QCOMPARE(b.value("empty").toString(), QString());
    // One accepted batch means exactly one pause of 2000 ms.
    QCOMPARE(fx.pauses, QList<int>{2000});
    QCOMPARE(fx.text(*w, "edtListCount"), QStringLiteral("2"));
    // Send progress is counted in batches: one out of one.
    QCOMPARE(child<QProgressBar>(*w, "pbSms")->value(), 1);
    QCOMPARE(child<QProgressBar>(*w, "pbSms")->maximum(), 1);

    // The sent kind is done for this window; the other kind is still open.
    QVERIFY(!button(*w, "btnSmsSend")->isEnabled());
    QVERIFY(button(*w, "btnVoiceSend")->isEnabled());
    // After a send, the tab switches to the message log.
    QCOMPARE(child<QTabWidget>(*w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("memoLog"));

    // Once the report is in, the log shows the result and the batch number padded to three digits
    // with the charge.
    QTRY_VERIFY(allReported(*w, 2));
    QCOMPARE(fx.logLines(*w), QStringList({"전송결과 : (XR)성공", "  발송회차 = 001  부과요금 = 3,000"}));
    QCOMPARE(fx.text(*w, "dspSuccess"), QStringLiteral("2"));
    QCOMPARE(fx.text(*w, "dspFail"), QStringLiteral("0"));
    QCOMPARE(fx.text(*w, "memoFail"), QString());
}

void TestXroshotWindow::voiceSendPicksTheNumber_data()
{
    // For a member with both numbers, the radio choice decides which is used. A member with one
    // number gets that number either way.
    QTest::addColumn<bool>("preferMobile");
    QTest::addColumn<QString>("recipients");

    QTest::newRow("telephone first") << false << "둘다:025551234;집만:0317778888;휴대만:01022223333;";
    QTest::newRow("mobile first") << true << "둘다:01011112222;집만:0317778888;휴대만:01022223333;";
}

void TestXroshotWindow::voiceSendPicksTheNumber()
{
    QFETCH(bool, preferMobile);
    QFETCH(QString, recipients);

    XroshotFixture fx;
    fx.addMembers(
        {{"둘다", "02-555-1234", "010-1111-2222"}, {"집만", "031-777-8888", ""}, {"휴대만", "", "010-2222-3333"}});
    auto w = fx.readyWindow();
    child<QRadioButton>(*w, preferMobile ? "rbMobile" : "rbPhone")->setChecked(true);
    // Ticking chkAnswer enables the answer count combo, and its value goes out as answers.
    child<QCheckBox>(*w, "chkAnswer")->click();
    QVERIFY(child<QComboBox>(*w, "cbAnswerCount")->isEnabled());
    child<QComboBox>(*w, "cbAnswerCount")->setCurrentText("3");
    fx.sendVoice(*w, QStringLiteral("내일 휴관입니다"));

    const QList<QJsonObject> sent = fx.submissions();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("kind").toInt(), 2);
    QCOMPARE(sent.first().value("recipients").toString(), recipients);
    QCOMPARE(sent.first().value("count").toInt(), 3);
    QCOMPARE(sent.first().value("answers").toInt(), 3);
    QCOMPARE(sent.first().value("subject").toString(), QStringLiteral("음성 안내"));
    QCOMPARE(sent.first().value("reply").toString(), QStringLiteral("0215885678"));
    // A voice send carries its text in voice and leaves message empty.
    QCOMPARE(sent.first().value("message").toString(), QString());
    QCOMPARE(sent.first().value("voice").toString(), QStringLiteral("내일 휴관입니다"));
    QVERIFY(!button(*w, "btnVoiceSend")->isEnabled());
    QVERIFY(button(*w, "btnSmsSend")->isEnabled());

    // A text send only reaches mobile numbers.
    fx.sendText(*w);
    QCOMPARE(fx.submissions().last().value("recipients").toString(),
             QStringLiteral("둘다:01011112222;휴대만:01022223333;"));
    QCOMPARE(fx.text(*w, "edtListCount"), QStringLiteral("2"));
}

void TestXroshotWindow::sendChecksStopBeforeSubmitting_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // Each row spoils one thing the send job checks. It blanks a required field, puts a non-number
    // into the answer count, or unchecks everyone. The expected dialogs use a lone \r as their
    // line break.
    QTest::newRow("text subject") << false << "edtSmsSubject"
                                  << ""
                                  << "문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요";
    QTest::newRow("text reply") << false << "edtSmsReply"
                                << ""
                                << "회신번호가 입력되지 않았습니다.\r회신번호를 내용를 입력하세요";
    QTest::newRow("text memo") << false << "edtSms"
                               << ""
                               << "전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요";
    QTest::newRow("voice subject") << true << "edtVoiceSubject"
                                   << ""
                                   << "메세지 제목이 입력되지 않았습니다.\r메세지 제목을 입력하세요";
    QTest::newRow("voice reply") << true << "edtVoiceReply"
                                 << ""
                                 << "회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요";
    QTest::newRow("voice memo") << true << "edtVoice"
                                << ""
                                << "전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요";
    QTest::newRow("answer count not a number") << true << "cbAnswerCount"
                                               << "두개"
                                               << "'두개'은(는) 올바른 정수가 아닙니다.";
    QTest::newRow("nobody checked") << false << "btnClearAll"
                                    << ""
                                    << "전송할 인원이 없습니다.";
}

void TestXroshotWindow::sendChecksStopBeforeSubmitting()
{
    QFETCH(bool, voice);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);

    XroshotFixture fx;
    fx.addMobileMembers(2);
    auto w = fx.readyWindow();
    // All three required fields are first filled with valid values, so only the row's field can
    // trip the check.
    const char* subject = voice ? "edtVoiceSubject" : "edtSmsSubject";
    const char* reply = voice ? "edtVoiceReply" : "edtSmsReply";
    const char* memo = voice ? "edtVoice" : "edtSms";
    child<QLineEdit>(*w, subject)->setText("제목");
    child<QLineEdit>(*w, reply)->setText("0212345678");
    child<QPlainTextEdit>(*w, memo)->setPlainText("내용");
    // The field name may belong to a line edit, a plain text memo, the answer combo or a button,
    // so it is tried as each type in turn.
    if (auto* box = w->findChild<QLineEdit*>(field))
        box->setText(value);
    else if (auto* text = w->findChild<QPlainTextEdit*>(field))
        text->setPlainText(value);
    else if (auto* answers = w->findChild<QComboBox*>(field)) {
        // The answer combo is disabled until chkAnswer is ticked, so it is ticked before the bad
        // value is set.
        child<QCheckBox>(*w, "chkAnswer")->click();
        answers->setCurrentText(value);
    } else
        w->findChild<QPushButton*>(field)->click();
    button(*w, voice ? "btnVoiceSend" : "btnSmsSend")->click();
    // The send's job checks the form before it hands anything over.
    QVERIFY(w->isSending());
    // waitForSend returns once the job has finished, after its dialog has been recorded.
    QVERIFY(XroshotFixture::waitForSend(*w));

    QCOMPARE(fx.dialogs.messages(), QStringList{message});
    QCOMPARE(fx.submissions().size(), 0);
    // A failed check leaves the send button enabled and takes no pause.
    QVERIFY(button(*w, voice ? "btnVoiceSend" : "btnSmsSend")->isEnabled());
    QCOMPARE(fx.pauses, QList<int>());
}

void TestXroshotWindow::memoKeepsItsByteLimit_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("notice");

    // 40 syllables are exactly 80 bytes and are kept. One more ASCII letter makes 81, so it is
    // dropped and the notice shows.
    QTest::newRow("text 80 bytes") << false << hangul(40) << hangul(40) << "80/80 Byte" << false;
    QTest::newRow("text 81 bytes") << false << hangul(40) + "a" << hangul(40) << "80/80 Byte" << true;
    // 39 syllables make 78 bytes, and the line break counts 2, reaching 80, so "ab" is dropped.
    QTest::newRow("text line break is two bytes") << false << hangul(39) + "\nab" << hangul(39) + "\n"
                                                  << "80/80 Byte" << true;
    QTest::newRow("voice 1000 bytes") << true << hangul(500) << hangul(500) << "1000/1,000 Byte" << false;
    // "a" plus 500 syllables is 1,001 bytes. Dropping the last two-byte syllable leaves 999, shown
    // as 999/1,000.
    QTest::newRow("voice 1001 bytes") << true << "a" + hangul(500) << "a" + hangul(499) << "999/1,000 Byte" << true;
}

void TestXroshotWindow::memoKeepsItsByteLimit()
{
    QFETCH(bool, voice);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, counter);
    QFETCH(bool, notice);

    XroshotFixture fx;
    fx.addMobileMembers(1);
    auto w = fx.readyWindow();
    auto* memo = child<QPlainTextEdit>(*w, voice ? "edtVoice" : "edtSms");
    // Setting the text triggers the same trimming that typing does.
    memo->setPlainText(typed);
    QCOMPARE(memo->toPlainText(), kept);
    QCOMPARE(fx.text(*w, voice ? "dspVoiceLen" : "dspSmsLen"), counter);
    QCOMPARE(fx.dialogs.messages(), notice ? QStringList{"더 이상 입력 할 수 없습니다."} : QStringList());
    // After a trim the cursor sits at the end of the kept text.
    if (notice) QCOMPARE(memo->textCursor().position(), int(kept.size()));

    // What the memo kept is what goes out.
    fx.dialogs.clear();
    if (voice)
        fx.sendVoice(*w, kept);
    else
        fx.sendText(*w, kept);
    QCOMPARE(fx.dialogs.messages(), QStringList{"전송요청을 완료하였습니다...."});
    QCOMPARE(fx.submissions().size(), 1);
    // The sent text is the kept text with each \n turned into \r\n.
    QCOMPARE(fx.submissions().first().value(voice ? "voice" : "message").toString(),
             QString(kept).replace("\n", "\r\n"));
}

void TestXroshotWindow::reservation_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("proposedHour");
    QTest::addColumn<QString>("sendTime"); // empty: refused

    const QDate day(2024, 3, 5);
    // The proposed hour is the one after now. A reservation at exactly the current second passes,
    // and one second later it is refused.
    QTest::newRow("text at this very second") << false << QDateTime(day, QTime(10, 0, 0)) << "10"
                                              << "00"
                                              << "11"
                                              << "20240305100000";
    QTest::newRow("text one second late") << false << QDateTime(day, QTime(10, 0, 1)) << "10"
                                          << "00"
                                          << "11" << QString();
    QTest::newRow("voice one second late") << true << QDateTime(day, QTime(10, 0, 1)) << "10"
                                           << "00"
                                           << "11" << QString();
    QTest::newRow("voice later today") << true << QDateTime(day, QTime(10, 0, 1)) << "18"
                                       << "30"
                                       << "11"
                                       << "20240305183000";
    // Past 23:00 the proposed hour belongs to tomorrow but the date is today's.
    QTest::newRow("proposal after 23:00")
        << false << QDateTime(day, QTime(23, 10, 0)) << QString() << QString() << "00" << QString();
}

void TestXroshotWindow::reservation()
{
    QFETCH(bool, voice);
    QFETCH(QDateTime, now);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, proposedHour);
    QFETCH(QString, sendTime);

    XroshotFixture fx;
    FixedClock clock(now);
    fx.addMobileMembers(1);
    // One mobile member and one telephone-only member give both a text send and a voice send a
    // recipient.
    fx.addMembers({{"집", "02-555-1234", ""}});
    auto w = fx.readyWindow();
    const char* check = voice ? "chkVoiceReserve" : "chkSmsReserve";
    auto* date = child<QDateEdit>(*w, voice ? "edtVoiceDate" : "edtSmsDate");
    auto* hours = child<QComboBox>(*w, voice ? "cbVoiceHour" : "cbSmsHour");
    auto* minutes = child<QComboBox>(*w, voice ? "cbVoiceMinute" : "cbSmsMinute");
    // Ticking the reserve box enables the date, hour and minute controls and fills in today, the
    // proposed hour and 00.
    child<QCheckBox>(*w, check)->click();
    QVERIFY(date->isEnabled() && hours->isEnabled() && minutes->isEnabled());
    QCOMPARE(date->date(), now.date());
    QCOMPARE(hours->currentText(), proposedHour);
    QCOMPARE(minutes->currentText(), QStringLiteral("00"));
    // An empty hour or minute in the row keeps the proposal as it is.
    if (!hour.isEmpty()) hours->setCurrentText(hour);
    if (!minute.isEmpty()) minutes->setCurrentText(minute);

    if (voice)
        fx.sendVoice(*w);
    else
        fx.sendText(*w);
    // An empty expected time means the send is refused with the dialog for its kind. Text and
    // voice word their refusals differently.
    if (sendTime.isEmpty()) {
        QCOMPARE(fx.dialogs.messages(),
                 QStringList{voice ? "예약시간이 과거 시간으로 지정 되었습니다.\r예약 시간을  다시 지정하세요"
                                   : "예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요"});
        QCOMPARE(fx.submissions().size(), 0);
    } else {
        QCOMPARE(fx.submissions().size(), 1);
        QCOMPARE(fx.submissions().first().value("time").toString(), sendTime);
    }

    // Clearing the reservation disables its controls again.
    child<QCheckBox>(*w, check)->click();
    QVERIFY(!date->isEnabled() && !hours->isEnabled() && !minutes->isEnabled());
}

void TestXroshotWindow::batchesOfAHundred_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<int>>("counts");
    // 100 recipients fit one batch; the 101st goes alone into batch 2.
    QTest::newRow("100 in one batch") << 100 << QList<int>{100};
    QTest::newRow("the 101st starts batch 2") << 101 << QList<int>{100, 1};
}

void TestXroshotWindow::batchesOfAHundred()
{
    QFETCH(int, members);
    QFETCH(QList<int>, counts);

    XroshotFixture fx;
    fx.addMobileMembers(members);
    auto w = fx.readyWindow();
    fx.sendText(*w);
    // acceptedCounts lists how many recipients each accepted batch carried.
    QCOMPARE(fx.acceptedCounts(), counts);
    QCOMPARE(strings(fx.submissions(), "batch"), counts.size() == 1 ? QStringList{"1"} : QStringList({"1", "2"}));
    // Every entry ends with ';', so the semicolons in the last batch count its recipients.
    QCOMPARE(fx.submissions().last().value("recipients").toString().count(';'), counts.last());
    QTRY_VERIFY(allReported(*w, members));
    QCOMPARE(fx.text(*w, "dspSuccess"), QLocale(QLocale::English).toString(members));
}

void TestXroshotWindow::tenThousandIsTheMost()
{
    XroshotFixture fx;
    // With no report delay, ten thousand reports come back quickly.
    fx.setScenario(QStringLiteral("[callback]\ndelay_ms = 0\n"));
    fx.addMobileMembers(10001);
    auto w = fx.readyWindow();
    // The list count is shown with a thousands separator.
    QCOMPARE(fx.text(*w, "edtListCount"), QStringLiteral("10,001"));

    fx.sendText(*w);
    // 10,001 checked recipients are refused before anything is submitted, and the send button
    // stays enabled.
    QCOMPARE(fx.dialogs.messages(),
             QStringList{"동시 전송할 인원수가 허용범위를 초과하였습니다.\r\r분할하여 발송하시기 바랍니다."});
    QCOMPARE(fx.submissions().size(), 0);
    QVERIFY(button(*w, "btnSmsSend")->isEnabled());

    // One fewer fits: a hundred batches of a hundred.
    fx.dialogs.clear();
    // Unchecking row 10000, the 10,001st member, leaves 10,000: 100 batches of 100 with one pause
    // each.
    w->recipients()->setChecked(10000, false);
    fx.sendText(*w);
    QCOMPARE(fx.dialogs.messages(), QStringList{"전송요청을 완료하였습니다...."});
    QCOMPARE(fx.acceptedCounts(), QList<int>(100, 100));
    QCOMPARE(fx.submissions().last().value("batch").toInt(), 100);
    QCOMPARE(fx.pauses.size(), 100);
    QCOMPARE(fx.text(*w, "edtListCount"), QStringLiteral("10,000"));
    QTRY_VERIFY(allReported(*w, 10000));
    QCOMPARE(fx.text(*w, "dspSuccess"), QStringLiteral("10,000"));
}

void TestXroshotWindow::longEntriesCloseABatchEarly()
{
    XroshotFixture fx;
    // "name:number;" of 20 + 1 + 15 + 1 = 37 bytes: 89 of them fill 3,293 bytes, a 90th would pass 3,300.
    QList<Member> members;
    // The number is "0" followed by i zero-padded to 14 digits, 15 characters in all.
    for (int i = 0; i < 100; ++i)
        members.append({hangul(10), QStringLiteral("0%1").arg(i, 14, 10, QLatin1Char('0')), QString()});
    fx.addMembers(members);
    auto w = fx.readyWindow();
    fx.sendVoice(*w);
    // 89 entries fill the first batch, leaving 100 − 89 = 11 for the second.
    QCOMPARE(fx.acceptedCounts(), QList<int>({89, 11}));
    // The first batch reports 89 × 37 = 3,293 recipient bytes.
    QCOMPARE(fx.submissions().first().value("recipientBytes").toInt(), 89 * 37);
}

void TestXroshotWindow::failureCounterSpansTheWholeSend()
{
    XroshotFixture fx;
    // Batch 1 is refused twice before it goes; batch 2 is always refused; batch 3 goes but fails.
    fx.setScenario(QStringLiteral("[failures]\n1 = 2\n2 = 99\n[submit]\nfail_code = 3\n[batches]\n3 = 7\n"));
    // 201 members form batches of 100, 100 and 1.
    fx.addMobileMembers(201);
    auto w = fx.readyWindow();
    fx.sendText(*w);

    // Result 3 is a refusal and 1 an acceptance. Batch 1 goes on its third try, batch 2 is tried
    // twice and then passed over, and batch 3 goes at once.
    QCOMPARE(strings(fx.submissions(), "batch"), QStringList({"1", "1", "1", "2", "2", "3"}));
    QCOMPARE(strings(fx.submissions(), "result"), QStringList({"3", "3", "1", "3", "3", "1"}));
    // Pauses follow only the two accepted batches.
    QCOMPARE(fx.pauses, QList<int>({2000, 2000}));
    // 101 is batch 1's 100 plus batch 3's 1. Batch 2's 100 are never reported, so waiting for 201
    // would time out.
    QTRY_VERIFY(allReported(*w, 101));
    // Each refusal logs one line naming its batch.
    QCOMPARE(fx.logLines(*w).filter(QStringLiteral("발송 [")),
             QStringList({"발송 [1] : 크로샷 데이타 전송 에러(F)", "발송 [1] : 크로샷 데이타 전송 에러(F)",
                          "발송 [2] : 크로샷 데이타 전송 에러(F)", "발송 [2] : 크로샷 데이타 전송 에러(F)"}));
    // Batch 3's report carries the failure the scenario set, and it is logged as a result line.
    QVERIFY(fx.logLines(*w).contains(QStringLiteral("전송결과 : (XR)크로샷 머니 부족")));
    QCOMPARE(fx.text(*w, "dspSuccess"), QStringLiteral("100"));
    QCOMPARE(fx.text(*w, "dspFail"), QStringLiteral("1"));
    // Only what the gateway reported as failed is listed; the batch given up is not.
    QCOMPARE(fx.text(*w, "memoFail"), QStringLiteral("회원:01000000201;"));

    // A voice send keeps counting from where the text send left off.
    fx.setScenario(QString());
    fx.sendVoice(*w);
    // 302 = 101 + 201. The counters are not reset between sends, so success reaches 100 + 201 and
    // fail stays at 1.
    QTRY_VERIFY(allReported(*w, 101 + 201));
    QCOMPARE(fx.text(*w, "dspSuccess"), QStringLiteral("301"));
    QCOMPARE(fx.text(*w, "dspFail"), QStringLiteral("1"));
}

void TestXroshotWindow::reportsArriveWhileTheSendGoesOn()
{
    XroshotFixture fx;
    // With a 30 ms report delay and a charge of 10 per recipient, the first batch of 100 logs
    // 1,000.
    fx.setScenario(QStringLiteral("[callback]\ndelay_ms = 30\ncharge = 10\n"));
    fx.addMobileMembers(150);
    auto w = fx.openWindow();
    // A real pause after each batch, far longer than the report takes.
    w->setPauseHook([](int) { return 1000; });
    // The list, bind and read steps are done by hand here, after the pause hook is in place.
    fx.mailingList();
    fx.bind(*w);
    fx.readList(*w);
    child<QLineEdit>(*w, "edtSmsSubject")->setText(QStringLiteral("안내"));
    child<QLineEdit>(*w, "edtSmsReply")->setText(QStringLiteral("0215881234"));
    child<QPlainTextEdit>(*w, "edtSms")->setPlainText(QStringLiteral("안녕하세요"));
    button(*w, "btnSmsSend")->click();
    // The click only starts the send job and returns while it is still running.
    QVERIFY(w->isSending());

    // The first batch's report shows while the send still waits to hand over the second.
    QTRY_VERIFY(fx.logLines(*w).contains(QStringLiteral("  발송회차 = 001  부과요금 = 1,000")));
    QVERIFY(w->isSending());
    // Only the first batch has been handed over when its report shows.
    QCOMPARE(fx.submissions().size(), 1);

    QVERIFY(fx.waitForSend(*w));
    QTRY_VERIFY(allReported(*w, 150));
    QCOMPARE(fx.text(*w, "dspSuccess"), QStringLiteral("150"));
}

void TestXroshotWindow::reportsAfterCloseGoNowhere()
{
    XroshotFixture fx;
    // The 200 ms delay puts the reports after the window is closed.
    fx.setScenario(QStringLiteral("[callback]\ndelay_ms = 200\n"));
    fx.addMobileMembers(101);
    {
        auto w = fx.readyWindow();
        fx.sendText(*w);
        const QStringList logged = fx.logLines(*w);
        // reject closes the window and unbinds, so the last recorded call is unbind.
        w->reject();
        QVERIFY(!w->isBound());
        QCOMPARE(strings(fx.outbox(), "call").last(), QStringLiteral("unbind"));
        // The reports come in after the close and change nothing.
        QTest::qWait(400);
        QCOMPARE(fx.logLines(*w), logged);
        // Nothing was counted before the close, and nothing is counted after it.
        QCOMPARE(fx.text(*w, "dspSendCount"), QStringLiteral("0"));
    }
    {
        // A window freed with reports still on their way: the library goes with the window, and
        // nothing arrives anywhere.
        auto w = fx.readyWindow();
        fx.sendText(*w);
    }
    // The wait outlasts the report delay, so any late report would come in after the window is
    // gone.
    QTest::qWait(400);
}

void TestXroshotWindow::paletteAppendsWhenItFits()
{
    XroshotFixture fx;
    auto w = fx.openWindow();
    // Calling FormActivate directly fills the palette without showing the window.
    w->FormActivate();
    auto* grid = child<QTableWidget>(*w, "gridEmoticon");
    // 11 × 5 = 55 cells, of which 54 hold an entry.
    QCOMPARE(grid->rowCount(), 11);
    QCOMPARE(grid->columnCount(), 5);
    int filled = 0;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 5; ++c)
            filled += grid->item(r, c) && !grid->item(r, c)->text().isEmpty();
    QCOMPARE(filled, 54);
    QCOMPARE(grid->item(3, 4)->text(), QStringLiteral("`_`"));
    QCOMPARE(grid->item(5, 3)->text(), QStringLiteral("┏(` `)┛"));

    auto* memo = child<QPlainTextEdit>(*w, "edtSms");
    memo->setPlainText(hangul(39)); // 78 bytes
    w->gridEmoticonClickCell(1, 4); // "q.p": three bytes would make 81
    QCOMPARE(memo->toPlainText(), hangul(39));
    w->gridEmoticonClickCell(6, 4); // "★": two bytes make 80
    QCOMPARE(memo->toPlainText(), hangul(39) + "★");
    QCOMPARE(fx.text(*w, "dspSmsLen"), QStringLiteral("80/80 Byte"));
    // A palette entry that does not fit is skipped silently, unlike typing past the limit, which
    // raises the notice.
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

void TestXroshotWindow::lumwaveIniRemembersAccountAndReplies()
{
    XroshotFixture fx;
    // The settings live in Lumwave.ini under the program folder.
    const QString path = AppPaths::programFile("Lumwave.ini");
    {
        auto w = fx.openWindow();
        w->FormActivate();
        QCOMPARE(fx.text(*w, "edtUserId"), QString());
        child<QLineEdit>(*w, "edtUserId")->setText("demo");
        child<QLineEdit>(*w, "edtPassword")->setText("pw");
        child<QLineEdit>(*w, "edtSmsReply")->setText("0211112222");
        child<QLineEdit>(*w, "edtVoiceReply")->setText("0233334444");
        // Closing the window writes the id and both reply numbers.
        w->reject();
    }
    IniFile ini(path);
    // The keys are id, stel and ttel. The default "0" would show up if a key had not been written.
    QCOMPARE(ini.readString("id", "0"), QStringLiteral("demo"));
    QCOMPARE(ini.readString("stel", "0"), QStringLiteral("0211112222"));
    QCOMPARE(ini.readString("ttel", "0"), QStringLiteral("0233334444"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The password typed before closing is not in the file's bytes.
    QVERIFY(!file.readAll().contains("pw"));

    auto w = fx.openWindow();
    w->FormActivate();
    QCOMPARE(fx.text(*w, "edtUserId"), QStringLiteral("demo"));
    QCOMPARE(fx.text(*w, "edtSmsReply"), QStringLiteral("0211112222"));
    QCOMPARE(fx.text(*w, "edtVoiceReply"), QStringLiteral("0233334444"));
    // Coming back to the window puts back the telephone preference but keeps what was typed.
    child<QLineEdit>(*w, "edtSmsReply")->setText("0299999999");
    child<QRadioButton>(*w, "rbMobile")->setChecked(true);
    w->FormActivate();
    QCOMPARE(fx.text(*w, "edtSmsReply"), QStringLiteral("0299999999"));
    // Reactivating the window resets the radio to rbPhone, while the edited reply number stays.
    QVERIFY(child<QRadioButton>(*w, "rbPhone")->isChecked());
}

void TestXroshotWindow::typedIdSurvivesAMessageBox()
{
    XroshotFixture fx;
    const QString path = AppPaths::programFile("Lumwave.ini");
    // The file the Surem window leaves behind, with no Xroshot id in it yet.
    QVERIFY(IniFile(path).writeString("SUREMID", "USERID", "surem-user"));
    QVERIFY(QFile::exists(path));
    {
        auto w = fx.openWindow();
        w->show();
        // Activation loads the file, which has only the SUREMID entry, so the id box is empty.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* id = child<QLineEdit>(*w, "edtUserId");
        QCOMPARE(id->text(), QString());
        id->setText("demo");

        // A message box takes activation away. When the window is activated again, its activation
        // runs once more and must not overwrite the typed id with the empty stored one.
        QMessageBox box(QMessageBox::Information, w->windowTitle(), "info", QMessageBox::Ok, w.get());
        box.open();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTRY_VERIFY(!w->isActiveWindow());
        box.accept();
        // The desktop hands the focus back to the window under the box; the offscreen one
        // leaves that to the program.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        QCOMPARE(id->text(), QStringLiteral("demo"));
        w->reject();
    }
    // Saving on close adds the id and keeps the SUREMID entry.
    QCOMPARE(IniFile(path).readString("id", "0"), QStringLiteral("demo"));
    QCOMPARE(IniFile(path).readString("SUREMID", "USERID"), QStringLiteral("surem-user"));
}

void TestXroshotWindow::keys()
{
    XroshotFixture fx;
    auto w = fx.openWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* reply = child<QLineEdit>(*w, "edtSmsReply");
    // The text tab is brought up so the reply box can take focus.
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    reply->setFocus();
    // Only digits are accepted, so "02-a1 9" leaves 0219. Backspace then removes the 9, and Return
    // keeps the focus in the reply box.
    QTest::keyClicks(reply, "02-a1 9");
    QTest::keyClick(reply, Qt::Key_Backspace);
    QTest::keyClick(reply, Qt::Key_Return);
    QCOMPARE(reply->text(), QStringLiteral("021"));
    QVERIFY(reply->hasFocus());

    auto* subject = child<QLineEdit>(*w, "edtSmsSubject");
    subject->setFocus();
    // Return or Down in the subject box moves focus on to the next control.
    QTest::keyClick(subject, Qt::Key_Return);
    QVERIFY(!subject->hasFocus());
    subject->setFocus();
    QTest::keyClick(subject, Qt::Key_Down);
    QVERIFY(!subject->hasFocus());

    // Enter in the password box binds once.
    child<QLineEdit>(*w, "edtUserId")->setText("demo");
    auto* password = child<QLineEdit>(*w, "edtPassword");
    password->setText("pw");
    password->setFocus();
    // Return in the password box binds once. A second Enter after binding must not bind again, so
    // one success line is logged.
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_VERIFY(w->isBound());
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Enter);
    // This waits for any job the second key may have started to end.
    QTRY_VERIFY(!w->isSending());
    QCOMPARE(fx.logLines(*w).count(QStringLiteral("로그인   : (XR)성공")), 1);
}

void TestXroshotWindow::phraseLibraryOnQrSms()
{
    XroshotFixture fx;
    auto w = fx.openWindow();
    auto* grid = child<QTableView>(*w, "gridPhrase");
    // The phrase grid starts with the NO and content headers and no rows.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NO"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("내용"));
    QCOMPARE(grid->model()->rowCount(), 0);

    auto* themes = child<QComboBox>(*w, "cbTheme");
    child<QPlainTextEdit>(*w, "edtSms")->setPlainText("첫 줄\n둘째 줄");
    // Saving without a chosen theme only shows a notice.
    button(*w, "btnSavePhrase")->click();
    QCOMPARE(fx.dialogs.messages(), QStringList{"저장할 테마를 선택하세요."});
    // Once a theme is chosen, saving adds a row, stored with CR LF line breaks.
    themes->setCurrentIndex(7);
    button(*w, "btnSavePhrase")->click();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(fx.store.dm().QrSMS.field("atext").asString(), QStringLiteral("첫 줄\r\n둘째 줄"));

    child<QPlainTextEdit>(*w, "edtSms")->setPlainText(hangul(10));
    // Double-clicking the content cell replaces the memo and turns CR LF back into LF. The bytes
    // come to 2+1+2, plus 2 for the break, plus 4+1+2: 14.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    emit grid->doubleClicked(grid->model()->index(0, 1));
    QCOMPARE(child<QPlainTextEdit>(*w, "edtSms")->toPlainText(), QStringLiteral("첫 줄\n둘째 줄"));
    QCOMPARE(fx.text(*w, "dspSmsLen"), QStringLiteral("14/80 Byte"));
}

void TestXroshotWindow::missingLibraryLeavesTheRestUsable()
{
    // The fixture is built without the gateway library in place.
    XroshotFixture fx(false);
    fx.addMobileMembers(2);
    // The download offer is closed without fetching anything.
    whenDownloadDialogShows([](TFrmDllDownLoad* dialog) { dialog->close(); });
    auto w = fx.openWindow();
    QVERIFY(!w->libraryLoaded());
    // Without the library, bind is disabled, but reading the list and the info button still work.
    QVERIFY(!button(*w, "btnBind")->isEnabled());
    fx.mailingList();
    fx.readList(*w);
    QCOMPARE(w->recipients()->rowCount(), 2);
    QVERIFY(button(*w, "btnInfo")->isEnabled());
    child<QLineEdit>(*w, "edtUserId")->clear();
    // The charge button checks for an id first and stops with a notice.
    button(*w, "btnCharge")->click();
    QCOMPARE(fx.dialogs.messages(), QStringList{"아이디를 입력하세요"});
}

void TestXroshotWindow::downloadOfferLoadsWhatCame_data()
{
    // The rows either leave the library absent or put an altered copy where it belongs.
    QTest::addColumn<bool>("untrustedCopy");
    QTest::newRow("library missing") << false;
    QTest::newRow("untrusted copy in the folder") << true;
}

void TestXroshotWindow::downloadOfferLoadsWhatCame()
{
    QFETCH(bool, untrustedCopy);

    XroshotFixture fx(false);
    // The simulator's bytes are what the local server will serve as the download.
    QFile simulator(XroshotFixture::simulatorPath());
    QVERIFY(simulator.open(QIODevice::ReadOnly));
    const QByteArray library = simulator.readAll();
    if (untrustedCopy) {
        QFile copy(fx.libraryPath());
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // Appending text makes the copy's bytes differ from the simulator's.
        copy.write(library + "tampered");
    }
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // DownloadHost points the download at the loopback server's port.
    fx.setSystem("DownloadHost", QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    HttpScript script;
    // Content-Length matches the single chunk, so the client reads the whole library.
    script.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  QByteArray::number(library.size()) + "\r\n";
    script.chunks << library;
    server.setScript(script);

    // The handler accepts the offer by clicking btnDown as soon as the dialog shows.
    whenDownloadDialogShows(
        [](TFrmDllDownLoad* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnDown"))->click(); });
    auto w = fx.openWindow();
    QVERIFY(w->libraryLoaded());
    QVERIFY(button(*w, "btnBind")->isEnabled());
    // Two requests reach the server during the download.
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(QFile::exists(AppPaths::programFile("x_msggate.conf")));
    // The altered copy leads to one dialog message; a missing library leads to none.
    QCOMPARE(fx.dialogs.messages().size(), untrustedCopy ? 1 : 0);
    // Binding works with the downloaded library.
    fx.bind(*w);
    QVERIFY(w->isBound());
}

// QTEST_MAIN creates the application and runs every slot. The moc include supplies the meta-object
// for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestXroshotWindow)
#include "TestXroshotWindow.moc"
