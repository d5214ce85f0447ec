// The gateway jobs driven without their windows, against the gateway simulators: the checks they
// make before any call, what the gateways refuse, and a Lumwave.ini that cannot be written.
#include "AppPaths.h"
#include "GatewayAccountJobs.h"
#include "SuremFixture.h"
#include "SuremRecipients.h"
#include "SuremSendJob.h"
#include "TFrmSurem.h"
#include "TFrmXroshot.h"
#include "XroshotFixture.h"
#include "XroshotResultRelay.h"
#include "XroshotSendJob.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// What a job reported on its way, and how it ended.
struct Run
{
    // Every notice text in emission order; kinds holds the matching notice kind at the same index.
    QStringList notices;
    QList<int> kinds;
    // Every progress done value in emission order, while total keeps only the last total reported.
    QList<qint64> done;
    qint64 total = 0;
    // These defaults survive when the job does not finish in time, so a hung job fails the
    // caller's comparisons instead of passing.
    SendJob::Outcome outcome = SendJob::Outcome::NotStarted;
    Job::Outcome jobOutcome = Job::Outcome::Running;
};

// Connects to the signals before start so no early notice or progress is lost. It then waits up to
// 30 seconds for finished and reads both outcomes only if it arrived.
Run runToEnd(SendJob& job)
{
    Run run;
    QObject::connect(&job, &Job::notice, [&run](int kind, const QString& text) {
        run.kinds << kind;
        run.notices << text;
    });
    QObject::connect(&job, &Job::progress, [&run](qint64 done, qint64 total) {
        run.done << done;
        run.total = total;
    });
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    if (!finished.wait(30000)) return run;
    run.outcome = job.gatewayOutcome();
    run.jobOutcome = job.outcome();
    return run;
}

// Fills a voice or text form that passes every check.
XroshotSendForm goodForm(XroshotLibrary::Kind kind)
{
    XroshotSendForm form;
    form.kind = kind;
    form.subject = QStringLiteral("안내");
    form.reply = QStringLiteral("0212345678");
    form.body = QStringLiteral("내용");
    return form;
}

} // namespace

class TestGatewayJobs : public QObject
{
    Q_OBJECT
private slots:
    void suremLogin_data();
    void suremLogin();
    void suremSendPaysOnlyWithTheBalance_data();
    void suremSendPaysOnlyWithTheBalance();
    void xroshotBind_data();
    void xroshotBind();
    void xroshotSendChecksBeforeTheGateway_data();
    void xroshotSendChecksBeforeTheGateway();
    void unwritableLumwaveIniIsSaid_data();
    void unwritableLumwaveIniIsSaid();
};

// Empty id and empty password are refused by the job's own checks. A wrong password reaches the
// simulator and ends NotStarted with the service's text. Outcomes are stored as int.
void TestGatewayJobs::suremLogin_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("outcome");

    QTest::newRow("no id") << ""
                           << "pw"
                           << "아이디를 입력하세요" << int(SendJob::Outcome::Refused);
    QTest::newRow("no password") << "demo"
                                 << ""
                                 << "비밀번호를 입력하세요" << int(SendJob::Outcome::Refused);
    QTest::newRow("wrong password") << "demo"
                                    << "wrong"
                                    << "데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류"
                                    << int(SendJob::Outcome::NotStarted);
    QTest::newRow("logged in") << "demo"
                               << "pw"
                               << "" << int(SendJob::Outcome::Completed);
}

// An empty expected notice stands for the successful row.
void TestGatewayJobs::suremLogin()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, notice);
    QFETCH(int, outcome);

    SuremFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    fx.setScenario(QStringLiteral("[account]\nname = 엔트리헬스\nbalance = 5000\nprice = 20\n"));
    SuremLibrary lib;
    QString message;
    QVERIFY2(lib.load(&message), qPrintable(message));

    SuremLoginJob job(lib, id, password);
    const Run run = runToEnd(job);
    QCOMPARE(int(run.outcome), outcome);
    QCOMPARE(run.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    // A refusal of the checks or of the service is a failure of the job, never a success.
    QCOMPARE(run.jobOutcome, notice.isEmpty() ? Job::Outcome::Succeeded : Job::Outcome::Failed);
    if (notice.isEmpty()) {
        // The account values come back from the scenario's [account] section: balance 5000 and the
        // sender name.
        QCOMPARE(job.account().balance, 5000);
        QCOMPARE(job.account().senderName, QStringLiteral("엔트리헬스"));
    }
}

void TestGatewayJobs::suremSendPaysOnlyWithTheBalance_data()
{
    // possible is the message count handed to SuremSendJob. With three recipients, 2 is one short
    // and the job refuses, while 3 lets every message go out.
    QTest::addColumn<int>("possible");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("sent");

    QTest::newRow("one message short") << 2 << "잔액이 부족합니다.\r\r요금을 충전하고 발송하세요" << 0;
    QTest::newRow("just enough") << 3 << "" << 3;
}

