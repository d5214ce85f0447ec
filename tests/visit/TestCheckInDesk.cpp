/*
 * Exercises CheckInDesk end to end against a real store built by StoreFixture. Cards arrive as raw
 * serial bytes through serialReceived, wait in the desk's queue, and are handled only when settle
 * lets the event loop run. Outcomes are watched in two ways: ScriptedPrompts keeps every question,
 * error, notice and editor opening, and RecordingSound keeps the sounds asked for. Each test pins
 * time with FixedClock at kNow and writes Setup values through setSetup or setPasses. It then adds
 * customers and checks both what the desk showed and what reached the InOut, Gomast, Pass and
 * PassLog tables.
 */
#include "CheckInDesk.h"
#include "CheckSound.h"
#include "DataFolder.h"
#include "DeskLocks.h"
#include "DeskPrompts.h"
#include "FileLock.h"
#include "FixedClock.h"
#include "KeyBurst.h"
#include "LoginState.h"
#include "PassStore.h"
#include "StoreFixture.h"
#include "TDm.h"

#include <QDir>
#include <QQueue>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <functional>

namespace {

// The moment FixedClock reports in most tests. The expected time texts such as "10:00:00" come
// from it, and so do the day counts in the pass rows, which are counted from the 7th.
const QDateTime kNow(QDate(2024, 1, 7), QTime(10, 0, 0));

// Answers the desk from a script and keeps what it was shown.
class ScriptedPrompts : public DeskPrompts
{
public:
    // Holds the TDm so that registerCustomer can append the new member to its customer table, as
    // the editor would.
    explicit ScriptedPrompts(TDm& dm) : m_dm(dm) {}

    // ask takes one answer per question in order; once the queue is empty every further question
    // is answered no.
    QQueue<bool> answers;
    QStringList questions;
    QStringList told;
    QList<VisitRecorder::Outcome> notices;
    QStringList registered; // "number|name" of every editor opened on a new row
    // When false, registerCustomer still records the call and runs duringEditor, but writes no row
    // and reports the editor closed without saving.
    bool editorPosts = true;
    // Runs while a notice is "up", as the modal notice's event loop would.
    std::function<void(const VisitRecorder::Outcome&)> duringNotice;
    // Runs once, on the next registerCustomer, before any row is written, so a test can act while
    // the editor is "open".
    std::function<void()> duringEditor;
    // Counts bringToFront calls.
    int fronts = 0;

    bool ask(const QString& question) override
    {
        questions << question;
        // An unscripted question counts as a refusal, so a test that queues nothing never
        // registers or deletes by accident.
        return answers.isEmpty() ? false : answers.dequeue();
    }
    // Always accepts and supplies the same name, which is why newCustomer's proposal shows up in
    // registered as "number|새손님".
    bool askText(const QString&, const QString&, QString* text) override
    {
        *text = QStringLiteral("새손님");
        return true;
    }
    void tell(const QString& error) override { told << error; }
    void showNotice(const VisitRecorder::Outcome& outcome) override
    {
        notices << outcome;
        if (duringNotice) {
            // The handler is moved out and cleared before it runs, so a notice raised from inside
            // it (the nested card) is only recorded and does not run it again.
            auto run = std::move(duringNotice);
            duringNotice = {};
            run(outcome);
        }
    }
    bool editCustomer() override { return false; }
    bool registerCustomer(const QString& gono, const QString& name) override
    {
        registered << gono + "|" + name;
        // std::exchange clears the handler before calling it, for the same reason as in
        // showNotice: a second editor opened from inside it does not re-enter.
        if (duringEditor) std::exchange(duringEditor, {})();
        if (!editorPosts) return false;
        Table& t = m_dm.DbGomast;
        // Each step short-circuits, so any failed append, field write or post returns false, as an
        // editor that could not save.
        return t.append() && t.field("Gono").setAsString(gono) && t.field("gName").setAsString(name) &&
               t.field("Incount").setAsFloat(0) && t.post();
    }
    void bringToFront() override { ++fronts; }

