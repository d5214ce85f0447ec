/*
 * Drives the main window's check-in paths end to end: cards arrive through a pseudo-terminal that
 * the program opens as COM1, typed numbers arrive as key events, and customer and visit commands
 * are reached through their buttons, with every dialog answered by ScriptedDialogs. Each test
 * builds a StoreFixture, maps COM1 and writes the reader settings before constructing TFrmMain,
 * because the window opens its reader and reports a failure while it is being built. Notices,
 * editors and the backup window run their own event loops, so timers polling from inside those
 * loops watch and press them. Results are read back through the fixture's visit counts and through
 * direct SQL.
 */
#include "ArchiveWindow.h"
#include "CardNumber.h"
#include "CardReader.h"
#include "CheckInDesk.h"
#include "CheckSound.h"
#include "DeskLocks.h"
#include "FixedClock.h"
#include "LoginState.h"
#include "MainCommands.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TFrmMain.h"
#include "TFrmVisit.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal whose far end the program opens as its serial port.
class Pty
{
public:
    // The test writes to the master end. The slave's device name is what System.ini maps COM1 to.
    // If openpty fails, the name stays empty and isValid reports false.
    Pty()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_name = QString::fromLocal8Bit(name);
            termios t;
            tcgetattr(m_slave, &t);
            // Raw mode turns off the line discipline's input processing, so '\r', '\n' and control
            // bytes reach the program exactly as sent instead of being translated or held back
            // until a full line arrives.
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
        }
    }
    // Both descriptors start at -1, so after a failed openpty nothing is closed.
    ~Pty()
    {
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    bool isValid() const { return !m_name.isEmpty(); }
    const QString& name() const { return m_name; }
    // Each piece goes out in a single write call, and a short write fails the check.
    void send(const QByteArray& bytes) { QVERIFY(::write(m_master, bytes.constData(), bytes.size()) == bytes.size()); }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_name;
};

// Edits the one set-up record: reader model, port, ReadStart and ReadEnd as the start position and
// character count that CardNumber::cut takes, EventChk, and VisitChk always on. It must run before
// TFrmMain is built, because the window reads these settings then.
void setSettings(TDm& dm, const QString& reader, const QString& port, int readStart, int readEnd, int eventChk)
{
    Table& s = dm.DbSetUp;
    s.edit();
    s.field("Reader").setAsString(reader);
    s.field("Port").setAsString(port);
    s.field("ReadStart").setAsFloat(readStart);
    s.field("ReadEnd").setAsFloat(readEnd);
    s.field("EventChk").setAsInteger(eventChk);
    s.field("VisitChk").setAsBoolean(true);
    // A refused post only warns, so the test then runs on the previous settings and its later
    // checks are what fail.
    if (!s.post()) qWarning("setup not saved: %s", qPrintable(s.lastError()));
}

void mapCom1(StoreFixture& fx, const QString& device, const QByteArray& more = QByteArray())
{
    QFile f(fx.dir().filePath("System.ini"));
    f.open(QIODevice::WriteOnly);
    // WriteOnly truncates the file, so each call replaces System.ini completely. Extra keys in
    // more, such as "DoubleScanSeconds=0\n", land in the same [System] section after the COM1
    // line.
    f.write(("[System]\nSerialCOM1=" + device + "\n").toUtf8() + more);
}

QString juso2Of(StoreFixture& fx, const QString& gono)
{
    // Queries the table directly rather than going through the window's data set, so the result
    // shows what was committed and leaves out an edit still pending in a box. A missing row gives
    // "(none)", so comparing with an empty QString also proves the row exists.
    QSqlQuery q;
    if (!fx.dm().database.exec("SELECT Juso2 FROM Gomast WHERE Gono = :gono", {{"gono", gono}}, nullptr, &q) ||
        !q.next())
        return QStringLiteral("(none)");
    return q.value(0).toString();
}