void TestGatewayJobs::suremSendPaysOnlyWithTheBalance()
{
    QFETCH(int, possible);
    QFETCH(QString, notice);
    QFETCH(int, sent);

    SuremFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    // A balance of 60 at a price of 20 covers exactly the three members added below.
    fx.setScenario(QStringLiteral("[account]\nbalance = 60\nprice = 20\n"));
    fx.addMember("0001", "김하나", "010-1111-0001");
    fx.addMember("0002", "이둘", "010-1111-0002");
    fx.addMember("0003", "박셋", "010-1111-0003");
    QVector<SuremRecipient> recipients;
    QString error;
    QVERIFY2(SuremRecipients::LoadRecipients(fx.mailingList(), &recipients, &error, {}), qPrintable(error));
    QCOMPARE(recipients.size(), 3);
    SuremLibrary lib;
    QVERIFY2(lib.load(&error), qPrintable(error));
    // The send job uses the same library, so login has to complete first.
    SuremLoginJob login(lib, QStringLiteral("demo"), QStringLiteral("pw"));
    QCOMPARE(runToEnd(login).outcome, SendJob::Outcome::Completed);

    const SuremLibrary::SendHeader header =
        SuremLibrary::header(QStringLiteral("demo"), QStringLiteral("엔트리"), QStringLiteral("02"),
                             QStringLiteral("555"), QStringLiteral("1234"), QString(), QString());
    // The {{성명}} placeholder is filled per recipient.
    SuremSendJob job(lib, header, recipients, QStringLiteral("{{성명}}님 안녕하세요"), possible, nullptr);
    const Run run = runToEnd(job);
    QCOMPARE(run.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(int(fx.outbox().size()), sent);
    // A refused send leaves the outbox empty and reports no progress, and failure() repeats the
    // notice text.
    if (sent == 0) {
        QCOMPARE(run.outcome, SendJob::Outcome::Refused);
        QCOMPARE(run.jobOutcome, Job::Outcome::Failed);
        QCOMPARE(job.failure(), notice);
        QVERIFY(run.done.isEmpty());
        return;
    }
    QCOMPARE(run.outcome, SendJob::Outcome::Completed);
    // From the connection to the last message, in order.
    QCOMPARE(run.done, QList<qint64>({0, 1, 2, 3}));
    QCOMPARE(run.total, 3);
}

void TestGatewayJobs::xroshotBind_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("maySend");

    // The base account has no payment line. Rows append payment 24, which may send, or 22, which
    // binds but may not send. The wrong-password row uses the base as it is.
    const QString base = QStringLiteral("[account]\nnumber = 0505551234\nname = 엔트리헬스\nmobile = 01055551234\n"
                                        "balance = 123456\n");
    QTest::newRow("ready") << "pw" << base + "payment = 24\n" << QStringList() << true << true;
    QTest::newRow("balance on the telephone bill not registered")
        << "pw" << base + "payment = 22\n"
        << QStringList{"전화요금 합산 청구 등록 후 이용하세요"} << true << false;
    QTest::newRow("wrong password") << "nope" << base << QStringList() << false << false;
    // The [calls] entry makes the simulator fail the bind call, which the job reports as a
    // connection error notice.
    QTest::newRow("gateway unreachable") << "pw" << base + "[calls]\nbind = 5\n"
                                         << QStringList{"로그인 : 크로샷에 접속 에러(F)"} << false << false;
}

void TestGatewayJobs::xroshotBind()
{
    QFETCH(QString, password);
    QFETCH(QString, scenario);
    QFETCH(QStringList, notices);
    QFETCH(bool, bound);
    QFETCH(bool, maySend);

    XroshotFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    fx.setScenario(scenario);
    XroshotLibrary lib;
    QString message;
    QVERIFY2(lib.load(&message), qPrintable(message));
    const XroshotLibrary::Session session = XroshotLibrary::session(QStringLiteral("demo"), password);

    XroshotBindJob job(lib, session, &XroshotResultRelay::callback);
    QStringList log;
    connect(&job, &XroshotBindJob::logLine, this, [&log](const QString& line) { log << line; });
    const Run run = runToEnd(job);
    QCOMPARE(run.notices, notices);
    QCOMPARE(job.isBound(), bound);
    QCOMPARE(job.maySend(), maySend);
    // Completed follows binding alone, so the payment-22 row still completes while maySend stays
    // false.
    QCOMPARE(run.outcome, bound ? SendJob::Outcome::Completed : SendJob::Outcome::NotStarted);
    // Every row is expected to produce log lines, failed binds included.
    QVERIFY(!log.isEmpty());
    // Only a successful bind leaves a session to release.
    if (bound) lib.unbind(session);
}