    // The name line of each notice in the order shown, which is the greeting most tests compare.
    QStringList noticeNames() const
    {
        QStringList out;
        for (const auto& n : notices)
            out << n.nameText;
        return out;
    }

private:
    TDm& m_dm;
};

// Runs a query that yields one number. It returns -1 when the query fails or gives no row, so a
// broken query never passes for a real count.
int countOf(TDm& dm, const QString& sql)
{
    QSqlQuery q;
    return dm.database.exec(sql, {}, nullptr, &q) && q.next() ? q.value(0).toInt() : -1;
}

// A member of the deletion tests: two passes for 00002, one for 00001, each with its sale line.
void sellPasses(TDm& dm, const QVariant& keep, const QVariant& doomed)
{
    // Three sales in the order keep, doomed, doomed. This gives three sale entries in PassLog and
    // two Pass rows for the member about to be deleted. Each pass has 10 visits with 4 left.
    PassStore passes(dm.database);
    for (const QVariant& member : {keep, doomed, doomed}) {
        PassRecord p;
        p.kind = QStringLiteral("10회");
        p.pass.start = QDate(2024, 1, 1);
        p.pass.visits = 10;
        p.pass.visitsLeft = 4;
        p.amount = 50000;
        QString error;
        // QVERIFY2 inside a void helper returns only from the helper; Qt Test still marks the
        // running test failed.
        QVERIFY2(passes.sell(member, &p, nullptr, QDateTime(QDate(2024, 1, 1), QTime(9, 0)), &error),
                 qPrintable(error));
    }
}

// Reads Incount straight from the table rather than from the open data set. It returns -1 when the
// row is gone, which the deletion rows use to mean "member deleted".
int incount(TDm& dm, const QString& gono)
{
    QSqlQuery q(dm.database.connection());
    dm.database.prepare(q, "SELECT Incount FROM Gomast WHERE Gono = ?");
    q.addBindValue(gono);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

// Edits the single Setup row. The tests pass 1 and the card length they read (5, or 12 for the
// twelve-character card). VisitChk true lets a member enter more than once a day, which
// doubleScans relies on; false refuses a second entry on the same day.
void setSetup(TDm& dm, int readStart, int readEnd, bool visitChk)
{
    Table& s = dm.DbSetUp;
    s.edit();
    s.field("ReadStart").setAsFloat(readStart);
    s.field("ReadEnd").setAsFloat(readEnd);
    s.field("VisitChk").setAsBoolean(visitChk);
    s.post();
}

// The desk's queued cards, handled as the event loop would.
void settle()
{
    // Cards are queued by serialReceived and handled later, and handling one may queue more.
    // Several rounds of processEvents let all of them run before the test looks at the results.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Keeps which sounds were asked for, without a device.
class RecordingSound : public CheckSound
{
public:
    QString played; // "R" recorded, "X" refused, in order
    int prepared = 0;
    // Appends one letter per request, so the string shows both the order and the count of
    // outcomes.
    void play(Kind kind) override { played += kind == Kind::Recorded ? 'R' : 'X'; }
    // Counts the calls and always succeeds, so a test can tell how often the sound was made ready.
    bool prepare(QString*) override
    {
        ++prepared;
        return true;
    }
};

// PassOn switches the pass check on. PassRefuse decides whether an expired or empty pass refuses
// entry or only warns. PassGrace is the number of days after the end that still admit. The warning
// thresholds are fixed at 7 days and 3 visits to match the rows of passesAtTheDoor.
void setPasses(TDm& dm, bool on, bool refuse, int grace)
{
    Table& s = dm.DbSetUp;
    s.edit();
    s.field("PassOn").setAsBoolean(on);
    s.field("PassRefuse").setAsBoolean(refuse);
    s.field("PassGrace").setAsFloat(grace);
    s.field("PassWarnDays").setAsFloat(7);
    s.field("PassWarnVisits").setAsFloat(3);
    s.post();
}

// A pass as "start|end|visits|left"; an empty end is a visit pass without a last day.
bool addPass(TDm& dm, const QString& gono, const QString& pass)
{
    // The four fields are start, end, visits and left. Kind is a fixed test label, the amount is
    // 0, and the sale date is the start date.
    const QStringList p = pass.split('|');
    return dm.database.exec(
        "INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate) "
        "VALUES (:gono, '시험', :start, :end, :visits, :left, 0, :start)",
        {{"gono", gono}, {"start", p[0]}, {"end", p[1]}, {"visits", p[2].toInt()}, {"left", p[3].toInt()}});
}

// VisitsLeft of a member's passes in the order they were sold.
QList<int> visitsLeft(TDm& dm, const QString& gono)
{
    QList<int> out;
    QSqlQuery q;
    // Ordering by Num gives sale order, which is the order the leftAfter lists in passesAtTheDoor
    // are written in.
    dm.database.exec("SELECT VisitsLeft FROM Pass WHERE Gono = :gono ORDER BY Num", {{"gono", gono}}, nullptr, &q);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies the rows for the
// function of the same name.
class TestCheckInDesk : public QObject
{
    Q_OBJECT

    // Who is at the desk, as the start-up hands it to the main window and the desk.
    LoginState m_login;

private slots:
    // Runs before every test function, so each test starts as master. deletions logs in again with
    // the level under test.
    void init() { m_login.logIn("관리자", LoginState::masterLevel()); }
    void serialNumbersAreCutOneByOneInOrder_data();
    void serialNumbersAreCutOneByOneInOrder();
    void aCardDuringANoticeOpensItsOwnNotice();
    void unknownNumbers_data();
    void unknownNumbers();
    void aCardWhileTheEditorHoldsARowLeavesTheRowAlone();
    void anUnreadableCustomerTableProposesNoNumber();
    void doubleScans_data();
    void doubleScans();
    void aFailedSettingsReadIsAnErrorNotAQuestion();
    void aRenumberedMemberIsFiledUnderItsStoredNumber();
    void deletions_data();
    void deletions();
    void deletionFailureKeepsEveryTable_data();
    void deletionFailureKeepsEveryTable();
    void cardsWaitForTheDesksOwnWork();
    void anotherDesksBackupRefusesEachCardWithANotice();
    void anotherDesksMaintenanceIsToldAndWaitedOut();
    void readerBurstsAreToldFromTyping_data();
    void readerBurstsAreToldFromTyping();
    void soundFollowsTheOutcome_data();
    void soundFollowsTheOutcome();
    void soundIsPreparedOnceItsWindowShows_data();
    void soundIsPreparedOnceItsWindowShows();
    void passesAtTheDoor_data();
    void passesAtTheDoor();
};

// Each entry of pieces is passed to serialReceived in its own call, as the port would deliver it.
void TestCheckInDesk::serialNumbersAreCutOneByOneInOrder_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QStringList>("noticed"); // names greeted, in order
    QTest::addColumn<int>("refusals");        // "cannot read" messages
    QTest::newRow("two cards in one read")
        << QByteArrayList{"00002\r00003\r"} << 5 << QStringList{"둘님 입장", "셋님 입장"} << 0;
    // Numbers split across reads must be joined: "0000" + "1\r" gives 00001, and "000" + "03\r"
    // gives 00003.
    QTest::newRow("pieces across numbers")
        << QByteArrayList{"0000", "1\r000", "03\r"} << 5 << QStringList{"하나님 입장", "셋님 입장"} << 0;
    // Bytes 0x00 and 0xff followed by a return make one refused line. The next read, 00002, is
    // still greeted.
    QTest::newRow("bytes a card never holds")
        << QByteArrayList{QByteArray("\x00\xff\r", 3), "00002\r"} << 5 << QStringList{"둘님 입장"} << 1;
    // The 10000 sevens have no return, so "00001\r" ends that same line. The whole line is refused
    // once and 00001 is never greeted; 00003 then reads normally.
    QTest::newRow("long line without a return")
        << QByteArrayList{QByteArray(10000, '7'), "00001\r", "00003\r"} << 5 << QStringList{"셋님 입장"} << 1;
    // A bare return is an empty line and is refused like any other unreadable card.
    QTest::newRow("return alone") << QByteArrayList{"\r", "00001\r"} << 5 << QStringList{"하나님 입장"} << 1;
}

void TestCheckInDesk::serialNumbersAreCutOneByOneInOrder()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, readEnd);
    QFETCH(QStringList, noticed);
    QFETCH(int, refusals);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, readEnd, false);
    fx.addCustomer("00001", "하나");
    fx.addCustomer("00002", "둘");
    fx.addCustomer("00003", "셋");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    for (const QByteArray& piece : pieces) {
        // The count of everything shown before this piece, so the next check can prove the piece
        // showed nothing on its own.
        const int shown = prompts.notices.size() + prompts.told.size();
        desk.serialReceived(piece);
        // Nothing is handled inside the port's signal: the port must be free to report more.
        QCOMPARE(prompts.notices.size() + prompts.told.size(), shown);
        settle();
        // The queue is empty after each round, so no card is left waiting for a later piece.
        QCOMPARE(desk.pendingCards(), 0);
    }
    QCOMPARE(prompts.noticeNames(), noticed);
    // Both checks together prove that every told message is the unreadable-number one.
    QCOMPARE(prompts.told.count(CheckInDesk::unreadableNumber()), refusals);
    QCOMPARE(prompts.told.size(), refusals);
    QVERIFY(prompts.questions.isEmpty());
    // Each member once for each greeting, and nobody else.
    const QStringList names = {"하나님 입장", "둘님 입장", "셋님 입장"};
    // For i = 0, 1 and 2 the number is 00001, 00002 and 00003. Its visit rows and its Incount must
    // both equal the number of times its name was greeted.
    for (int i = 0; i < 3; ++i) {
        const QString gono = QString("0000%1").arg(i + 1);
        QCOMPARE(fx.visitCount(gono), int(noticed.count(names[i])));
        QCOMPARE(incount(fx.dm(), gono), int(noticed.count(names[i])));
    }
}