QStringList visitOrder(StoreFixture& fx)
{
    QSqlQuery q;
    QStringList out;
    // A failed query yields the single entry "(error)", which makes any expected list compare
    // unequal instead of looking like an empty table.
    if (!fx.dm().database.exec("SELECT Gono FROM InOut ORDER BY Num", {}, nullptr, &q)) return {"(error)"};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Types text as key presses a person makes, Hangul included (QTest's key clicks take Latin-1 only).
void typeText(QWidget* widget, const QString& text, int delayMs)
{
    // Each character is sent as its own press and release whose text is the character and whose
    // key is Key_unknown, so the widget sees it through its text alone.
    for (const QChar c : text) {
        // The wait before each character sets the typing pace, and the card tests use that pace to
        // tell a person's typing from a reader's burst.
        QTest::qWait(delayMs);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Keeps which sounds were asked for, without a device.
class RecordingSound : public CheckSound
{
public:
    QString played; // "R" recorded, "X" refused, in order
    void play(Kind kind) override { played += kind == Kind::Recorded ? 'R' : 'X'; }
};

} // namespace

class TestCardEntry : public QObject
{
    Q_OBJECT

    // Who is at the desk, as the start-up hands it to the main window and the desk.
    LoginState m_login;

private slots:
    // Runs before every test function, so a test that logs in at the restricted level does not
    // carry that level into the next one.
    void init() { m_login.logIn("관리자", LoginState::masterLevel()); }
    void cutByReadStartAndReadEnd_data();
    void cutByReadStartAndReadEnd();
    void generatedNumbers_data();
    void generatedNumbers();
    void serialCardsAreLookedUpAndChecked_data();
    void serialCardsAreLookedUpAndChecked();
    void aCardDuringANoticeIsCheckedToo_data();
    void aCardDuringANoticeIsCheckedToo();
    void portThatCannotOpenIsReportedAndTypingStillWorks();
    void typedNumbersAndEnter();
    void deleteCustomerWithItsVisits();
    void deleteOneVisitLowersTheCount();
    void restrictedDeleteKeyDoesNothing();
    void namesakeAnsweredNoAddsNothing();
    void unknownCardAnsweredYesRegistersTheNumber();
    void newCustomerGetsTheNextNumber();
    void aReaderBurstInTheAddressLineIsACard();
    void numberChangeAfterARecordedCheck();
    void restrictedStaffCannotRestoreOrRebuild();
    void aCardSavesWhatIsTypedForTheCurrentMember_data();
    void aCardSavesWhatIsTypedForTheCurrentMember();
    void aReaderBurstWithALateEnterIsStillACard_data();
    void aReaderBurstWithALateEnterIsStillACard();
    void cardsDuringTheDesksOwnBackupAreRecordedAfterIt();
    void anotherDesksBackupGivesEachCardANoticeNotABox();
};

void TestCardEntry::cutByReadStartAndReadEnd_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("number");
    QTest::newRow("exact") << "12345\r" << 1 << 5 << "12345";
    QTest::newRow("longer card") << "1234567\r" << 1 << 5 << "12345";
    // Only four characters are there when five are asked for, so all of them, the '\r' included,
    // are kept; the serial test then refuses such a number as unreadable.
    QTest::newRow("short card keeps the return") << "123\r" << 1 << 5 << "123\r";
    QTest::newRow("start character skipped") << "\x02"
                                                "12345678\r"
                                             << 2 << 8 << "12345678";
    // A start position below one is taken as one: with start 0 and count 3, "12345" gives "123".
    QTest::newRow("position below one") << "12345" << 0 << 3 << "123";
    // A start position past the end, or a negative count in the next row, gives an empty number
    // rather than an error.
    QTest::newRow("position past the end") << "123" << 4 << 2 << "";
    QTest::newRow("negative count") << "123" << 1 << -1 << "";
}

void TestCardEntry::cutByReadStartAndReadEnd()
{
    QFETCH(QString, buffer);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, number);
    // Start is 1-based: in the "start character" row, start 2 skips the leading 0x02 byte and
    // count 8 takes "12345678" while leaving the '\r' out.
    QCOMPARE(CardNumber::cut(buffer, start, count), number);
}

void TestCardEntry::generatedNumbers_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ok");
    // The last number plus one, zero-padded to readEnd digits: 41 + 1 = 42, padded to five digits,
    // is "00042".
    QTest::newRow("next of 41") << "00041" << false << 5 << "00042" << true;
    // With readEnd 3 the same 42 is padded only to "042"; the last number's own width does not
    // matter.
    QTest::newRow("three digits") << "00041" << false << 3 << "042" << true;
    // An empty table starts at 1, padded to the mask: "00001".
    QTest::newRow("empty table") << "" << true << 5 << "00001" << true;
    // 99999 + 1 = 100000 has six digits, and the number is kept whole rather than cut to the
    // five-digit mask.
    QTest::newRow("more digits than the mask") << "99999" << false << 5 << "100000" << true;
    // With readEnd 16 no padding is applied at all, so 7 becomes a bare "8".
    QTest::newRow("mask too long is empty") << "7" << false << 16 << "8" << true;
    // A last number that is not an integer makes next return false, and the message names the
    // offending text.
    QTest::newRow("not a whole number") << "A001" << false << 5 << "" << false;
}

void TestCardEntry::generatedNumbers()
{
    QFETCH(QString, last);
    QFETCH(bool, empty);
    QFETCH(int, readEnd);
    QFETCH(QString, number);
    QFETCH(bool, ok);
    QString got, error;
    // The error text is compared only when next fails; on success only the generated number is
    // checked.
    QCOMPARE(CardNumber::next(last, empty, readEnd, &got, &error), ok);
    if (ok)
        QCOMPARE(got, number);
    else
        QCOMPARE(error, QStringLiteral("'A001'은(는) 올바른 정수가 아닙니다."));
}

void TestCardEntry::serialCardsAreLookedUpAndChecked_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("readStart");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QStringList>("checked"); // customers with a visit afterwards
    QTest::addColumn<int>("questions");       // "not registered" questions asked
    QTest::addColumn<int>("refusals");        // numbers refused as unreadable
    QTest::newRow("12345 CR") << QByteArrayList{"12345\r"} << 1 << 5 << QStringList{"12345"} << 0 << 0;
    QTest::newRow("three pieces") << QByteArrayList{"12", "34", "5\r"} << 1 << 5 << QStringList{"12345"} << 0 << 0;
    QTest::newRow("longer card") << QByteArrayList{"1234567\r"} << 1 << 5 << QStringList{"12345"} << 0 << 0;
    // 54321 belongs to nobody, so one "not registered" question is asked. The test answers No, and
    // nothing is recorded.
    QTest::newRow("unknown card") << QByteArrayList{"54321\r"} << 1 << 5 << QStringList() << 1 << 0;
    // The cut keeps "123\r" because the card is shorter than five characters; a number holding the
    // return is refused as unreadable instead of being asked about.
    QTest::newRow("short card keeps its return") << QByteArrayList{"123\r"} << 1 << 5 << QStringList() << 0 << 1;
    QTest::newRow("start character") << QByteArrayList{"\x02"
                                                       "00012345\r"}
                                     << 2 << 8 << QStringList{"00012345"} << 0 << 0;
    // The LF left over after the first return leads the next buffer, so the second card cuts to
    // "\n1234". That number is refused as unreadable, and only the first card records a visit.
    QTest::newRow("CR LF shifts the next card")
        << QByteArrayList{"12345\r", "\n", "12345\r"} << 1 << 5 << QStringList{"12345"} << 0 << 1;
    // Ten thousand bytes with no return never complete a card: no visit, no question and no
    // message.
    QTest::newRow("garbage without return")
        << QByteArrayList{QByteArray(10000, '\x07')} << 1 << 5 << QStringList() << 0 << 0;
    // A lone return cuts to "\r" and counts as one unreadable number.
    QTest::newRow("return alone") << QByteArrayList{"\r"} << 1 << 5 << QStringList() << 0 << 1;
}

