/*
 * Checks three sets of messaging rules. The first turns result and status codes into display text.
 * The second is a relay that carries a gateway report from another thread to a listener on its own
 * thread. The third is the check that turns a send form into a batch or refuses it. Data rows
 * drive callResultText, statusText and sendFormCheck. In the relay tests a std::thread plays the
 * gateway, and this thread's event loop then delivers. Each relay test attaches a QObject context
 * and detaches it before ending, so the next test starts with no listener.
 */
#include "XroshotCodes.h"
#include "XroshotResultRelay.h"
#include "XroshotSendJob.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

// addColumn<XroshotSendForm> needs the form registered as a metatype before it can be carried in a
// QTest data column.
Q_DECLARE_METATYPE(XroshotSendForm)

class TestXroshotRules : public QObject
{
    Q_OBJECT
private slots:
    void callResultText_data();
    void callResultText();
    void statusText_data();
    void statusText();
    void reportReachesTheListenerOnItsThread();
    void reportAfterDetachGoesNowhere();
    void reportQueuedForAListenerThatWentIsDropped();
    void sendFormCheck_data();
    void sendFormCheck();
};

// Every text ends in "(F)". The rows for 10, 0 and -1 all fall back to the same unknown-error
// text, so a gap inside the table is treated like a code outside it.
void TestXroshotRules::callResultText_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("carried out") << 1 << "성공(F)";
    QTest::newRow("no answer") << 6 << "크로샷 응답 없음(F)";
    QTest::newRow("too many recipients") << 8 << "착신자수 초과(F)";
    QTest::newRow("no attachment") << 16 << "첨부파일 없음(F)";
    QTest::newRow("other error") << 153 << "기타 에러(F)";
    QTest::newRow("gap in the table") << 10 << "알수 없는 에러(F)";
    QTest::newRow("zero") << 0 << "알수 없는 에러(F)";
    QTest::newRow("negative") << -1 << "알수 없는 에러(F)";
}

void TestXroshotRules::callResultText()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    QCOMPARE(XroshotCodes::callResultText(result), text);
}

// Every text starts with "(XR)". Rows 9 and 15 are holes inside the table, and 21 is the first
// code past its end. Both kinds of miss give the same fallback.
void TestXroshotRules::statusText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << 0 << "(XR)성공";
    QTest::newRow("not a Pro member") << 8 << "(XR)크로샷 프로 가입자가 아님";
    QTest::newRow("gap 9") << 9 << "(XR)알수 없는 에러";
    QTest::newRow("gap 15") << 15 << "(XR)알수 없는 에러";
    QTest::newRow("unknown id") << 16 << "(XR)등록안된 ID(BIND)";
    QTest::newRow("already a member") << 20 << "(XR)이미 등록되어 있는 가입자";
    QTest::newRow("above the table") << 21 << "(XR)알수 없는 에러";
    // Read as unsigned: -1 is not a small code.
    QTest::newRow("negative") << -1 << "(XR)알수 없는 에러";
}

void TestXroshotRules::statusText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(XroshotCodes::statusText(code), text);
}

// The fourth callback argument arrives as status, the fifth as batch and the seventh as charge, as
// the checks on 7, 12 and 3500 show. Every other argument is 9, so a swapped argument would show
// up. callback returns 1 to the gateway at once, before any delivery.
void TestXroshotRules::reportReachesTheListenerOnItsThread()
{
    QObject context;
    QList<XroshotReport> got;
    QList<QThread*> threads;
    XroshotResultRelay::attach(&context, [&](const XroshotReport& r) {
        got << r;
        threads << QThread::currentThread();
    });
    int returned = 0;
    std::thread gateway([&] { returned = XroshotResultRelay::callback(9, 9, 9, 7, 12, 9, 3500, 9); });
    gateway.join();
    QCOMPARE(returned, 1);
    // Nothing runs on the gateway's thread; the report waits for this thread's events.
    QCOMPARE(got.size(), 0);
    // QTRY_COMPARE spins this thread's event loop until the queued report is delivered.
    QTRY_COMPARE(got.size(), 1);
    // The listener runs on the thread that attached it, not on the gateway's thread.
    QCOMPARE(threads.first(), QThread::currentThread());
    QCOMPARE(got.first().status, 7);
    QCOMPARE(got.first().batch, 12);
    QCOMPARE(got.first().charge, 3500);
    XroshotResultRelay::detach(&context);
}

// After detach, isAttached is false and a later report reaches no listener. qWait(20) gives any
// queued delivery a chance to run before calls is read.
void TestXroshotRules::reportAfterDetachGoesNowhere()
{
    QObject context;
    int calls = 0;
    XroshotResultRelay::attach(&context, [&](const XroshotReport&) { ++calls; });
    XroshotResultRelay::detach(&context);
    QVERIFY(!XroshotResultRelay::isAttached(&context));
    std::thread gateway([] { XroshotResultRelay::callback(0, 0, 0, 0, 1, 0, 0, 0); });
    gateway.join();
    QTest::qWait(20);
    QCOMPARE(calls, 0);
}