void TestCheckInDesk::aCardDuringANoticeOpensItsOwnNotice()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, false);
    fx.addCustomer("00001", "김철수");
    fx.addCustomer("77777", "이영희");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    // Exit mode, so each greeting carries the exit wording and the visit is filed as an exit.
    desk.setEntryMode(false);
    bool nested = false;
    // Runs while the first notice is shown, standing in for the modal notice's own event loop that
    // takes the next card.
    prompts.duringNotice = [&](const VisitRecorder::Outcome& first) {
        // The first notice is up: the next card arrives and is handled from its event loop.
        QCOMPARE(first.nameText, QStringLiteral("김철수님 퇴장"));
        QCOMPARE(prompts.notices.size(), 1);
        desk.serialReceived("77777\r");
        settle();
        // Set inside the handler, so the test can check after it returns that the nested card
        // really produced its own notice.
        nested = prompts.notices.size() == 2;
        // The second customer is current while the first notice is still up.
        QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("77777"));
    };
    desk.serialReceived("00001\r");
    settle();
    QVERIFY(nested);
    QCOMPARE(prompts.noticeNames(), QStringList({"김철수님 퇴장", "이영희님 퇴장"}));
    // A third card records its own member.
    clock.advanceSeconds(30);
    desk.serialReceived("00001\r");
    settle();
    QCOMPARE(prompts.noticeNames().last(), QStringLiteral("김철수님 퇴장"));
    QCOMPARE(fx.visitCount("00001"), 2);
    QCOMPARE(fx.visitCount("77777"), 1);
}

void TestCheckInDesk::unknownNumbers_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("registered");
    // Yes opens the editor with the card's number and no name, hence "55555|".
    QTest::newRow("yes registers the number")
        << QByteArray("55555\r") << 5 << true << QString() << QStringList{"55555|"};
    QTest::newRow("no leaves everything") << QByteArray("55555\r") << 5 << false << QString() << QStringList();
    QTest::newRow("letters are a number too")
        << QByteArray("AB12C\r") << 5 << true << QString() << QStringList{"AB12C|"};
    // With a read length of 12, the twelve-character card is told numberTooLong and nothing is
    // asked. The one stored customer has a ten-character number.
    QTest::newRow("longer than the field")
        << QByteArray("123456789012\r") << 12 << true << CheckInDesk::numberTooLong() << QStringList();
    // A backspace inside the number makes the card unreadable, not an unknown number.
    QTest::newRow("control characters") << QByteArray("12\x08"
                                                      "45\r")
                                        << 5 << true << CheckInDesk::unreadableNumber() << QStringList();
    // With a read length of 5, the three-character card is unreadable and nothing is asked.
    QTest::newRow("short card keeps its return")
        << QByteArray("12\r") << 5 << true << CheckInDesk::unreadableNumber() << QStringList();
}

void TestCheckInDesk::unknownNumbers()
{
    QFETCH(QByteArray, card);
    QFETCH(int, readEnd);
    QFETCH(bool, yes);
    QFETCH(QString, told);
    QFETCH(QStringList, registered);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    setSetup(fx.dm(), 1, readEnd, false);
    fx.addCustomer("1234567890", "열자리");
    ScriptedPrompts prompts(fx.dm());
    // The single answer to "register this number?" when the question comes.
    prompts.answers.enqueue(yes);
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    desk.serialReceived(card);
    settle();
    // At most one message, and only in the refused rows.
    QCOMPARE(prompts.told, told.isEmpty() ? QStringList() : QStringList{told});
    // When nothing is told, the register question is asked exactly once; a refused card is never
    // offered for registration.
    QCOMPARE(prompts.questions,
             told.isEmpty() ? QStringList{QStringLiteral("등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..")}
                            : QStringList());
    QCOMPARE(prompts.registered, registered);
    // Registering records no visit; a refused number never becomes anybody's.
    QCOMPARE(fx.dm().DbGomast.recordCount(), 1 + registered.size());
    QCOMPARE(fx.dm().DbVisit.recordCount(), 0);
    QCOMPARE(fx.visitCount("1234567890"), 0);
}

void TestCheckInDesk::aCardWhileTheEditorHoldsARowLeavesTheRowAlone()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, false);
    fx.addCustomer("00001", "하나");
    ScriptedPrompts prompts(fx.dm());
    prompts.answers.enqueue(true);
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    Table& customers = fx.dm().DbGomast;
    // Opens as the editor for 55555 and holds a new row of its own, in Insert state, while two
    // more cards arrive.
    prompts.duringEditor = [&] {
        // The editor holds a new row when a known card and an unknown one arrive.
        QVERIFY(customers.append());
        customers.field("Gono").setAsString("55555");
        customers.field("gName").setAsString("입력중");
        QVERIFY(desk.customerRowBusy());
        // Two cards in one read. The known 00001 is recorded without disturbing the held row, and
        // the unknown 99999 gets a message instead of a register question.
        desk.serialReceived("00001\r99999\r");
        settle();
        QCOMPARE(customers.state(), DataSet::State::Insert);
        QCOMPARE(customers.field("gName").asString(), QStringLiteral("입력중"));
        // Saving the held row is what creates 55555, because registerCustomer itself writes
        // nothing in this test.
        QVERIFY(customers.post());
    };
    // The editor call writes nothing itself, so the only row for 55555 is the one the handler
    // posts.
    prompts.editorPosts = false;
    desk.serialReceived("55555\r");
    settle();
    QCOMPARE(prompts.noticeNames(), QStringList{"하나님 입장"});
    QCOMPARE(fx.visitCount("00001"), 1);
    QCOMPARE(
        prompts.told,
        QStringList{QStringLiteral(
            "고객 정보를 입력하는 중에는 새 고객을 등록할 수 없습니다.\r\r입력 창을 닫은 뒤 카드를 다시 읽히세요.")});
    // Only the question for 55555 was asked; 99999 was turned away with the message.
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY(customers.locate("Gono", "55555", false));
    // Two rows in all: 00001 and the 55555 saved by the handler.
    QCOMPARE(customers.recordCount(), 2);
}

void TestCheckInDesk::anUnreadableCustomerTableProposesNoNumber()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, false);
    fx.addCustomer("00007", "일곱");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    QString error;
    // Makes Gomast unreadable. The next line confirms that counting its rows now fails.
    QVERIFY2(hideTable(fx.dm().database, "Gomast", true, &error), qPrintable(error));
    int count = -1;
    QVERIFY(!fx.dm().DbGomast.countRecords(&count));

    desk.newCustomer();
    QVERIFY(prompts.registered.isEmpty()); // "00001" would have been a number in use
    QCOMPARE(prompts.told, QStringList{"고객 자료를 읽지 못해 새 번호를 정할 수 없습니다."});

    // With the table readable again, the proposal is 00008, one past the stored 00007, and not one
    // past the row count (which would give 00002).
    QVERIFY2(hideTable(fx.dm().database, "Gomast", false, &error), qPrintable(error));
    desk.newCustomer();
    QCOMPARE(prompts.registered, QStringList{"00008|새손님"});
}