void TestCardEntry::serialCardsAreLookedUpAndChecked()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, readStart);
    QFETCH(int, readEnd);
    QFETCH(QStringList, checked);
    QFETCH(int, questions);
    QFETCH(int, refusals);
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    for (int i = 0; i < questions; ++i)
        dialogs.answerQuestion(false);
    // Exactly as many No answers are queued as questions are expected, because a question beyond
    // the queue would be answered No and counted as unexpected.
    mapCom1(fx, pty.name());
    setSettings(fx.dm(), "MST1222", "COM1", readStart, readEnd, 0);
    fx.addCustomer("12345", "카드");
    fx.addCustomer("00012345", "시작문자");
    fx.addCustomer("12346", "다른");
    // The reader is opened while the window is constructed, so isOpen is checked before the window
    // is shown.
    TFrmMain w(&fx.dm(), m_login);
    QVERIFY(w.commands()->reader()->isOpen());
    w.show();
    // Lets the window show and settle before the first byte arrives.
    QTest::qWait(200);
    for (const QByteArray& piece : pieces) {
        pty.send(piece);
        // 150 ms between pieces so that the pieces reach the program separately and must be joined
        // until the return.
        QTest::qWait(150);
    }
    // Each notice closes at its first tick with a display time of 0.
    const QStringList all = {QStringLiteral("12345"), QStringLiteral("00012345"), QStringLiteral("12346")};
    // Requires the exact visit count for all three customers, so a stray visit fails as much as a
    // missing one. It also requires the exact number of questions and refusals, and no modal
    // window left open.
    const auto settled = [&] {
        for (const QString& g : all) {
            if (fx.visitCount(g) != (checked.contains(g) ? 1 : 0)) return false;
        }
        return dialogs.questions().size() == questions &&
               dialogs.messages().count(CheckInDesk::unreadableNumber()) == refusals &&
               !QApplication::activeModalWidget();
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    // And nothing more happens afterwards.
    QTest::qWait(300);
    QVERIFY(settled());
    // Every message shown must be one of the expected refusals; no other box may appear.
    QCOMPARE(dialogs.messages().size(), refusals);
    // Zero means no question came after the queued answers ran out.
    QCOMPARE(dialogs.unexpected(), 0);
    w.close();
}

namespace {
// The visit notices on screen.
QList<TFrmVisit*> noticesUp()
{
    // Hidden notices that have not been deleted yet are skipped by the isVisible test.
    QList<TFrmVisit*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* n = qobject_cast<TFrmVisit*>(w); n && n->isVisible()) out << n;
    }
    return out;
}

bool noticeOpen()
{
    return !noticesUp().isEmpty();
}

} // namespace

void TestCardEntry::aCardDuringANoticeIsCheckedToo_data()
{
    QTest::addColumn<bool>("entry");
    QTest::newRow("exit") << false;
    QTest::newRow("entry") << true;
}

void TestCardEntry::aCardDuringANoticeIsCheckedToo()
{
    QFETCH(bool, entry);
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // The same card twice in a row is a second visit here, not a double read.
    mapCom1(fx, pty.name(), "DoubleScanSeconds=0\n");
    setSettings(fx.dm(), "WMR-100", "COM1", 1, 5, 2);
    fx.addCustomer("00001", "이영희");
    fx.addCustomer("77777", "김철수");
    TFrmMain w(&fx.dm(), m_login);
    // The mode decides the suffix each notice appends to the member's name, built below for the
    // comparisons.
    w.setEntryMode(entry);
    w.show();
    QTest::qWait(200);
    const QString suffix = entry ? QStringLiteral("님 입장") : QStringLiteral("님 퇴장");

    // A notice's event loop holds the test's own waiting, so a timer watches from inside it:
    // each notice as it comes up, with what else is up and who is current then.
    struct Seen
    {
        QString name;
        QStringList alsoUp;
        QString current;
    };
    QList<Seen> seen;
    QSet<TFrmVisit*> known;
    QPointer<TFrmVisit> first;
    QElapsedTimer firstUp;
    bool secondSent = false, firstUpAtSend = false;
    QTimer watch;
    watch.setInterval(10);
    // The lambda runs inside whichever event loop is active, including a notice's own loop, which
    // the test's waiting cannot see into.
    connect(&watch, &QTimer::timeout, &watch, [&] {
        const QList<TFrmVisit*> up = noticesUp();
        // A closed notice's address may come back for the next one.
        known.intersect(QSet<TFrmVisit*>(up.begin(), up.end()));
        for (TFrmVisit* n : up) {
            if (known.contains(n)) continue;
            known.insert(n);
            // current is the customer row current at the moment a notice first shows; for the
            // second notice it must already be the second card's member.
            Seen s{n->outcome().nameText, {}, fx.dm().DbGomast.field("Gono").asString()};
            for (TFrmVisit* other : up)
                if (other != n) s.alsoUp << other->outcome().nameText;
            seen << s;
            // Only the first notice starts the clock that times the second card.
            if (seen.size() == 1) {
                first = n;
                firstUp.start();
            }
        }
        // The second card comes 0.6 s after the first, while its notice is up.
        if (first && !secondSent && firstUp.elapsed() >= 600) {
            secondSent = true;
            // Records whether the first notice was still visible when the second card went out,
            // which proves the card arrived during that notice.
            firstUpAtSend = first->isVisible();
            pty.send("77777\r");
        }
    });
    watch.start();

    // Sent after the watch timer has started, so the first notice cannot come and go unseen.
    pty.send("00001\r");
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 2 && noticesUp().isEmpty() && !QApplication::activeModalWidget(), 10000);
    QVERIFY(firstUpAtSend);
    QCOMPARE(seen[0].name, "이영희" + suffix);
    // The first notice came up alone.
    QVERIFY(seen[0].alsoUp.isEmpty());
    QCOMPARE(seen[1].name, "김철수" + suffix);
    // The second notice came up while the first was still on screen, so notices stack rather than
    // waiting their turn.
    QCOMPARE(seen[1].alsoUp, QStringList{"이영희" + suffix});
    QCOMPARE(seen[1].current, QStringLiteral("77777"));
    QCOMPARE(fx.visitCount("00001"), 1);
    QCOMPARE(fx.visitCount("77777"), 1);

    // The next swipe records its own member.
    pty.send("00001\r");
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 3 && noticesUp().isEmpty() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(seen[2].name, "이영희" + suffix);
    QCOMPARE(fx.visitCount("00001"), 2);
    QCOMPARE(fx.visitCount("77777"), 1);
    // No box, question or input of any kind was shown along the way.
    QVERIFY(dialogs.shown().isEmpty());
    w.close();
}