void TestGatewayJobs::xroshotSendChecksBeforeTheGateway_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("blank");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("notice");

    const int text = int(XroshotLibrary::Kind::Text);
    const int voice = int(XroshotLibrary::Kind::Voice);
    QTest::newRow("text subject") << text << "subject" << 1 << "문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요";
    QTest::newRow("text reply") << text << "reply" << 1
                                << "회신번호가 입력되지 않았습니다.\r회신번호를 내용를 입력하세요";
    QTest::newRow("voice subject") << voice << "subject" << 1
                                   << "메세지 제목이 입력되지 않았습니다.\r메세지 제목을 입력하세요";
    QTest::newRow("voice body") << voice << "body" << 1
                                << "전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요";
    QTest::newRow("nobody to send to") << text << "" << 0 << "전송할 인원이 없습니다.";
    QTest::newRow("sent") << text << "" << 1 << "";
}

void TestGatewayJobs::xroshotSendChecksBeforeTheGateway()
{
    QFETCH(int, kind);
    QFETCH(QString, blank);
    QFETCH(int, members);
    QFETCH(QString, notice);

    XroshotFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.store.error()));
    // Zero members gives the nobody-to-send-to row.
    fx.addMobileMembers(members);
    QVector<XroshotRecipient> recipients;
    QString error;
    QVERIFY2(XroshotRecipients::load(fx.mailingList(), &recipients, &error, {}), qPrintable(error));
    QCOMPARE(recipients.size(), members);
    XroshotLibrary lib;
    QVERIFY2(lib.load(&error), qPrintable(error));
    const XroshotLibrary::Session session = XroshotLibrary::session(QStringLiteral("demo"), QStringLiteral("pw"));
    XroshotBindJob bind(lib, session, &XroshotResultRelay::callback);
    // The send checks are only reached with a bound session, so the bind must complete here.
    QCOMPARE(runToEnd(bind).outcome, SendJob::Outcome::Completed);

    XroshotSendForm form = goodForm(XroshotLibrary::Kind(kind));
    if (blank == QLatin1String("subject")) form.subject.clear();
    if (blank == QLatin1String("reply")) form.reply.clear();
    if (blank == QLatin1String("body")) form.body.clear();
    XroshotSendJob job(lib, session, form, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), recipients,
                       XroshotBatches::Prefer::Telephone);
    // The pause hook returns 0 for any argument.
    job.setPauseHook([](int) { return 0; });
    const Run run = runToEnd(job);
    // Unbinding before the comparisons means it happens in every row, because a failing QCOMPARE
    // returns from the test at once.
    lib.unbind(session);

    QCOMPARE(run.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    if (notice.isEmpty()) {
        QCOMPARE(run.outcome, SendJob::Outcome::Completed);
        QCOMPARE(fx.submissions().size(), 1);
        // One member goes out in one submission, so progress is the single value 1 with total 1,
        // with no leading 0 as on the Surem path.
        QCOMPARE(run.done, QList<qint64>{1});
        QCOMPARE(run.total, 1);
        return;
    }
    QCOMPARE(run.outcome, SendJob::Outcome::Refused);
    QCOMPARE(job.failure(), notice);
    // Refused by its checks: nothing was handed to the gateway.
    QCOMPARE(fx.submissions().size(), 0);
    QVERIFY(run.done.isEmpty());
}

void TestGatewayJobs::unwritableLumwaveIniIsSaid_data()
{
    QTest::addColumn<bool>("xroshot");
    QTest::newRow("Surem") << false;
    QTest::newRow("Xroshot") << true;
}

void TestGatewayJobs::unwritableLumwaveIniIsSaid()
{
    QFETCH(bool, xroshot);
    // Both fixtures make their own program folder; only one is needed.
    std::unique_ptr<SuremFixture> surem;
    std::unique_ptr<XroshotFixture> xro;
    ScriptedDialogs* dialogs = nullptr;
    if (xroshot) {
        xro = std::make_unique<XroshotFixture>();
        QVERIFY(xro->isReady());
        dialogs = &xro->dialogs;
    } else {
        surem = std::make_unique<SuremFixture>();
        QVERIFY(surem->isReady());
        dialogs = &surem->dialogs;
    }
    // A folder where the file should be: no write can succeed.
    const QString path = AppPaths::configFile(QStringLiteral("Lumwave.ini"));
    // mkpath creates a directory at the exact path of the file.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QFileInfo(path).isDir());
    {
        if (xroshot) {
            // The user id is entered and the window rejected. The test then expects exactly one
            // error dialog that names Lumwave.ini.
            auto w = xro->openWindow();
            w->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(QStringLiteral("demo"));
            w->reject();
        } else {
            auto w = surem->openWindow();
            w->findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(QStringLiteral("demo"));
            w->reject();
        }
    }
    // Exactly one dialog is expected; a second dialog or none fails the row.
    QCOMPARE(dialogs->shown().size(), 1);
    QCOMPARE(dialogs->shown().first().kind, QStringLiteral("error"));
    QVERIFY2(dialogs->shown().first().text.contains(QStringLiteral("Lumwave.ini")),
             qPrintable(dialogs->shown().first().text));
}

QTEST_MAIN(TestGatewayJobs)
#include "TestGatewayJobs.moc"