void TestCheckInDesk::doubleScans_data()
{
    // The double-scan window in seconds; 0 switches the guard off.
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<int>("gap"); // seconds between the two reads
    // rows is the expected visit rows for 00001 after both reads, and counted is its expected
    // Incount.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("counted");
    // A gap of 2 s inside a 10 s window refuses the second read. A gap of 11 s is past the window
    // and records again.
    QTest::newRow("exit read twice at once") << 10 << false << 2 << 1 << 1;
    QTest::newRow("exit read again later") << 10 << false << 11 << 2 << 2;
    QTest::newRow("exit guard off") << 0 << false << 2 << 2 << 2;
    QTest::newRow("entry read twice at once") << 10 << true << 2 << 1 << 1;
}

void TestCheckInDesk::doubleScans()
{
    QFETCH(int, window);
    QFETCH(bool, entry);
    QFETCH(int, gap);
    QFETCH(int, rows);
    QFETCH(int, counted);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, true); // repeated entries allowed: only the guard stops them
    fx.addCustomer("00001", "하나");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    // Sets the double-scan guard under test.
    desk.setDoubleScanSeconds(window);
    desk.setEntryMode(entry);
    desk.serialReceived("00001\r");
    settle();
    // value(0) gives a default Outcome when no notice exists, so a missing notice fails this check
    // instead of crashing.
    QVERIFY(prompts.notices.value(0).recorded);
    clock.advanceSeconds(gap);
    desk.serialReceived("00001\r");
    settle();
    QCOMPARE(prompts.notices.size(), 2);
    QCOMPARE(fx.visitCount("00001"), rows);
    QCOMPARE(incount(fx.dm(), "00001"), counted);
    // When the second read was stopped, it still got a refused notice with the already-checked
    // text and the member's name line.
    if (rows == 1) {
        QVERIFY(prompts.notices[1].refused);
        QCOMPARE(prompts.notices[1].timeText, VisitRecorder::alreadyChecked());
        QCOMPARE(prompts.notices[1].nameText, entry ? QStringLiteral("하나님 입장") : QStringLiteral("하나님 퇴장"));
    }
    // The check button is not a card: staff can always record on purpose.
    desk.checkCurrent();
    // Pressing check records one more row even inside the window.
    QCOMPARE(fx.visitCount("00001"), rows + 1);
}

void TestCheckInDesk::aFailedSettingsReadIsAnErrorNotAQuestion()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "하나");
    // No Setup row at all, so reading the settings fails when a card comes.
    QVERIFY(fx.dm().database.exec("DELETE FROM Setup"));
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    desk.serialReceived("00001\r");
    settle();
    // The failure is told as an error that carries the reason, and the card is neither asked about
    // nor greeted.
    QCOMPARE(prompts.told, QStringList{CheckInDesk::settingsUnreadable("설정 자료가 없습니다.")});
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY(prompts.notices.isEmpty());
    QCOMPARE(fx.visitCount("00001"), 0);
}

void TestCheckInDesk::aRenumberedMemberIsFiledUnderItsStoredNumber()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    fx.addCustomer("00001", "하나");
    // An index on Gono lets findKey make 00001 the current row.
    fx.dm().DbGomast.setIndexFieldNames("Gono");
    QVERIFY(fx.dm().DbGomast.findKey({"00001"}));
    // Another desk changes the number; this desk still shows the old one.
    {
        // A second TDm on the same data folder stands for the other desk. It is closed when the
        // block ends, before this desk is built.
        TDm other;
        QString error;
        QVERIFY2(other.open(DataFolder::path(), &error), qPrintable(error));
        QVERIFY(other.database.exec("UPDATE Gomast SET Gono = '00100' WHERE Gono = '00001'"));
    }
    // The open data set still shows the number as it was when read.
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00001"));
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    // The visit goes to the number now stored, 00100, and Incount rises there. Nothing is filed
    // under the stale 00001.
    desk.checkCurrent();
    QCOMPARE(prompts.notices.size(), 1);
    QVERIFY(prompts.notices[0].recorded);
    QCOMPARE(fx.visitCount("00100"), 1);
    QCOMPARE(fx.visitCount("00001"), 0);
    QCOMPARE(incount(fx.dm(), "00100"), 1);
}

void TestCheckInDesk::deletions_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("customer"); // the customer, or one visit
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("customersLeft");
    QTest::addColumn<int>("visitsLeft");
    // -1 means the member is gone, since incount finds no row.
    QTest::addColumn<int>("countLeft"); // Incount of 00002 when it is left
    // Deleting 00002 leaves one customer and only the single visit of 00001.
    QTest::newRow("customer with visits") << "마스터" << true << true << 1 << 1 << -1;
    // Nothing changes: 2 customers, 12 + 1 = 13 visits, and Incount 12.
    QTest::newRow("customer, answered no") << "마스터" << true << false << 2 << 13 << 12;
    // One visit of 00002 is removed, so there are 12 visits in all and Incount goes from 12 to 11.
    QTest::newRow("one visit") << "마스터" << false << true << 2 << 12 << 11;
    QTest::newRow("restricted, customer") << "사용제한" << true << true << 2 << 13 << 12;
    QTest::newRow("restricted, visit") << "사용제한" << false << true << 2 << 13 << 12;
}

