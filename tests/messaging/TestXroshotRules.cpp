#include "XroshotCodes.h"
#include "XroshotResultRelay.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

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
};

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
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(threads.first(), QThread::currentThread());
    QCOMPARE(got.first().status, 7);
    QCOMPARE(got.first().batch, 12);
    QCOMPARE(got.first().charge, 3500);
    XroshotResultRelay::detach(&context);
}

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

QTEST_MAIN(TestXroshotRules)
#include "TestXroshotRules.moc"
