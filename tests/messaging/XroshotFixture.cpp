/*
 * Builds the test setup for the Xroshot window: a store, a gateway simulator whose scenario it
 * writes and whose recorded outbox it reads back as JSON, member rows written straight into
 * Gomast, and helpers that drive the window's widgets by object name. A test adds members and then
 * calls readyWindow, which opens the window, opens the mailing list, binds and reads the list in
 * that order, before sendText or sendVoice. Pauses the window asks for are appended to pauses
 * under m_pausesLock. The static helpers touch only the window passed in.
 */
#include "XroshotFixture.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "Query.h"
#include "TFrmXroshot.h"
#include "TrustedLibrary.h"
#include "XroshotLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// The simulator is built from the store's directory, so store must exist first; it is declared
// before m_simulator in the class, which fixes that order of construction.
XroshotFixture::XroshotFixture(bool install)
    : m_simulator(store.dir(), {simulatorPath(), XroshotLibrary::baseName(), XroshotLibrary::digestKey(), "XROSHOT"})
{
    // Even an empty scenario gets the default callback delay from setScenario, so a scenario file
    // is always written before any library is installed.
    setScenario(QString());
    if (install) installLibrary();
}

XroshotFixture::~XroshotFixture() = default;

QString XroshotFixture::simulatorPath()
{
    return QStringLiteral(XROSHOT_SIMULATOR);
}

void XroshotFixture::setScenario(const QString& text)
{
    QString all = text;
    // Only a text that already mentions delay_ms keeps its own timing; any other gets a [callback]
    // section appended, so "" becomes "\n[callback]\ndelay_ms = 5\n".
    if (!all.contains(QLatin1String("delay_ms"))) all.append(QStringLiteral("\n[callback]\ndelay_ms = 5\n"));
    m_simulator.writeScenario(all);
}

QList<QJsonObject> XroshotFixture::outbox() const
{
    return m_simulator.outbox();
}

QList<QJsonObject> XroshotFixture::submissions() const
{
    QList<QJsonObject> out;
    for (const QJsonObject& o : outbox()) {
        // Each outbox entry is one recorded call; entries whose "call" is not "submit" are
        // dropped.
        if (o.value(QStringLiteral("call")).toString() == QLatin1String("submit")) out << o;
    }
    return out;
}

QList<int> XroshotFixture::acceptedCounts() const
{
    QList<int> out;
    for (const QJsonObject& o : submissions()) {
        // Only submissions whose "result" is 1 count; a missing "count" reads as 0 through toInt.
        if (o.value(QStringLiteral("result")).toInt() == 1) out << o.value(QStringLiteral("count")).toInt();
    }
    return out;
}

void XroshotFixture::addMembers(const QList<Member>& members, const QString& dmyn)
{
    QSqlDatabase db = store.dm().database.connection();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Gomast (Gono, gName, Tel1, HP, Dmyn) VALUES (?,?,?,?,?)"));
    // Numbering continues after the rows already in Gomast: with 3 rows present the first new
    // member gets 4, written "00004". If the count query fails, numbering starts at 1.
    int number = 1;
    {
        QSqlQuery count(db);
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Gomast")) && count.next())
            number = count.value(0).toInt() + 1;
    }
    // One prepared statement is reused; the five values added before each exec fill its
    // placeholders in column order. All inserts share one transaction that is committed at the
    // end.
    for (const Member& m : members) {
        q.addBindValue(QStringLiteral("%1").arg(number++, 5, 10, QLatin1Char('0')));
        q.addBindValue(m.name);
        q.addBindValue(m.tel);
        q.addBindValue(m.hp);
        q.addBindValue(dmyn);
        q.exec();
    }
    db.commit();
}