void TestCheckInDesk::deletions()
{
    QFETCH(QString, level);
    QFETCH(bool, customer);
    QFETCH(bool, yes);
    QFETCH(int, customersLeft);
    QFETCH(int, visitsLeft);
    QFETCH(int, countLeft);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    const int keep = fx.addCustomer("00001", "남음");
    const int doomed = fx.addCustomer("00002", "지움");
    // Days 1 to 12 of the month, zero-padded by arg(i, 2, 10, '0'), so 1 becomes "01".
    for (int i = 1; i <= 12; ++i)
        fx.addVisit("00002", QString("2024-01-%1").arg(i, 2, 10, QChar('0')), "09:00:00");
    fx.addVisit("00001", "2024-01-01", "09:00:00");
    sellPasses(fx.dm(), keep, doomed);
    // Incount and LastDate are made to agree with the twelve visit rows.
    QVERIFY(fx.dm().database.exec("UPDATE Gomast SET Incount = 12, LastDate = '2024-01-12' WHERE Gono = '00002'"));
    Table& customers = fx.dm().DbGomast;
    customers.setIndexFieldNames("Gono");
    QVERIFY(customers.findKey({"00002"}));
    // DbVisit shows the current customer's visits, here the 12 of 00002.
    QCOMPARE(fx.dm().DbVisit.recordCount(), 12);
    QCOMPARE(countOf(fx.dm(), "SELECT COUNT(*) FROM Pass WHERE Gono = '00002'"), 2);
    // The name logged in here is the Staff value expected in PassLog.
    m_login.logIn("직원", level);
    ScriptedPrompts prompts(fx.dm());
    prompts.answers.enqueue(yes);
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    const bool done = customer ? desk.deleteCustomer() : desk.deleteVisit();
    // Only the master level may delete.
    const bool allowed = level == LoginState::masterLevel();
    QCOMPARE(done, allowed && yes);
    // A restricted account is not even asked.
    QCOMPARE(prompts.questions.size(), allowed ? 1 : 0);
    // No message is told in any row, not even for the restricted account.
    QVERIFY(prompts.told.isEmpty());
    QCOMPARE(customers.recordCount(), customersLeft);
    // Counted straight from InOut, because DbVisit shows only the current customer's visits.
    QSqlQuery all;
    QVERIFY(fx.dm().database.exec("SELECT COUNT(*) FROM InOut", {}, nullptr, &all));
    QVERIFY(all.next());
    QCOMPARE(all.value(0).toInt(), visitsLeft);
    QCOMPARE(incount(fx.dm(), "00002"), countLeft);
    // The member's passes go with it, each leaving its deletion in the record: who and when.
    const bool memberGone = countLeft < 0;
    QCOMPARE(countOf(fx.dm(), "SELECT COUNT(*) FROM Pass WHERE Gono = '00002'"), memberGone ? 0 : 2);
    QCOMPARE(countOf(fx.dm(), "SELECT COUNT(*) FROM Pass WHERE Gono = '00001'"), 1);
    // The three sale entries stay in every case; deletion adds entries and never removes them.
    QCOMPARE(countOf(fx.dm(), "SELECT COUNT(*) FROM PassLog WHERE Action = '판매'"), 3);
    // Each of the two deleted passes leaves one deletion entry with the staff name, the kNow
    // stamp, and a detail that starts with the deletion prefix and the pass kind.
    QCOMPARE(countOf(fx.dm(),
                     "SELECT COUNT(*) FROM PassLog WHERE Gono = '00002' AND Action = '삭제' AND Staff = '직원' "
                     "AND Stamp = '2024-01-07 10:00:00' AND Detail LIKE '고객 삭제 · 10회%'"),
             memberGone ? 2 : 0);
    QCOMPARE(countOf(fx.dm(), "SELECT COUNT(DISTINCT PassNum) FROM PassLog WHERE Action = '삭제'"), memberGone ? 2 : 0);
    // The member is still there. Incount reflects a deleted visit, but LastDate stays on the 12th.
    if (countLeft >= 0) {
        QCOMPARE(customers.field("Incount").asInteger(), countLeft);
        QCOMPARE(customers.field("LastDate").asString(), QStringLiteral("2024-01-12"));
    } else {
        // The visit grid follows the customer now current.
        QCOMPARE(customers.field("Gono").asString(), QStringLiteral("00001"));
        QCOMPARE(fx.dm().DbVisit.recordCount(), 1);
    }
}

void TestCheckInDesk::deletionFailureKeepsEveryTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    // In each row, the named table refuses one kind of statement, so the deletion fails at a
    // different step.
    QTest::newRow("visits cannot be deleted") << "InOut"
                                              << "DELETE";
    QTest::newRow("passes cannot be deleted") << "Pass"
                                              << "DELETE";
    QTest::newRow("pass record cannot be written") << "PassLog"
                                                   << "INSERT";
    QTest::newRow("customer cannot be deleted") << "Gomast"
                                                << "DELETE";
}

// A member deletion that fails at any step leaves the member, its visits, its passes and the pass
// record as they were, and says why.
void TestCheckInDesk::deletionFailureKeepsEveryTable()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    const int keep = fx.addCustomer("00001", "남음");
    const int doomed = fx.addCustomer("00002", "지움");
    for (int i = 1; i <= 3; ++i)
        fx.addVisit("00002", QString("2024-01-%1").arg(i, 2, 10, QChar('0')), "09:00:00");
    sellPasses(fx.dm(), keep, doomed);
    // Packs four counts into one number: customers × 1,000,000 + visits × 10,000 + passes × 100 +
    // log entries. This is valid while each count stays below 100.
    const QString picture = "SELECT (SELECT COUNT(*) FROM Gomast) * 1000000 + (SELECT COUNT(*) FROM InOut) * 10000 + "
                            "(SELECT COUNT(*) FROM Pass) * 100 + (SELECT COUNT(*) FROM PassLog)";
    // 2 customers, 3 visits, 3 passes and 3 sale entries give 2,000,000 + 30,000 + 300 + 3 =
    // 2030303.
    QCOMPARE(countOf(fx.dm(), picture), 2030303);
    QString error;
    // The chosen table now aborts the chosen statement, so the deletion fails at that step.
    QVERIFY2(refuseUpdates(fx.dm().database, table, QString(), "ABORT", &error, event), qPrintable(error));
    Table& customers = fx.dm().DbGomast;
    customers.setIndexFieldNames("Gono");
    QVERIFY(customers.findKey({"00002"}));
    ScriptedPrompts prompts(fx.dm());
    prompts.answers.enqueue(true);
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);

    // The failure is told once, with the database's "locked" reason. No transaction is left open
    // and all four counts are unchanged.
    QVERIFY(!desk.deleteCustomer());
    QCOMPARE(prompts.told.size(), 1);
    QVERIFY2(prompts.told.first().contains("locked"), qPrintable(prompts.told.first()));
    QVERIFY(!fx.dm().database.inTransaction());
    QCOMPARE(countOf(fx.dm(), picture), 2030303);
    QCOMPARE(customers.recordCount(), 2);
}

