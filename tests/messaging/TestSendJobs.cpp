// Both message windows send through the same job shape: a send can be stopped half-way, and
// closing the window during a send stops the send cleanly before the window goes. The window's
// event loop keeps running throughout, which is what lets these tests act in the middle.

#include "SendDialog.h"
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
#include <QTimer>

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
    void closeClickedDuringASlowMessage();
    void closeClickedDuringALogin_data();
    void closeClickedDuringALogin();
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

// As a user does it: the window runs modally, "전송 요청" is clicked, and "닫기" is clicked while
// the service takes its time over the first of three messages. Every time, the window closes once
// that message is done, and no other message goes.
void TestSendJobs::closeClickedDuringASlowMessage()
{
    for (int run = 0; run < 12; ++run) {
        SuremFixture fx;
        fx.setScenario(QStringLiteral("[send]\ndelay_ms = 400\n"));
        for (int i = 1; i <= 3; ++i)
            fx.addMember(QStringLiteral("000%1").arg(i), QStringLiteral("회원%1").arg(i),
                         QStringLiteral("010-2222-000%1").arg(i));
        std::unique_ptr<TFrmSurem> w = fx.openWindow();
        w->show();
        SuremFixture::login(*w);
        SuremFixture::setMemo(*w, QStringLiteral("안내"));
        int handedAtClose = -1;
        bool sendingAtClose = false;
        QTimer::singleShot(0, w.get(), [&] {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnSend")), Qt::LeftButton);
            QTimer::singleShot(250, w.get(), [&] {
                handedAtClose = int(fx.outbox().size());
                sendingAtClose = w->isSending();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnQuit")), Qt::LeftButton);
            });
        });
        w->exec();
        // The close came while the first message was with the service.
        QVERIFY(sendingAtClose);
        QCOMPARE(handedAtClose, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(fx.outbox().size(), 1);
        QCOMPARE(fx.dialogs.messages(), QStringList());
    }
}

void TestSendJobs::closeClickedDuringALogin_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("surem login") << "login";
    QTest::newRow("surem balance query") << "balance";
    QTest::newRow("xroshot bind") << "bind";
}

// The service takes its time over a login or a balance query, and "닫기" is clicked meanwhile: the
// window keeps hearing its events, the close waits for the call and then closes, without a box
// and without taking the call's outcome into a window that is going.
void TestSendJobs::closeClickedDuringALogin()
{
    QFETCH(QString, call);
    std::unique_ptr<SuremFixture> suremFixture;
    std::unique_ptr<XroshotFixture> xroshotFixture;
    std::unique_ptr<QDialog> w;
    QPushButton* start = nullptr;
    QPushButton* quit = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    if (call == QLatin1String("bind")) {
        xroshotFixture = std::make_unique<XroshotFixture>();
        XroshotFixture& xroshot = *xroshotFixture;
        dialogs = &xroshot.dialogs;
        xroshot.setScenario(QStringLiteral("[calls]\nbind_delay_ms = 400\n"));
        auto x = xroshot.openWindow();
        x->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(QStringLiteral("demo"));
        x->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QStringLiteral("pw"));
        start = x->findChild<QPushButton*>(QStringLiteral("btnBind"));
        quit = x->findChild<QPushButton*>(QStringLiteral("btnClose"));
        w = std::move(x);
    } else {
        suremFixture = std::make_unique<SuremFixture>();
        SuremFixture& surem = *suremFixture;
        dialogs = &surem.dialogs;
        surem.setScenario(call == QLatin1String("login") ? QStringLiteral("[login]\ndelay_ms = 400\n")
                                                         : QStringLiteral("[balance]\ndelay_ms = 400\n"));
        auto s = surem.openWindow();
        s->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(QStringLiteral("demo"));
        s->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QStringLiteral("pw"));
        if (call == QLatin1String("balance")) SuremFixture::login(*s);
        start = s->findChild<QPushButton*>(call == QLatin1String("login") ? QStringLiteral("btnLogIn")
                                                                          : QStringLiteral("btnJanpay"));
        quit = s->findChild<QPushButton*>(QStringLiteral("btnQuit"));
        w = std::move(s);
    }
    QVERIFY(start && quit && start->isEnabled());
    auto* sendDialog = static_cast<SendDialog*>(w.get());
    bool busyAtClose = false;
    QTimer::singleShot(0, w.get(), [&] {
        QTest::mouseClick(start, Qt::LeftButton);
        QTimer::singleShot(150, w.get(), [&] {
            busyAtClose = sendDialog->isSending();
            QTest::mouseClick(quit, Qt::LeftButton);
        });
    });
    w->exec();
    // The close came while the call was with the service, and was heard then.
    QVERIFY(busyAtClose);
    QVERIFY(!w->isVisible());
    QVERIFY(!sendDialog->isSending());
    QCOMPARE(dialogs->messages(), QStringList());
}

QTEST_MAIN(TestSendJobs)
#include "TestSendJobs.moc"