void XroshotFixture::addMobileMembers(int count)
{
    QList<Member> members;
    members.reserve(count);
    // Numbers are padded to eight digits after "010-", so member 1 gets "010-00000001" as hp, and
    // tel stays empty.
    for (int i = 1; i <= count; ++i)
        members.append({QStringLiteral("회원"), QString(), QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0'))});
    addMembers(members);
}

Query& XroshotFixture::mailingList()
{
    return openMailingList(store);
}

std::unique_ptr<TFrmXroshot> XroshotFixture::openWindow()
{
    // The window gets the data module's QrSMS and DmQuery. The hook records each requested pause
    // in milliseconds and answers 1.
    auto window = std::make_unique<TFrmXroshot>(store.dm().QrSMS, store.dm().DmQuery);
    window->setPauseHook([this](int ms) {
        QMutexLocker locker(&m_pausesLock);
        pauses << ms;
        return 1;
    });
    return window;
}

std::unique_ptr<TFrmXroshot> XroshotFixture::readyWindow()
{
    auto window = openWindow();
    // mailingList opens the query the window was given as DmQuery, so it runs before readList.
    mailingList();
    bind(*window);
    readList(*window);
    return window;
}

void XroshotFixture::bind(TFrmXroshot& window, const QString& id, const QString& password)
{
    window.findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(id);
    window.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(password);
    window.findChild<QPushButton*>(QStringLiteral("btnBind"))->click();
    // The bind runs as a job; what it brings shows once it has finished.
    QTest::qWaitFor([&window] { return !window.isSending(); }, 60000);
}

void XroshotFixture::readList(TFrmXroshot& window)
{
    window.findChild<QPushButton*>(QStringLiteral("btnReadList"))->click();
}

void XroshotFixture::sendText(TFrmXroshot& window, const QString& memo)
{
    // Subject and reply number are fixed, so only the memo varies between sends.
    window.findChild<QLineEdit*>(QStringLiteral("edtSmsSubject"))->setText(QStringLiteral("안내"));
    window.findChild<QLineEdit*>(QStringLiteral("edtSmsReply"))->setText(QStringLiteral("0215881234"));
    window.findChild<QPlainTextEdit*>(QStringLiteral("edtSms"))->setPlainText(memo);
    window.findChild<QPushButton*>(QStringLiteral("btnSmsSend"))->click();
    waitForSend(window);
}

void XroshotFixture::sendVoice(TFrmXroshot& window, const QString& memo)
{
    window.findChild<QLineEdit*>(QStringLiteral("edtVoiceSubject"))->setText(QStringLiteral("음성 안내"));
    window.findChild<QLineEdit*>(QStringLiteral("edtVoiceReply"))->setText(QStringLiteral("0215885678"));
    window.findChild<QPlainTextEdit*>(QStringLiteral("edtVoice"))->setPlainText(memo);
    window.findChild<QPushButton*>(QStringLiteral("btnVoiceSend"))->click();
    waitForSend(window);
}

bool XroshotFixture::waitForSend(TFrmXroshot& window)
{
    // qWaitFor runs the event loop until isSending turns false or 60000 ms pass, and returns false
    // on timeout.
    return QTest::qWaitFor([&window] { return !window.isSending(); }, 60000);
}

QStringList XroshotFixture::logLines(TFrmXroshot& window)
{
    const QString log = window.findChild<QPlainTextEdit*>(QStringLiteral("memoLog"))->toPlainText();
    // An empty log gives an empty list, not the single empty line that split would give.
    return log.isEmpty() ? QStringList() : log.split(QLatin1Char('\n'));
}

QString XroshotFixture::text(TFrmXroshot& window, const char* name)
{
    // Line edits are tried first, then labels, then plain text edits. A name matching none yields
    // "<no name>", so a failing comparison shows which widget was missing.
    if (auto* e = window.findChild<QLineEdit*>(QLatin1String(name))) return e->text();
    if (auto* l = window.findChild<QLabel*>(QLatin1String(name))) return l->text();
    if (auto* m = window.findChild<QPlainTextEdit*>(QLatin1String(name))) return m->toPlainText();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}