void TestCheckInDesk::cardsWaitForTheDesksOwnWork()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, true);
    fx.addCustomer("00001", "하나");
    fx.addCustomer("00002", "둘");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    RecordingSound sound;
    // Connects the desk's outcomes to the recording sound, switched on.
    DeskSounds sounds(&desk, &sound, true);

    // A card half read when the work starts, the rest of it and another one during the work.
    desk.serialReceived("000");
    desk.setPaused(true);
    // Completes 00001 at 10:00:00 in entry mode.
    desk.serialReceived("01\r");
    clock.advanceSeconds(5);
    desk.setEntryMode(false);
    // Read at 10:00:05 in exit mode.
    desk.serialReceived("00002\r");
    settle();
    // Both cards wait while paused, and nothing is shown or written.
    QCOMPARE(desk.pendingCards(), 2);
    QVERIFY(prompts.notices.isEmpty());
    QCOMPARE(fx.visitCount("00001"), 0);

    // The work ends: both are recorded in the order read, at the moment and in the mode of reading.
    clock.advanceSeconds(20);
    desk.setPaused(false);
    settle();
    QCOMPARE(prompts.noticeNames(), (QStringList{"하나님 입장", "둘님 퇴장"}));
    QCOMPARE(sound.played, QStringLiteral("RR"));
    QSqlQuery q;
    QVERIFY(fx.dm().database.exec("SELECT Gono, INTime, OUTTime FROM InOut ORDER BY Num", {}, nullptr, &q));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    QCOMPARE(rows, (QStringList{"00001|10:00:00|", "00002||10:00:05"}));

    // Work that leaves the tables closed (a restore whose data cannot be opened): each card is
    // refused with its notice and sound, none is swallowed.
    desk.setPaused(true);
    // Two cards are queued; the tables are then closed before work resumes.
    desk.serialReceived("00001\r00002\r");
    fx.dm().closeAll();
    desk.setPaused(false);
    settle();
    QCOMPARE(prompts.notices.size(), 4);
    for (int i = 2; i < 4; ++i) {
        QVERIFY(prompts.notices[i].refused);
        QCOMPARE(prompts.notices[i].timeText, CheckInDesk::tryAgainLater());
    }
    // Two more refusal sounds after the two recordings.
    QCOMPARE(sound.played, QStringLiteral("RRXX"));
    QVERIFY(prompts.told.isEmpty());
}

void TestCheckInDesk::anotherDesksBackupRefusesEachCardWithANotice()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // The test needs a file-based store.
    if (fx.dm().database.isServer()) QSKIP("a backup from a server never holds the other desks' writes");
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, true);
    fx.addCustomer("00001", "하나");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    // The guard is off, so three identical reads are three separate cards, not double scans.
    desk.setDoubleScanSeconds(0);
    RecordingSound sound;
    DeskSounds sounds(&desk, &sound, true);
    // Collects each refusedForNow emission and the reason it carries.
    QSignalSpy status(&desk, &CheckInDesk::refusedForNow);

    // Another desk copies the files: this desk's writes are refused meanwhile.
    DeskLocks other(fx.dir().dataDir());
    QString error;
    QVERIFY2(other.beginCopy(DeskLocks::WritesWaitMs, &error), qPrintable(error));
    QVERIFY(!fx.dm().database.begin(&error));
    QCOMPARE(error, DeskLocks::copyNotice());

    desk.serialReceived("00001\r00001\r00001\r");
    settle();
    QCOMPARE(prompts.notices.size(), 3);
    for (const auto& n : std::as_const(prompts.notices)) {
        QVERIFY(n.refused);
        QVERIFY(n.error.isEmpty());
        QCOMPARE(n.nameText, QStringLiteral("하나님 입장"));
        QCOMPARE(n.timeText, CheckInDesk::tryAgainLater());
    }
    QVERIFY(prompts.told.isEmpty());
    // One status emission per card, carrying the copy notice.
    QCOMPARE(status.size(), 3);
    QCOMPARE(status.first().first().toString(), DeskLocks::copyNotice());
    QCOMPARE(sound.played, QStringLiteral("XXX"));
    QCOMPARE(fx.visitCount("00001"), 0);

    // Ending the copy lets the next card write normally.
    other.end();
    desk.serialReceived("00001\r");
    settle();
    QCOMPARE(fx.visitCount("00001"), 1);
    QCOMPARE(sound.played, QStringLiteral("XXXR"));
}

void TestCheckInDesk::anotherDesksMaintenanceIsToldAndWaitedOut()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    if (fx.dm().database.isServer()) QSKIP("desks on a server do not close for maintenance");
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, true);
    fx.addCustomer("00001", "하나");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    desk.setDoubleScanSeconds(0);

    // Another desk takes the data for a restore: at the next tick this desk lets go of its files.
    FileLock restoring(QDir(DeskLocks::lockFolder(fx.dir().dataDir())).filePath(QStringLiteral("maintenance.lock")));
    QVERIFY(restoring.tryLock(FileLock::Mode::Exclusive));
    // Seeing the lock, the desk closes its data and detaches from the other desks.
    fx.dm().followOtherDesks();
    QVERIFY(fx.dm().closedForMaintenance());
    QVERIFY(!fx.dm().database.isOpen());
    QVERIFY(!fx.dm().database.desks()->attached());

    QSignalSpy status(&desk, &CheckInDesk::refusedForNow);
    desk.serialReceived("00001\r");
    settle();
    // A number typed and entered is refused the same way as a card.
    desk.typed("00001");
    desk.enter();
    // Each refused with a notice of its own that closes by itself; the reason once in the status bar.
    QVERIFY(prompts.told.isEmpty());
    QCOMPARE(prompts.notices.size(), 2);
    QVERIFY(prompts.notices[0].refused && prompts.notices[1].refused);
    // One emission per attempt: the card and the typed number.
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.first().first().toString(),
             QStringLiteral("다른 자리에서 자료를 복원하거나 정리하고 있습니다.\r끝나면 자료를 다시 열고 이어서 "
                            "기록합니다. 잠시 뒤 다시 하세요."));
    prompts.notices.clear();

    // Still under way: nothing opens. Then it ends, and the desk records on the data as it now is.
    fx.dm().followOtherDesks();
    QVERIFY(fx.dm().closedForMaintenance());
    restoring.unlock();
    // Once the lock is released, following the other desks opens the data again and cards are
    // recorded.
    fx.dm().followOtherDesks();
    QVERIFY(!fx.dm().closedForMaintenance());
    QVERIFY(fx.dm().DbGomast.isActive());
    desk.serialReceived("00001\r");
    settle();
    QCOMPARE(prompts.noticeNames(), QStringList{"하나님 입장"});
    QCOMPARE(fx.visitCount("00001"), 1);
}

void TestCheckInDesk::readerBurstsAreToldFromTyping_data()
{
    QTest::addColumn<QString>("keys");
    // There is one gap per key plus one before the Enter, so gaps has one more entry than keys.
    QTest::addColumn<QList<int>>("gaps"); // milliseconds before each key, the Enter last
    QTest::addColumn<QString>("burst");   // empty: not a reader
    QTest::newRow("reader") << "12345" << QList<int>{0, 8, 8, 8, 8, 8} << "12345";
    QTest::newRow("person") << "12345" << QList<int>{0, 150, 120, 180, 130, 200} << "";
    // The slow "ab" is dropped, and only the fast run that follows counts as the card.
    QTest::newRow("reader after typing") << "ab12345" << QList<int>{0, 300, 500, 10, 10, 10, 10, 10} << "12345";
    // A 400 ms pause before Enter disqualifies even a fast run of digits.
    QTest::newRow("pause before Enter") << "12345" << QList<int>{0, 8, 8, 8, 8, 400} << "";
    QTest::newRow("too short") << "12" << QList<int>{0, 5, 5} << "";
    // A single 90 ms gap inside the run disqualifies the whole run.
    QTest::newRow("one slow key inside") << "12345" << QList<int>{0, 8, 8, 90, 8, 8} << "";
    // Readers and hubs that send the Enter late: still a card while it is a number.
    QTest::newRow("late Enter") << "300005" << QList<int>{0, 8, 8, 8, 8, 8, 150} << "300005";
    QTest::newRow("late Enter after a start mark") << ";12345?" << QList<int>{0, 8, 8, 8, 8, 8, 8, 280} << ";12345?";
    // A late Enter after fast letters does not make a card.
    QTest::newRow("late Enter after fast letters") << "abc" << QList<int>{0, 10, 10, 150} << "";
    QTest::newRow("late Enter after a blank") << "1 23" << QList<int>{0, 10, 10, 10, 150} << "";
}