void TestCardEntry::portThatCannotOpenIsReportedAndTypingStillWorks()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // A path inside the fixture folder that does not exist, so opening the port fails.
    mapCom1(fx, fx.dir().filePath("no-such-device"));
    setSettings(fx.dm(), "KT2220", "COM1", 1, 5, 0);
    fx.addCustomer("00042", "키보드");
    TFrmMain w(&fx.dm(), m_login);
    // The failure is reported once, as a message, already during construction.
    QCOMPARE(dialogs.messages().size(), 1);
    // The message names the reader, the port and the device.
    const QString said = dialogs.messages().first();
    QVERIFY2(said.contains("KT2220") && said.contains("COM1") && said.contains(fx.dir().filePath("no-such-device")),
             qPrintable(said));
    QVERIFY(!w.commands()->reader()->isOpen());
    w.show();
    // With no reader open, a number typed into the customer grid followed by Enter still records a
    // visit; QTRY waits because the recording is asynchronous.
    w.activate();
    w.customerGrid()->setFocus();
    QTest::keyClicks(w.customerGrid(), "00042");
    QTest::keyClick(w.customerGrid(), Qt::Key_Return);
    QTRY_COMPARE(fx.visitCount("00042"), 1);
    w.close();
}

void TestCardEntry::typedNumbersAndEnter()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // Port "NONE" leaves the serial side out, so only typed numbers are exercised.
    setSettings(fx.dm(), "KBTYPE", "NONE", 1, 5, 0);
    fx.addCustomer("00041", "사십일");
    fx.addCustomer("00042", "사십이");
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    QTableView* visits = w.visitGrid();
    visits->setFocus();
    // A number typed into the visit grid selects that customer and checks them.
    QTest::keyClicks(visits, "00042");
    // Digits typed into a grid collect in the window's card buffer instead of acting as grid
    // navigation.
    QCOMPARE(w.cardBuffer(), QStringLiteral("00042"));
    QTest::keyClick(visits, Qt::Key_Return);
    QTRY_COMPARE(fx.visitCount("00042"), 1);
    // The typed number's customer has become the current row.
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00042"));
    // Enter empties the buffer once the number is used.
    QVERIFY(w.cardBuffer().isEmpty());
    // Enter alone checks the current customer.
    QTest::keyClick(w.customerGrid(), Qt::Key_Return);
    QTRY_COMPARE(fx.visitCount("00042"), 2);
    // Backspace is a character of the number like any other: such a number is nobody's and
    // cannot become anybody's.
    QTest::keyClick(w.customerGrid(), Qt::Key_7);
    QTest::keyClick(w.customerGrid(), Qt::Key_Backspace);
    QTest::keyClick(w.customerGrid(), Qt::Key_8);
    // Backspace is stored as the '\b' character rather than deleting the 7, giving "7\b8".
    QCOMPARE(w.cardBuffer(), QStringLiteral("7\b8"));
    QTest::keyClick(w.customerGrid(), Qt::Key_Return);
    // Exactly one refusal and no "not registered" question. The buffer is emptied even though the
    // number was refused.
    QCOMPARE(dialogs.messages(), QStringList{CheckInDesk::unreadableNumber()});
    QVERIFY(dialogs.questions().isEmpty());
    QVERIFY(w.cardBuffer().isEmpty());
    QCOMPARE(fx.visitCount("00041"), 0);
    w.close();
}

void TestCardEntry::deleteCustomerWithItsVisits()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    fx.addCustomer("00001", "남음");
    fx.addCustomer("00002", "지움");
    // Twelve visits, dated 2024-01-01 to 2024-01-12, with the day zero-padded to two digits.
    for (int i = 1; i <= 12; ++i)
        fx.addVisit("00002", QString("2024-01-%1").arg(i, 2, 10, QChar('0')), "09:00:00");
    fx.addVisit("00001", "2024-01-01", "09:00:00");
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    // Makes 00002 current, so the Delete key targets it.
    QVERIFY(fx.dm().DbGomast.findKey({"00002"}));
    w.customerGrid()->setFocus();
    // Queued before the key press because the question is asked inside the key handler, which
    // ScriptedDialogs answers from its queue.
    dialogs.answerQuestion(true);
    QTest::keyClick(w.customerGrid(), Qt::Key_Delete);
    QCOMPARE(dialogs.questions(), QStringList{"선택된 고객을 삭제합니다.\r\r삭제 할까요?"});
    // Every one of the twelve visits went with the customer, and the other customer's single visit
    // stayed.
    QCOMPARE(fx.visitCount("00002"), 0);
    QCOMPARE(fx.visitCount("00001"), 1);
    QCOMPARE(fx.dm().DbGomast.recordCount(), 1);
    QCOMPARE(fx.dm().DbVisit.recordCount(), 1); // the visit grid follows the customer now current
    w.close();
}

void TestCardEntry::deleteOneVisitLowersTheCount()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    fx.addCustomer("00001", "다섯번");
    for (int i = 1; i <= 5; ++i)
        fx.addVisit("00001", QString("2024-01-0%1").arg(i), "09:00:00");
    Table& c = fx.dm().DbGomast;
    // Refreshed so that the data set holds the row the fixture inserted before it is edited.
    c.refresh();
    c.edit();
    // Incount and LastDate are set to match the five visits, so the effect of the delete on them
    // can be checked.
    c.field("Incount").setAsFloat(5);
    c.field("LastDate").setAsString("2024-01-05");
    c.post();
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    w.visitGrid()->setFocus();
    fx.dm().DbVisit.moveTo(2); // 2024-01-03
    dialogs.answerQuestion(true);
    w.findChild<QToolButton*>("btnDelete")->click();
    QCOMPARE(dialogs.questions(), QStringList{"선택한 내역을 삭제합니다.\r\r삭제 할까요?"});
    // The count falls from 5 to 4.
    QCOMPARE(c.field("Incount").asInteger(), 4);
    // LastDate stays 2024-01-05 because the deleted visit was not the latest.
    QCOMPARE(c.field("LastDate").asString(), QStringLiteral("2024-01-05"));
    QSqlQuery q;
    QVERIFY(fx.dm().database.exec("SELECT GDate FROM InOut ORDER BY GDate", {}, nullptr, &q));
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    QCOMPARE(left, QStringList({"2024-01-01", "2024-01-02", "2024-01-04", "2024-01-05"}));
    w.close();
}