// All fifty reports are queued while the context is still attached. Detach and the destruction of
// the context both happen before the event loop runs, and none of the queued reports may then
// reach the listener.
void TestXroshotRules::reportQueuedForAListenerThatWentIsDropped()
{
    auto context = std::make_unique<QObject>();
    int calls = 0;
    XroshotResultRelay::attach(context.get(), [&](const XroshotReport&) { ++calls; });
    std::thread gateway([] {
        for (int i = 0; i < 50; ++i)
            XroshotResultRelay::callback(0, 0, 0, 0, i, 0, 0, 0);
    });
    gateway.join();
    XroshotResultRelay::detach(context.get());
    context.reset();
    QTest::qWait(20);
    QCOMPARE(calls, 0);
}

// The text body is 40 copies of U+AC00, counted as 80 bytes. The voice body is 500 copies, 1000
// bytes. One added Latin letter pushes each past its limit. An empty sendTime marks a refused row,
// whose batch fields are not compared.
void TestXroshotRules::sendFormCheck_data()
{
    QTest::addColumn<XroshotSendForm>("form");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("sendTime");

    XroshotSendForm text;
    text.subject = QStringLiteral("안내");
    text.reply = QStringLiteral("0215881234");
    text.body = QString(40, QChar(0xAC00)); // 80 bytes
    XroshotSendForm voice = text;
    voice.kind = XroshotLibrary::Kind::Voice;
    voice.body = QString(500, QChar(0xAC00)); // 1000 bytes

    // The clock reads 2024-03-05 10:00:00.
    QTest::newRow("text of 80 bytes, now") << text << ""
                                           << "20240305100419";
    QTest::newRow("voice of 1000 bytes, now") << voice << ""
                                              << "20240305100419";
    XroshotSendForm f = text;
    f.body += QLatin1Char('a');
    QTest::newRow("text of 81 bytes")
        << f << "전송할 내용이 80바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요"
        << "";
    f = voice;
    f.body += QLatin1Char('a');
    QTest::newRow("voice of 1001 bytes")
        << f << "전송할 내용이 1000바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요"
        << "";

    f = text;
    f.reserved = true;
    f.date = QStringLiteral("2024-03-05");
    f.hour = QStringLiteral("10");
    f.minute = QStringLiteral("00");
    // A reservation at the clock's own minute is accepted and is sent at that minute with seconds
    // 00.
    QTest::newRow("reserved for this very second") << f << ""
                                                   << "20240305100000";
    // 09:50 is ten minutes before the clock, so the past-time refusal is returned even though the
    // subject is empty too.
    f.hour = QStringLiteral("09");
    f.minute = QStringLiteral("50");
    // The past is told before anything else is looked at.
    f.subject.clear();
    QTest::newRow("reserved in the past, no subject")
        << f << "예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요"
        << "";

    // With subject and reply both empty, the subject refusal comes back, so subject is checked
    // before reply.
    f = text;
    f.subject.clear();
    f.reply.clear();
    QTest::newRow("no subject nor reply") << f << "문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요"
                                          << "";
    // A voice form with no body and no reply gets the reply refusal, not one about the empty body.
    f = voice;
    f.reply.clear();
    f.body.clear();
    QTest::newRow("voice without reply nor text") << f << "회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요"
                                                  << "";
    // With answer set, a count that is not an integer gives an error quoting the typed text, and
    // it comes ahead of the cleared subject.
    f = voice;
    f.answer = true;
    f.answerCount = QStringLiteral("둘");
    f.subject.clear();
    QTest::newRow("answer count not a number") << f << "'둘'은(는) 올바른 정수가 아닙니다."
                                               << "";
    // Without "답변 받기" the count is not read at all.
    f.answer = false;
    f.subject = QStringLiteral("안내");
    QTest::newRow("answer count unread") << f << ""
                                         << "20240305100419";
}

// The clock is fixed at ten o'clock, so send times compare exactly. The batch subject is preset to
// a marker to prove a refused check writes nothing. An accepted text form puts its body in message
// and leaves voice empty. Any other kind does the reverse.
void TestXroshotRules::sendFormCheck()
{
    QFETCH(XroshotSendForm, form);
    QFETCH(QString, refusal);
    QFETCH(QString, sendTime);

    const QDateTime now(QDate(2024, 3, 5), QTime(10, 0, 0));
    XroshotLibrary::Batch batch;
    batch.subject = QStringLiteral("untouched");
    const SendRefusal r = XroshotSendJob::check(form, now, &batch);
    QCOMPARE(r.text, refusal);
    if (!refusal.isEmpty()) {
        // A refused form leaves the batch as it was.
        QCOMPARE(batch.subject, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(batch.kind, form.kind);
    QCOMPARE(batch.subject, form.subject);
    QCOMPARE(batch.reply, form.reply);
    QCOMPARE(batch.sendTime, sendTime);
    const bool text = form.kind == XroshotLibrary::Kind::Text;
    QCOMPARE(batch.message, text ? form.body : QString());
    QCOMPARE(batch.voice, text ? QString() : form.body);
}

QTEST_MAIN(TestXroshotRules)
#include "TestXroshotRules.moc"