void TestCheckInDesk::readerBurstsAreToldFromTyping()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, gaps);
    QFETCH(QString, burst);
    // Checks that the row itself is well formed before anything is fed.
    QCOMPARE(gaps.size(), keys.size() + 1);
    KeyBurst b;
    // Key times are absolute milliseconds that start from an arbitrary base and add each gap in
    // turn.
    qint64 t = 1000;
    for (int i = 0; i < keys.size(); ++i) {
        t += gaps[i];
        b.add(keys.mid(i, 1), t);
    }
    QString got;
    // finish is given the Enter time. It reports whether the run was a reader burst and hands back
    // the burst text.
    QCOMPARE(b.finish(t + gaps.last(), &got), !burst.isEmpty());
    QCOMPARE(got, burst);
    // finish always ends the run, whatever the verdict.
    QVERIFY(!b.running());
}

void TestCheckInDesk::soundFollowsTheOutcome_data()
{
    QTest::addColumn<QByteArrayList>("cards"); // half a minute apart
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("played");
    QTest::newRow("recorded entry") << QByteArrayList{"00001\r"} << true << true << "R";
    QTest::newRow("recorded exit") << QByteArrayList{"00001\r"} << false << true << "R";
    // With repeated entries off, the second entry that day is refused.
    QTest::newRow("second entry of the day refused") << QByteArrayList{"00001\r", "00001\r"} << true << true << "RX";
    // No answer is queued, so the register question is answered no and the card ends refused.
    QTest::newRow("unknown card") << QByteArrayList{"99999\r"} << true << true << "X";
    QTest::newRow("unreadable card") << QByteArrayList{"12\r"} << true << true << "X";
    QTest::newRow("switched off") << QByteArrayList{"00001\r", "99999\r"} << true << false << "";
}

void TestCheckInDesk::soundFollowsTheOutcome()
{
    QFETCH(QByteArrayList, cards);
    QFETCH(bool, entry);
    QFETCH(bool, enabled);
    QFETCH(QString, played);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setSetup(fx.dm(), 1, 5, false);
    fx.addCustomer("00001", "하나");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    desk.setEntryMode(entry);
    RecordingSound sound;
    DeskSounds sounds(&desk, &sound, enabled);
    for (const QByteArray& card : cards) {
        desk.serialReceived(card);
        settle();
        clock.advanceSeconds(30);
    }
    QCOMPARE(sound.played, played);
    // One sound per card when on: every card was answered one way or the other.
    if (enabled) QCOMPARE(sound.played.size(), cards.size());
}

void TestCheckInDesk::soundIsPreparedOnceItsWindowShows_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("sound on") << true;
    QTest::newRow("sound off") << false;
}