void TestCardEntry::restrictedDeleteKeyDoesNothing()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    fx.addCustomer("00001", "보호");
    // Overrides the master login from init for this test only.
    m_login.logIn("직원", LoginState::restrictedLevel());
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    w.customerGrid()->setFocus();
    QTest::keyClick(w.customerGrid(), Qt::Key_Delete);
    // At the restricted level Delete opens nothing at all, not even a refusal box, and the
    // customer stays.
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(fx.dm().DbGomast.recordCount(), 1);
    w.close();
}

void TestCardEntry::namesakeAnsweredNoAddsNothing()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    fx.addCustomer("00001", "Kim");
    fx.addCustomer("00002", "Lee");
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    // Both answers are queued in the order they are asked: the name input first, then the namesake
    // question.
    dialogs.answerInput("KIM");
    dialogs.answerQuestion(false);
    w.findChild<QToolButton*>("btnInsert")->click();
    // "KIM" counts as a namesake of "Kim", so the comparison of names ignores case.
    QCOMPARE(dialogs.questions(), QStringList{"같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?"});
    QCOMPARE(fx.dm().DbGomast.recordCount(), 2);
    // Answering No leaves the count at two and the first customer current.
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00001"));
    w.close();
}

namespace {
// Presses a button of the modal window that opens next, once it is up. Polls from a timer, so
// that it also works when the window opens inside another nested event loop.
void pressInNextModal(const char* button)
{
    // Parented to qApp so that it outlives the caller and keeps polling through nested loops. It
    // stops and deletes itself after its one click.
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* b = modal ? modal->findChild<QAbstractButton*>(QLatin1String(button)) : nullptr;
        // Waits while there is no modal window, or while the modal window has no child with that
        // object name.
        if (!b) return;
        poll->stop();
        poll->deleteLater();
        b->click();
    });
    poll->start();
}
} // namespace

void TestCardEntry::unknownCardAnsweredYesRegistersTheNumber()
{
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // A fixed clock makes the registration dates checked below predictable.
    FixedClock clock(QDateTime(QDate(2024, 1, 7), QTime(10, 0)));
    ScriptedDialogs dialogs;
    mapCom1(fx, pty.name());
    setSettings(fx.dm(), "WMR-100", "COM1", 1, 5, 0);
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    QTest::qWait(200);
    // Yes to the "not registered" question; the editor that opens next is confirmed with btnOk.
    dialogs.answerQuestion(true);
    pressInNextModal("btnOk");
    pty.send("77777\r");
    // Polled because the editor runs inside a nested loop, after the card handler has returned.
    QTRY_COMPARE(fx.dm().DbGomast.recordCount(), 1);
    Table& c = fx.dm().DbGomast;
    QCOMPARE(c.field("Gono").asString(), QStringLiteral("77777"));
    QCOMPARE(c.field("FirstDate").asString(), QStringLiteral("2024-01-07"));
    QCOMPARE(c.field("LastDate").asString(), QStringLiteral("2024-01-07"));
    QCOMPARE(c.field("Dmyn").asString(), QStringLiteral("허용"));
    QCOMPARE(c.field("Incount").asInteger(), 0);
    // Registering records no visit.
    QCOMPARE(fx.visitCount("77777"), 0);
    w.close();
}

void TestCardEntry::newCustomerGetsTheNextNumber()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // Forty-one customers, numbered 00001 to 00041 with five-digit zero padding.
    for (int i = 1; i <= 41; ++i)
        fx.addCustomer(QString("%1").arg(i, 5, 10, QChar('0')), QString("고객%1").arg(i));
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    dialogs.answerInput("새손님");
    pressInNextModal("btnOk");
    w.findChild<QToolButton*>("btnInsert")->click();
    QTRY_COMPARE(fx.dm().DbGomast.recordCount(), 42);
    QVERIFY(fx.dm().DbGomast.locate("gName", "새손님", false));
    // The new customer gets 00042, one past the highest number and padded to the same width.
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00042"));
    // Cancelled, the editor adds nothing.
    dialogs.answerInput("취소손님");
    // A second input is queued, but the editor is cancelled this time, so the count stays at 42.
    pressInNextModal("btnCancel");
    w.findChild<QToolButton*>("btnInsert")->click();
    QCOMPARE(fx.dm().DbGomast.recordCount(), 42);
    w.close();
}

void TestCardEntry::aReaderBurstInTheAddressLineIsACard()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // ReadEnd 10 matches the ten-digit numbers below.
    setSettings(fx.dm(), "KBTYPE", "NONE", 1, 10, 0);
    fx.addCustomer("0000000001", "주소");
    fx.addCustomer("7777777777", "카드");
    QSqlQuery q;
    // Set in SQL before the window exists, so the window loads the address when it opens.
    QVERIFY(fx.dm().database.exec("UPDATE Gomast SET Juso2 = '101호' WHERE Gono = '0000000001'"));
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activateWindow();
    // Key events only reach the focus widget of an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.activate();
    QVERIFY(fx.dm().DbGomast.findKey({"0000000001"}));
    auto* juso2 = w.findChild<QLineEdit*>("edtJuso2");
    juso2->setFocus();
    QTRY_COMPARE(w.focusWidget(), juso2);
    QCOMPARE(juso2->text(), QStringLiteral("101호"));

    // The reader types its number and Enter in one burst.
    QTest::keyClicks(juso2, "7777777777");
    QTest::keyClick(juso2, Qt::Key_Return);
    QTRY_COMPARE(fx.visitCount("7777777777"), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The burst recorded a visit for its number and made that customer current.
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("7777777777"));
    QVERIFY(fx.dm().database.exec("SELECT Juso2 FROM Gomast WHERE Gono = '0000000001'", {}, nullptr, &q) && q.next());
    // The digits never reached the stored address of the member who was current while they were
    // typed.
    QCOMPARE(q.value(0).toString(), QStringLiteral("101호"));

    // A person typing into the same box is not a card.
    QVERIFY(fx.dm().DbGomast.findKey({"0000000001"}));
    juso2->setFocus();
    QTRY_COMPARE(w.focusWidget(), juso2);
    // Moves the cursor to the end without selecting, so the typed digits append to "101호".
    juso2->end(false);
    // 120 ms between keys, which is a person's pace.
    for (const char* key : {"2", "0", "2"})
        QTest::keyClicks(juso2, key, Qt::NoModifier, 120);
    QTest::keyClick(juso2, Qt::Key_Return, Qt::NoModifier, 120);
    // The digits stay in the box as text, no visit is recorded and no dialog appears.
    QCOMPARE(juso2->text(), QStringLiteral("101호202"));
    QCOMPARE(fx.visitCount("0000000001"), 0);
    QVERIFY(dialogs.shown().isEmpty());
    w.close();
}

