// Both message windows send through the same job shape: a send can be stopped half-way, and
// closing the window during a send stops the send cleanly before the window goes. The window's
// event loop keeps running throughout, which is what lets these tests act in the middle.

#include "SuremFixture.h"
#include "TFrmSurem.h"
#include "TFrmXroshot.h"
#include "XroshotFixture.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// One gateway's window, seen through what both have in common.
class Gateway
{
public:
    virtual ~Gateway() = default;
    virtual QDialog* window() = 0;
    virtual SendJob* job() = 0;
    // Presses the send button without waiting.
    virtual void startSend() = 0;
    // Messages or batches handed to the library so far.
    virtual int handedOver() = 0;
    // How many the whole send would hand over.
    virtual int whole() = 0;
    virtual QStringList messages() = 0;
};

constexpr int kMembers = 6;

class Surem : public Gateway
{
public:
    Surem()
    {
        // Slow enough that a stop lands between two messages.
        fx.setScenario(QStringLiteral("[account]\nbalance = 100000\nprice = 10\n[send]\ndelay_ms = 40\n"));
        for (int i = 1; i <= kMembers; ++i)
            fx.addMember(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("회원%1").arg(i),
                         QStringLiteral("010-1111-%1").arg(i, 4, 10, QLatin1Char('0')));
        w = fx.openWindow();
        w->show();
        SuremFixture::login(*w);
        SuremFixture::setMemo(*w, QStringLiteral("안내"));
    }
    QDialog* window() override { return w.get(); }
    SendJob* job() override { return w->sendJob(); }
    void startSend() override { w->findChild<QPushButton*>(QStringLiteral("btnSend"))->click(); }
    int handedOver() override { return int(fx.outbox().size()); }
    int whole() override { return kMembers; }
    QStringList messages() override { return fx.dialogs.messages(); }

    SuremFixture fx;
    std::unique_ptr<TFrmSurem> w;
};

class Xroshot : public Gateway
{
public:
    Xroshot()
    {
        fx.addMobileMembers(301); // four batches
        w = fx.openWindow();
        // Real pauses between batches, long enough to act in.
        w->setPauseHook([](int) { return 150; });
        w->show();
        fx.mailingList();
        XroshotFixture::bind(*w);
        XroshotFixture::readList(*w);
        w->findChild<QLineEdit*>(QStringLiteral("edtSmsSubject"))->setText(QStringLiteral("안내"));
        w->findChild<QLineEdit*>(QStringLiteral("edtSmsReply"))->setText(QStringLiteral("0215881234"));
        w->findChild<QPlainTextEdit*>(QStringLiteral("edtSms"))->setPlainText(QStringLiteral("안녕하세요"));
    }
    QDialog* window() override { return w.get(); }
    SendJob* job() override { return w->sendJob(); }
    void startSend() override { w->findChild<QPushButton*>(QStringLiteral("btnSmsSend"))->click(); }
    int handedOver() override { return int(fx.submissions().size()); }
    int whole() override { return 4; }
    QStringList messages() override { return fx.dialogs.messages(); }

    XroshotFixture fx;
    std::unique_ptr<TFrmXroshot> w;
};

std::unique_ptr<Gateway> gateway(const QString& name)
{
    if (name == QLatin1String("surem")) return std::make_unique<Surem>();
    return std::make_unique<Xroshot>();
}

} // namespace

class TestSendJobs : public QObject
{
    Q_OBJECT
private slots:
    void stopOrCloseHalfWay_data();
    void stopOrCloseHalfWay();
    void secondSendWaitsForTheFirst_data();
    void secondSendWaitsForTheFirst();
};

void TestSendJobs::stopOrCloseHalfWay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("surem, stop") << "surem" << false << QStringList{"전송 요청 중단됨"};
    QTest::newRow("surem, close") << "surem" << true << QStringList();
    QTest::newRow("xroshot, stop") << "xroshot" << false << QStringList();
    QTest::newRow("xroshot, close") << "xroshot" << true << QStringList();
}

void TestSendJobs::stopOrCloseHalfWay()
{
    QFETCH(QString, name);
    QFETCH(bool, close);
    QFETCH(QStringList, messages);

    std::unique_ptr<Gateway> g = gateway(name);
    g->startSend();
    QVERIFY(g->job());
    QTRY_VERIFY(g->handedOver() >= 1);
    QVERIFY(g->job());
    QVERIFY(g->window()->isVisible());

    if (close)
        g->window()->reject();
    else
        g->job()->stop();
    // Neither happens at once: the send first finishes the call it is in.
    QVERIFY(g->window()->isVisible());
    QTRY_VERIFY(!g->job());

    QCOMPARE(g->window()->isVisible(), !close);
    const int sent = g->handedOver();
    QVERIFY2(sent < g->whole(), qPrintable(QString::number(sent)));
    QCOMPARE(g->messages(), messages);
    // Nothing more goes out once the job has gone.
    QTest::qWait(300);
    QCOMPARE(g->handedOver(), sent);
}

void TestSendJobs::secondSendWaitsForTheFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("surem") << "surem";
    QTest::newRow("xroshot") << "xroshot";
}

void TestSendJobs::secondSendWaitsForTheFirst()
{
    QFETCH(QString, name);

    std::unique_ptr<Gateway> g = gateway(name);
    g->startSend();
    SendJob* first = g->job();
    QVERIFY(first);
    g->startSend();
    QCOMPARE(g->job(), first);
    QTRY_VERIFY_WITH_TIMEOUT(!g->job(), 15000);
    QCOMPARE(g->handedOver(), g->whole());
}

QTEST_MAIN(TestSendJobs)
#include "TestSendJobs.moc"