// The sound is made ready after the start (not on the way to the login, while the desk's window
// is still hidden) and before the first card; a desk kept silent never loads it.
void TestCheckInDesk::soundIsPreparedOnceItsWindowShows()
{
    QFETCH(bool, enabled);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    RecordingSound sound;
    QWidget window;
    // The window is handed to DeskSounds, and preparing waits until that window is shown.
    auto* sounds = new DeskSounds(&desk, &sound, enabled, &window);
    // Waits twice the prepare delay with the window hidden; nothing may be prepared yet.
    QTest::qWait(DeskSounds::PrepareDelayMs * 2);
    QVERIFY(!window.isVisible());
    QCOMPARE(sound.prepared, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (enabled) {
        // QTRY_COMPARE waits until the delayed preparation has run.
        QTRY_COMPARE(sound.prepared, 1);
    } else {
        QTest::qWait(DeskSounds::PrepareDelayMs * 2);
        QCOMPARE(sound.prepared, 0);
    }
    QVERIFY(sound.played.isEmpty());
    // Switched on (again) later: made ready then, once.
    sounds->setEnabled(false);
    sounds->setEnabled(true);
    QTRY_COMPARE(sound.prepared, 1);
    // A further wait shows that no late second preparation follows.
    QTest::qWait(DeskSounds::PrepareDelayMs * 2);
    QCOMPARE(sound.prepared, 1);
}

void TestCheckInDesk::passesAtTheDoor_data()
{
    // The check is on 2024-01-07; a pass warns with 7 days or 3 visits left or fewer.
    QTest::addColumn<bool>("passOn");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("grace");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("visitedToday"); // an entry already recorded today, repeats not allowed
    QTest::addColumn<QStringList>("passes");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("shown"); // the pass line, or the refusal
    QTest::addColumn<bool>("warn");
    QTest::addColumn<QList<int>>("leftAfter");
    QTest::addColumn<QString>("sound");
    // This pass ended on the 5th, two days before the check, with no visits on it.
    const QString expired = "2023-12-01|2024-01-05|0|0";
    // Three visits left: the entry uses one and shows 2 left, which is at or under 3, so it warns.
    QTest::newRow("few visits left warns") << true << true << 0 << true << false << QStringList{"2024-01-01||10|3"}
                                           << true << "잔여 2회" << true << QList<int>{2} << "R";
    QTest::newRow("visits enough") << true << true << 0 << true << false << QStringList{"2024-01-01||10|8"} << true
                                   << "잔여 7회" << false << QList<int>{7} << "R";
    // From the 7th to the 31st is 24 days, more than 7, so there is no warning and VisitsLeft
    // stays 0.
    QTest::newRow("period with days enough")
        << true << true << 0 << true << false << QStringList{"2024-01-01|2024-01-31|0|0"} << true
        << "만료 2024-01-31 (24일 남음)" << false << QList<int>{0} << "R";
    // Three days to the 10th is within 7, so it warns.
    QTest::newRow("period ending soon warns")
        << true << true << 0 << true << false << QStringList{"2024-01-01|2024-01-10|0|0"} << true
        << "만료 2024-01-10 (3일 남음)" << true << QList<int>{0} << "R";
    // The entry uses a visit from the pass in force, so 5 becomes 4. The line shows the latest end
    // (24 + 29 = 53 days) and the total left, 4 + 10 = 14.
    QTest::newRow("both in one, the visit of the pass in force")
        << true << true << 0 << true << false
        << QStringList{"2024-01-01|2024-01-31|10|5", "2024-02-01|2024-02-29|10|10"} << true
        << "만료 2024-02-29 (53일 남음) · 잔여 14회" << false << QList<int>{4, 10} << "R";
    // Only the renewal is in force, so 4 becomes 3 and the total left is 0 + 0 + 3 = 3, which
    // warns.
    QTest::newRow("ended history, renewal in force")
        << true << true << 0 << true << false
        << QStringList{"2023-11-01|2023-11-30|10|0", "2023-12-01|2023-12-31|0|0", "2024-01-01|2024-01-31|10|4"} << true
        << "만료 2024-01-31 (24일 남음) · 잔여 3회" << true << QList<int>{0, 0, 3} << "R";
    QTest::newRow("expired refused") << true << true << 0 << true << false << QStringList{expired} << false
                                     << "이용권이 2024-01-05에 만료되었습니다." << true << QList<int>{0} << "X";
    // With PassRefuse off, the expired member is admitted, but the refusal text is shown as a
    // warning.
    QTest::newRow("expired admitted with a warning")
        << true << false << 0 << true << false << QStringList{expired} << true
        << "이용권이 2024-01-05에 만료되었습니다." << true << QList<int>{0} << "R";
    // Grace 3 runs to the 8th, leaving 1 day on the 7th, so the member is admitted with a warning.
    QTest::newRow("grace admits with a warning") << true << true << 3 << true << false << QStringList{expired} << true
                                                 << "만료 2024-01-05 (유예 1일 남음)" << true << QList<int>{0} << "R";
    // Grace 1 runs only to the 6th, so on the 7th the member is refused.
    QTest::newRow("grace ended") << true << true << 1 << true << false << QStringList{expired} << false
                                 << "이용권이 2024-01-05에 만료되었습니다." << true << QList<int>{0} << "X";
    QTest::newRow("no visits left refused") << true << true << 0 << true << false << QStringList{"2024-01-01||10|0"}
                                            << false << "남은 이용 횟수가 없습니다." << true << QList<int>{0} << "X";
    QTest::newRow("no pass refused") << true << true << 0 << true << false << QStringList() << false
                                     << "이용권이 없습니다." << true << QList<int>() << "X";
    // An exit is never refused for the pass, and shows no pass line.
    QTest::newRow("exit of an expired member")
        << true << true << 0 << false << false << QStringList{expired} << true << "" << false << QList<int>{0} << "R";
    // An exit shows the pass but uses no visit; 3 left is still at the warning limit.
    QTest::newRow("exit uses no visit") << true << true << 0 << false << false << QStringList{"2024-01-01||10|3"}
                                        << true << "잔여 3회" << true << QList<int>{3} << "R";
    // The repeat-entry refusal comes first, so no pass is checked or used and passRefused stays
    // false.
    QTest::newRow("already checked before the pass")
        << true << true << 0 << true << true << QStringList{"2024-01-01||10|3"} << false << "이미 체크하셨습니다."
        << false << QList<int>{3} << "X";
    // With passes off, the check ignores them: the member is admitted, the line is empty and no
    // visit is used.
    QTest::newRow("passes off admit as before")
        << false << true << 0 << true << false << QStringList{expired} << true << "" << false << QList<int>{0} << "R";
    QTest::newRow("passes off leave visit passes alone")
        << false << true << 0 << true << false << QStringList{"2024-01-01||10|3"} << true << "" << false
        << QList<int>{3} << "R";
}

void TestCheckInDesk::passesAtTheDoor()
{
    QFETCH(bool, passOn);
    QFETCH(bool, refuse);
    QFETCH(int, grace);
    QFETCH(bool, entry);
    QFETCH(bool, visitedToday);
    QFETCH(QStringList, passes);
    QFETCH(bool, recorded);
    QFETCH(QString, shown);
    QFETCH(bool, warn);
    QFETCH(QList<int>, leftAfter);
    QFETCH(QString, sound);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    // Repeated entries are off, so visitedToday makes the entry a repeat.
    setSetup(fx.dm(), 1, 5, false);
    setPasses(fx.dm(), passOn, refuse, grace);
    fx.addCustomer("00001", "하나");
    fx.addCustomer("00002", "둘");
    for (const QString& p : passes)
        QVERIFY(addPass(fx.dm(), "00001", p));
    // Another member's pass under the same index stays untouched.
    QVERIFY(addPass(fx.dm(), "00002", "2024-01-01||10|3"));
    if (visitedToday) fx.addVisit("00001", "2024-01-07", "09:00:00");
    // Counted before the card, because visitedToday may already have added a row.
    const int rowsBefore = fx.visitCount("00001");
    ScriptedPrompts prompts(fx.dm());
    CheckInDesk desk(&fx.dm(), &m_login, &prompts);
    desk.setEntryMode(entry);
    RecordingSound played;
    DeskSounds sounds(&desk, &played, true);

    desk.serialReceived("00001\r");
    settle();
    QCOMPARE(prompts.notices.size(), 1);
    QVERIFY(prompts.told.isEmpty());
    const VisitRecorder::Outcome out = prompts.notices[0];
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(out.recorded, recorded);
    QCOMPARE(out.refused, !recorded);
    QCOMPARE(out.nameText, entry ? QStringLiteral("하나님 입장") : QStringLiteral("하나님 퇴장"));
    if (recorded) {
        QCOMPARE(out.passText, shown);
        // An entry shows the time with seconds, and an exit shows it to the minute.
        QCOMPARE(out.timeText, entry ? QStringLiteral("2024-01-07 10:00:00") : QStringLiteral("2024-01-07 10:00"));
    } else {
        QCOMPARE(out.timeText, shown);
        QVERIFY(out.passText.isEmpty());
    }
    QCOMPARE(out.passWarn, warn);
    // passRefused is set only when the pass itself refused; the already-checked refusal leaves it
    // false.
    QCOMPARE(out.passRefused, !recorded && !visitedToday);
    QCOMPARE(played.played, sound);
    // A refusal writes nothing; a check writes its row and count and uses at most the one visit.
    QCOMPARE(fx.visitCount("00001"), rowsBefore + (recorded ? 1 : 0));
    // Incount starts at 0 here, because fx.addVisit does not raise it; only a recorded check adds
    // 1.
    QCOMPARE(incount(fx.dm(), "00001"), recorded ? 1 : 0);
    QCOMPARE(visitsLeft(fx.dm(), "00001"), leftAfter);
    QCOMPARE(visitsLeft(fx.dm(), "00002"), QList<int>{3});
}

// QTEST_MAIN supplies main and the application object that the event processing and the QWidget in
// these tests need.
QTEST_MAIN(TestCheckInDesk)
#include "TestCheckInDesk.moc"