void TestCardEntry::numberChangeAfterARecordedCheck()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    setSettings(fx.dm(), "KBTYPE", "NONE", 1, 5, 0);
    fx.addCustomer("00001", "번호");
    fx.addCustomer("00002", "다음");
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    w.customerGrid()->setFocus();
    // Recorded first, so the number change below must carry an existing visit along with it.
    QTest::keyClicks(w.customerGrid(), "00001");
    QTest::keyClick(w.customerGrid(), Qt::Key_Return);
    QTRY_COMPARE(fx.visitCount("00001"), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00001"));

    // "수정", then "번호변경" in the editor, a new number, then OK.
    bool asked = false, changed = false;
    // Clicked from the event loop: a window opened by the click runs its own loop, and the
    // polling timer must keep ticking inside it.
    const auto later = [](QAbstractButton* b) {
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    };
    auto* poll = new QTimer(&w);
    poll->setInterval(20);
    // Runs inside each editor's loop and reacts to whichever modal window is on top.
    connect(poll, &QTimer::timeout, poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // asked tells the first appearance of FrmGoInput, where the number-change button is
        // pressed, from its return after the change, where OK is pressed.
        if (modal->objectName() == "FrmGoInput" && !asked) {
            asked = true;
            later(modal->findChild<QAbstractButton*>("btnGonoEdit"));
        } else if (modal->objectName() == "FrmGonoEdit") {
            modal->findChild<QLineEdit*>("edtNewGono")->setText("00009");
            changed = true;
            later(modal->findChild<QAbstractButton*>("btnChange"));
        } else if (modal->objectName() == "FrmGoInput") {
            poll->stop();
            later(modal->findChild<QAbstractButton*>("btnOk"));
        }
    });
    poll->start();
    w.findChild<QToolButton*>("btnEdit")->click();
    // An inactive poll therefore means the sequence reached OK.
    QTRY_VERIFY(!poll->isActive());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(changed);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(" / ")));
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00009"));
    // The visit moved to the new number, and the old number has none left.
    QCOMPARE(fx.visitCount("00009"), 1);
    QCOMPARE(fx.visitCount("00001"), 0);
    // No edit is left open on the customer table.
    QCOMPARE(fx.dm().DbGomast.state(), DataSet::State::Browse);
    w.close();
}

void TestCardEntry::restrictedStaffCannotRestoreOrRebuild()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    m_login.logIn("직원", LoginState::restrictedLevel());
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activate();
    int opened = 0;
    // Each action is disabled, then enabled by force and triggered, to show that the command
    // itself still opens nothing.
    for (const char* name : {"menuRestore", "menuDataRebuild"}) {
        auto* action = w.findChild<QAction*>(name);
        QVERIFY(action);
        QVERIFY(!action->isEnabled());
        // Even when the command is reached another way, no window opens.
        QTimer::singleShot(300, &w, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++opened;
                modal->close();
            }
        });
        action->setEnabled(true);
        action->trigger();
        // 400 ms covers the 300 ms check before the next action is tried.
        QTest::qWait(400);
    }
    QCOMPARE(opened, 0);
    // A master account has both.
    m_login.logIn("관리자", LoginState::masterLevel());
    // After logging in at master level, activating the same window enables both actions again.
    w.activate();
    QVERIFY(w.findChild<QAction*>("menuRestore")->isEnabled());
    QVERIFY(w.findChild<QAction*>("menuDataRebuild")->isEnabled());
    w.close();
}

void TestCardEntry::aCardSavesWhatIsTypedForTheCurrentMember_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("saved first") << false;
    QTest::newRow("save refused") << true;
}

void TestCardEntry::aCardSavesWhatIsTypedForTheCurrentMember()
{
    QFETCH(bool, saveFails);
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // With the guard off, reads of the same card never count as a double read.
    mapCom1(fx, pty.name(), "DoubleScanSeconds=0\n");
    setSettings(fx.dm(), "MST1222", "COM1", 1, 5, 0);
    fx.addCustomer("00007", "칠번");
    fx.addCustomer("00008", "팔번");
    QString error;
    // The row cannot be written, as when another desk holds it locked.
    if (saveFails)
        QVERIFY2(refuseUpdates(fx.dm().database, "Gomast", "OLD.Gono = '00007'", "ABORT", &error), qPrintable(error));
    TFrmMain w(&fx.dm(), m_login);
    QVERIFY(w.commands()->reader()->isOpen());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.activate();
    QVERIFY(fx.dm().DbGomast.findKey({"00007"}));
    auto* juso2 = w.findChild<QLineEdit*>("edtJuso2");
    juso2->setFocus();
    QTRY_COMPARE(w.focusWidget(), juso2);
    // 60 ms between characters, slow enough to count as typing rather than a reader burst.
    typeText(juso2, QStringLiteral("7층 702호"), 60);
    // Typed and pending: in the box, with the focus still there, not yet in the table.
    QCOMPARE(juso2->text(), QStringLiteral("7층 702호"));
    QCOMPARE(w.focusWidget(), juso2);
    // An empty string rather than "(none)": the row exists, and the typed text has not been
    // written yet.
    QCOMPARE(juso2Of(fx, "00007"), QString());
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00007"));

    // A card for another member arrives while the edit is still pending.
    pty.send("00008\r");
    QTRY_COMPARE_WITH_TIMEOUT(fx.visitCount("00008"), 1, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (!saveFails) {
        // Saved as a click on another row saves it, then the card's member is current.
        QCOMPARE(juso2Of(fx, "00007"), QStringLiteral("7층 702호"));
        QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00008"));
        // The box is now empty because the new current member has no address.
        QCOMPARE(juso2->text(), QString());
        QVERIFY(dialogs.shown().isEmpty());
    } else {
        // Not saved: the text and the current member stay, and the staff are told once.
        QCOMPARE(juso2Of(fx, "00007"), QString());
        QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00007"));
        QCOMPARE(juso2->text(), QStringLiteral("7층 702호"));
        QCOMPARE(dialogs.messages().size(), 1);
        // Only the prefix is compared, because the shown text carries more after it.
        QVERIFY2(dialogs.messages().first().startsWith(CheckInDesk::pendingEditNotSaved(QString())),
                 qPrintable(dialogs.messages().first()));
        // A second card for the same member is recorded again.
        pty.send("00008\r");
        QTRY_COMPARE_WITH_TIMEOUT(fx.visitCount("00008"), 2, 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The staff are not told a second time, and the typed text is still waiting in the box.
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(juso2->text(), QStringLiteral("7층 702호"));
    }
    // Neither branch records a visit for the member whose address was being typed.
    QCOMPARE(fx.visitCount("00007"), 0);
    w.close();
}

void TestCardEntry::aReaderBurstWithALateEnterIsStillACard_data()
{
    QTest::addColumn<int>("enterAfter"); // milliseconds between the last digit and the Enter
    QTest::newRow("100 ms") << 100;
    QTest::newRow("200 ms") << 200;
}

void TestCardEntry::aReaderBurstWithALateEnterIsStillACard()
{
    QFETCH(int, enterAfter);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    // ReadEnd 6 matches the six-digit numbers.
    setSettings(fx.dm(), "KBTYPE", "NONE", 1, 6, 0);
    fx.addCustomer("000004", "주소");
    fx.addCustomer("300005", "카드");
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.activate();
    QVERIFY(fx.dm().DbGomast.findKey({"000004"}));
    auto* juso2 = w.findChild<QLineEdit*>("edtJuso2");
    juso2->setFocus();
    QTRY_COMPARE(w.focusWidget(), juso2);

    // A person types, pauses, then the reader types its number and sends the Enter late.
    QTest::keyClicks(juso2, "ef", Qt::NoModifier, 120);
    QTest::qWait(120);
    // The six digits come with no delay, as a reader sends them.
    QTest::keyClicks(juso2, "300005");
    QCOMPARE(juso2->text(), QStringLiteral("ef300005"));
    // The return comes 100 or 200 ms after the last digit.
    QTest::qWait(enterAfter);
    QTest::keyClick(juso2, Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(fx.visitCount("300005"), 1, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("300005"));
    // What the person typed is kept for its member; the card number is in no address.
    QCOMPARE(juso2Of(fx, "000004"), QStringLiteral("ef"));
    QCOMPARE(juso2Of(fx, "300005"), QString());
    QCOMPARE(fx.visitCount("000004"), 0);
    QVERIFY(dialogs.shown().isEmpty());
    w.close();
}

void TestCardEntry::cardsDuringTheDesksOwnBackupAreRecordedAfterIt()
{
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    mapCom1(fx, pty.name(), "DoubleScanSeconds=0\n");
    setSettings(fx.dm(), "MST1222", "COM1", 1, 6, 0);
    // Enough rows that the archive is written in many steps, between which the reader is heard.
    QVERIFY(addManyCustomers(fx.dm().database, 20000));
    TFrmMain w(&fx.dm(), m_login);
    QVERIFY(w.commands()->reader()->isOpen());
    w.show();
    w.activate();
    QTest::qWait(100);

    int bytesWhileBusy = 0;
    int visitsWhileBusy = 0;
    // Counts bytes that reach the reader while the backup window reports itself busy, which proves
    // that the cards came during the work.
    connect(w.commands()->reader(), &CardReader::received, &w, [&](const QByteArray& bytes) {
        auto* window = w.findChild<ArchiveWindow*>("FrmBackup");
        if (window && window->isBusy()) bytesWhileBusy += int(bytes.size());
    });
    // The backup window runs its own loop: a timer drives it from inside.
    enum class Step
    {
        Open,
        Busy,
        Done,
        CardAfterWork,
        Closing
    };
    Step step = Step::Open;
    int sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer drive;
    drive.setInterval(5);
    // A 5 ms tick. Each step waits for its condition and then moves on, and clicks are queued so
    // that a click opening a loop cannot block the tick.
    connect(&drive, &QTimer::timeout, &drive, [&] {
        auto* window = w.findChild<ArchiveWindow*>("FrmBackup");
        if (!window || !window->isVisible()) return;
        if (clock.elapsed() > 40000) {
            // Something went wrong: leave rather than hang; the checks below tell what.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) modal->close();
            if (!window->isBusy()) window->close();
            return;
        }
        switch (step) {
        case Step::Open:
            step = Step::Busy;
            QMetaObject::invokeMethod(window->findChild<QPushButton*>("btnBackup"), &QAbstractButton::click,
                                      Qt::QueuedConnection);
            break;
        case Step::Busy:
            // Not busy means either that the queued click has not run yet or that the work has
            // ended; only when both cards have been sent does the step move to Done.
            if (!window->isBusy()) {
                if (sent == 2) step = Step::Done;
                break;
            }
            // sent++ == 0 picks 000001 on the first busy tick and 000002 on the next.
            if (sent < 2) pty.send(sent++ == 0 ? "000001\r" : "000002\r");
            // Keeps the highest visit total seen while the work ran; it must stay 0.
            visitsWhileBusy = qMax(visitsWhileBusy, fx.visitCount("000001") + fx.visitCount("000002"));
            break;
        case Step::Done:
            // Recorded as soon as the work ended, with the window still open; the reader then
            // works at once.
            if (fx.visitCount("000001") == 1 && fx.visitCount("000002") == 1 && !noticeOpen()) {
                pty.send("000003\r");
                step = Step::CardAfterWork;
            }
            break;
        case Step::CardAfterWork:
            // The card after the work is recorded and its notice is gone, so the window is closed.
            if (fx.visitCount("000003") == 1 && !noticeOpen()) {
                step = Step::Closing;
                QMetaObject::invokeMethod(window->findChild<QPushButton*>("btnClose"), &QAbstractButton::click,
                                          Qt::QueuedConnection);
            }
            break;
        case Step::Closing:
            break;
        }
    });
    drive.start();
    // Triggered from the event loop because the backup window's own loop would otherwise hold the
    // test before its waiting begins.
    QTimer::singleShot(0, w.findChild<QAction*>("menuBackup"), &QAction::trigger);
    // 45 s is longer than the drive timer's 40 s give-up, so a stuck run still ends through the
    // timer's closing path.
    QTRY_VERIFY_WITH_TIMEOUT(step == Step::Closing && !w.findChild<ArchiveWindow*>("FrmBackup"), 45000);
    drive.stop();

    // The cards came while the archive was being written, and nothing was recorded then.
    QVERIFY(bytesWhileBusy >= 14);
    QCOMPARE(visitsWhileBusy, 0);
    // Exactly one completion message.
    QCOMPARE(dialogs.messages().filter(QStringLiteral("개의 파일을 압축하였습니다.")).size(), 1);
    // After the window has closed the reader works at once too.
    pty.send("000004\r");
    QTRY_COMPARE_WITH_TIMEOUT(fx.visitCount("000004"), 1, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Cards held during the work are recorded in the order they arrived.
    QCOMPARE(visitOrder(fx), (QStringList{"000001", "000002", "000003", "000004"}));
    w.close();
}

void TestCardEntry::anotherDesksBackupGivesEachCardANoticeNotABox()
{
    Pty pty;
    QVERIFY(pty.isValid());
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Skipped against a server, because there the other desk's copy would not block this desk's
    // writes.
    if (fx.dm().database.isServer()) QSKIP("a backup from a server never holds the other desks' writes");
    ScriptedDialogs dialogs;
    // CheckSound=1 turns on sounds, which RecordingSound captures instead of a device.
    mapCom1(fx, pty.name(), "DoubleScanSeconds=0\nCheckSound=1\n");
    setSettings(fx.dm(), "MST1222", "COM1", 1, 5, 1);
    fx.addCustomer("00001", "하나");
    fx.addCustomer("00002", "둘");
    AppServices services;
    auto sound = std::make_shared<RecordingSound>();
    services.sound = sound;
    TFrmMain w(&fx.dm(), m_login, services);
    QVERIFY(w.commands()->reader()->isOpen());
    w.show();
    w.activate();
    QTest::qWait(100);

    // Another desk backs up this folder: it holds the files still, and this desk cannot write.
    DeskLocks other(fx.dir().dataDir());
    QString error;
    // The other desk takes the copy lock on this folder's data.
    QVERIFY2(other.beginCopy(DeskLocks::WritesWaitMs, &error), qPrintable(error));
    // This desk's next write already fails with the copy notice before any card is sent.
    QVERIFY(!fx.dm().database.begin(&error));
    QCOMPARE(error, DeskLocks::copyNotice());

    // Every notice as it comes up; one still up after 5 s is closed here and counted as stuck.
    QStringList seen;
    QHash<TFrmVisit*, qint64> upSince;
    int stuck = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, &watch, [&] {
        const QList<TFrmVisit*> up = noticesUp();
        // Drops entries for notices that are no longer up.
        for (auto it = upSince.begin(); it != upSince.end();)
            it = up.contains(it.key()) ? std::next(it) : upSince.erase(it);
        for (TFrmVisit* n : up) {
            // Marked on the notice itself: the next notice may be made at the address of the last.
            if (!n->property("seenByTest").toBool()) {
                // The mark lives on the notice itself, so a new notice at a reused address is
                // still taken as new.
                n->setProperty("seenByTest", true);
                upSince.insert(n, clock.elapsed());
                seen << n->outcome().nameText + "|" + n->outcome().timeText;
            } else if (clock.elapsed() - upSince.value(n) > 5000) {
                ++stuck;
                upSince.remove(n);
                n->close();
            }
        }
        // An error box over a notice would be modal too: close it and count it.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<TFrmVisit*>(modal)) {
            ++stuck;
            modal->close();
        }
    });
    watch.start();
    // Three cards 150 ms apart, 00001 twice; with the guard off, the repeat is not a double read.
    for (const char* card : {"00001\r", "00002\r", "00001\r"}) {
        pty.send(card);
        QTest::qWait(150);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(
        seen.size() == 3 && noticesUp().isEmpty() && !QApplication::activeModalWidget(),
        qPrintable(seen.join(',') + QStringLiteral(" stuck %1 up %2").arg(stuck).arg(noticesUp().size())), 30000);
    watch.stop();
    const QString later = CheckInDesk::tryAgainLater();
    // Each card got its own notice, with tryAgainLater in place of a time, and none got a box.
    QCOMPARE(seen, (QStringList{"하나님 입장|" + later, "둘님 입장|" + later, "하나님 입장|" + later}));
    QCOMPARE(stuck, 0);
    QVERIFY(dialogs.shown().isEmpty());
    // One refusal sound for each card.
    QCOMPARE(sound->played, QStringLiteral("XXX"));
    // The status line shows the copy notice with its returns turned into spaces.
    QCOMPARE(w.statusBar()->currentMessage(), DeskLocks::copyNotice().replace(QLatin1Char('\r'), QLatin1Char(' ')));
    QCOMPARE(fx.visitCount("00001") + fx.visitCount("00002"), 0);

    // The backup ends: the next card is recorded and the status line goes.
    other.end();
    pty.send("00002\r");
    QTRY_COMPARE_WITH_TIMEOUT(fx.visitCount("00002"), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    // The recorded card adds one "R" after the three refusals.
    QCOMPARE(sound->played, QStringLiteral("XXXR"));
    // The status line clears once writes succeed again.
    QCOMPARE(w.statusBar()->currentMessage(), QString());
    w.close();
}

QTEST_MAIN(TestCardEntry)
#include "TestCardEntry.moc"
