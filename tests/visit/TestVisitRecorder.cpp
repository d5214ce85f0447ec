/*
 * Tests VisitRecorder::check, which writes a member's entry or exit into the InOut table and keeps
 * the member's Incount and LastDate in Gomast in step, and TFrmVisit, the notice that shows the
 * outcome. Check tests set VisitChk in the setup table, make 00007 the current customer, write
 * earlier visits and compare the Outcome texts with the rows left behind. Notice tests build an
 * Outcome by hand, pass a callback giving the display seconds and hold the time with FixedClock.
 * The last tests start desk helper processes through StoreFixture::startDesk and count the lines
 * each prints, to show that checks made at the same time by two processes are neither lost nor
 * doubled.
 */
#include "DataFolder.h"
#include "FixedClock.h"
#include "PassRules.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TFrmVisit.h"
#include "VisitRecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// A visit as "date|in|out".
QStringList visitsOf(TDm& dm, const QString& gono)
{
    QStringList out;
    QSqlQuery q(dm.database.connection());
    // Sorting by GDate then Num, both descending, puts the most recently written row of a day
    // first, the order the after column of the check data is written in.
    dm.database.prepare(q, "SELECT GDate, INTime, OUTTime, GWeek FROM InOut WHERE Gono = ? ORDER BY GDate DESC, Num DESC");
    q.addBindValue(gono);
    q.exec();
    while (q.next())
        out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    return out;
}

void setVisitChk(TDm& dm, bool allowed)
{
    // VisitChk true lets a member enter a second time on the same day; false refuses it.
    dm.DbSetUp.edit();
    dm.DbSetUp.field("VisitChk").setAsBoolean(allowed);
    dm.DbSetUp.post();
}

// Being a Sunday, this moment lets the check test expect the Sunday weekday name in GWeek.
const QDateTime kNow(QDate(2024, 1, 7), QTime(10, 0, 0)); // a Sunday

} // namespace

class TestVisitRecorder : public QObject
{
    Q_OBJECT
private slots:
    void checkFollowsTheNewestVisit_data();
    void checkFollowsTheNewestVisit();
    void noticeShowsTheCheckAndClosesAfterTheDisplayTime();
    void aFailedCheckStaysUpWithTheError();
    void enterAndDoubleClickCloseTheNotice();
    void outlineCutsTheCornerColour();
    void noticeGreetsInKorean_data();
    void noticeGreetsInKorean();
    void noticeShowsThePassStanding_data();
    void noticeShowsThePassStanding();
    void twoDesksCheckingTogetherAreBothCounted();
    void twoDesksShareTheLastVisitsOfAPass_data();
    void twoDesksShareTheLastVisitsOfAPass();
    void aCheckSurvivesAKill();
};

void TestVisitRecorder::checkFollowsTheNewestVisit_data()
{
    QTest::addColumn<bool>("visitChk");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QStringList>("before"); // in the order the rows were written
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("after"); // newest first
    QTest::addColumn<int>("counted");
    // t is the day of kNow, y the day before and m the day after.
    const QString t = "2024-01-07", y = "2024-01-06", m = "2024-01-08";
    // An entry shows the moment with seconds; the exit rows below show it to the minute.
    QTest::newRow("first visit") << false << true << QStringList() << "2024-01-07 10:00:00"
                                 << QStringList{t + "|10:00:00|"} << 1;
    // A refused second entry shows a message, writes no row and leaves Incount alone.
    QTest::newRow("second entry refused") << false << true << QStringList{t + "|09:00:00|"} << "이미 체크하셨습니다."
                                          << QStringList{t + "|09:00:00|"} << 0;
    QTest::newRow("second entry allowed") << true << true << QStringList{t + "|09:00:00|"} << "2024-01-07 10:00:00"
                                          << QStringList{t + "|10:00:00|", t + "|09:00:00|"} << 1;
    QTest::newRow("entry from yesterday") << false << true << QStringList{y + "|09:00:00|"} << "2024-01-07 10:00:00"
                                          << QStringList{t + "|10:00:00|", y + "|09:00:00|"} << 1;
    // An exit closes today's open entry in place; no new row is written, so nothing is counted.
    QTest::newRow("exit closes today's entry") << false << false << QStringList{t + "|09:00:00|"} << "2024-01-07 10:00"
                                               << QStringList{t + "|09:00:00|10:00:00"} << 0;
    // Today's entry is already closed, so the exit is written as a new exit-only row and counted.
    QTest::newRow("exit twice") << false << false << QStringList{t + "|09:00:00|09:30:00"} << "2024-01-07 10:00"
                                << QStringList{t + "||10:00:00", t + "|09:00:00|09:30:00"} << 1;
    // Yesterday's open entry is left open; the exit is a new row dated today and is counted.
    QTest::newRow("exit with yesterday open") << false << false << QStringList{y + "|09:00:00|"} << "2024-01-07 10:00"
                                              << QStringList{t + "||10:00:00", y + "|09:00:00|"} << 1;
    QTest::newRow("exit without any visit")
        << false << false << QStringList() << "2024-01-07 10:00" << QStringList{t + "||10:00:00"} << 1;
    // With two open entries the exit closes the newer one, 09:00, and leaves 08:00 open.
    QTest::newRow("two open entries, one exit")
        << true << false << QStringList{t + "|08:00:00|", t + "|09:00:00|"} << "2024-01-07 10:00"
        << QStringList{t + "|09:00:00|10:00:00", t + "|08:00:00|"} << 0;
    // An entry after a row dated later than now is refused with a date message and nothing is
    // written.
    QTest::newRow("entry after a visit dated tomorrow")
        << true << true << QStringList{m + "|09:00:00|"} << "날짜에 문제가 있습니다." << QStringList{m + "|09:00:00|"}
        << 0;
    // The same case on exit is written; the row dated the next day still sorts first because GDate
    // sorts descending.
    QTest::newRow("exit after a visit dated tomorrow")
        << false << false << QStringList{m + "|09:00:00|"} << "2024-01-07 10:00"
        << QStringList{m + "|09:00:00|", t + "||10:00:00"} << 1;
}

void TestVisitRecorder::checkFollowsTheNewestVisit()
{
    QFETCH(bool, visitChk);
    QFETCH(bool, entry);
    QFETCH(QStringList, before);
    QFETCH(QString, shown);
    QFETCH(QStringList, after);
    QFETCH(int, counted);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(kNow);
    setVisitChk(fx.dm(), visitChk);
    fx.addCustomer("00007", "홍길동");
    Table& c = fx.dm().DbGomast;
    c.edit();
    // A non-zero Incount and an old LastDate make any change by the check visible.
    c.field("Incount").setAsFloat(3);
    c.field("LastDate").setAsString("2020-01-01");
    QVERIFY(c.post());
    for (const QString& v : before) {
        const QStringList p = v.split('|');
        fx.addVisit("00007", p[0], p[1], p[2]);
    }
    // Re-reads the customer so the current record reflects the visits just written.
    c.refresh();

    // check acts on the current DbGomast record, here member 00007, with the moment passed in.
    const VisitRecorder::Outcome out = VisitRecorder(&fx.dm()).check(entry, kNow);
    // The name line carries the entry or exit word even when the check is refused.
    QCOMPARE(out.nameText, QStringLiteral("홍길동님 ") + (entry ? "입장" : "퇴장"));
    QCOMPARE(out.timeText, shown);
    // In every case of this table recorded and refused are exact opposites.
    QCOMPARE(out.recorded, !out.refused);
    QCOMPARE(visitsOf(fx.dm(), "00007"), after);
    // Incount rises by counted, which is 0 when an exit only closed an entry.
    QCOMPARE(c.field("Incount").asInteger(), 3 + counted);
    // LastDate moves to the check's day only when the visit was counted.
    QCOMPARE(c.field("LastDate").asString(), counted ? QStringLiteral("2024-01-07") : QStringLiteral("2020-01-01"));
    // The visit grid follows: its first row is the newest visit.
    QCOMPARE(fx.dm().DbVisit.recordCount(), after.size());
    // Only a new counted row is checked for its weekday name; it is the newest row of that day by
    // Num.
    if (out.recorded && counted) {
        QSqlQuery q;
        QVERIFY(fx.dm().database.exec("SELECT GWeek FROM InOut WHERE GDate = '2024-01-07' ORDER BY Num DESC LIMIT 1", {},
                                      nullptr, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("일"));
    }
}

void TestVisitRecorder::noticeShowsTheCheckAndClosesAfterTheDisplayTime()
{
    FixedClock clock(kNow);
    VisitRecorder::Outcome out;
    out.nameText = "김철수님 입장";
    out.timeText = "2024-01-07 10:00:00";
    out.recorded = true;
    int displaySeconds = 3;
    int asked = 0;
    // The callback counts each time the notice asks for its display time.
    TFrmVisit notice(out, [&] {
        ++asked;
        return displaySeconds;
    });
    notice.show();
    QVERIFY(notice.started());
    QCOMPARE(notice.findChild<QLabel*>("dspGName")->text(), QStringLiteral("김철수님 입장"));
    QCOMPARE(notice.findChild<QLabel*>("dspTime")->text(), QStringLiteral("2024-01-07 10:00:00"));
    // A recorded outcome starts the closing timer as soon as the notice is shown.
    QVERIFY(notice.timer()->isActive());

    // The fixed clock says 2.9 seconds have passed; after a real 1.1 second wait at least one tick
    // has asked, yet 2.9 is under 3, so the notice stays.
    clock.set(kNow.addMSecs(2900));
    QTest::qWait(1100);
    QVERIFY(notice.isVisible());
    QVERIFY(asked >= 2);
    // The display time is asked again at every tick.
    displaySeconds = 2;
    // With the limit now 2 seconds, 2.9 seconds are over it at the next tick, so the notice hides
    // and its timer stops.
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible(), 2000);
    QVERIFY(!notice.timer()->isActive());
}

void TestVisitRecorder::aFailedCheckStaysUpWithTheError()
{
    FixedClock clock(kNow);
    // ScriptedDialogs collects the message boxes so their texts can be compared without a person
    // clicking.
    ScriptedDialogs dialogs;
    VisitRecorder::Outcome out;
    out.nameText = "김철수님 입장";
    out.timeText = "2024-01-07 10:00:00";
    out.error = "disk I/O error";
    // A display time of 0 would close the notice at once, but for an error the timer never starts.
    TFrmVisit notice(out, [] { return 0; });
    notice.show();
    // The error box appears only after show, through the event loop, hence the retrying compare.
    QTRY_COMPARE(dialogs.messages(), QStringList{"disk I/O error"});
    // Never the moment of a check that is not stored.
    QCOMPARE(notice.findChild<QLabel*>("dspTime")->text(), QStringLiteral("기록하지 못했습니다."));
    QVERIFY(!notice.timer()->isActive());
    // After 700 ms the notice is still up, since nothing closes it by time.
    QTest::qWait(700);
    QVERIFY(notice.isVisible());
    // Only a key or a double click closes it, here Return in the edit box.
    QTest::keyClick(notice.findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
    QVERIFY(!notice.isVisible());
}

void TestVisitRecorder::enterAndDoubleClickCloseTheNotice()
{
    FixedClock clock(kNow);
    VisitRecorder::Outcome out;
    out.nameText = "김철수님 퇴장";
    out.timeText = "2024-01-07 10:00";
    out.recorded = true;
    {
        // A display time of 60 seconds keeps the timer from closing the notice during the test.
        TFrmVisit notice(out, [] { return 60; });
        notice.show();
        QCOMPARE(notice.findChild<QLabel*>("dspTime")->text(), QStringLiteral("2024-01-07 10:00"));
        QTest::keyClick(notice.findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
        QVERIFY(!notice.isVisible());
    }
    {
        TFrmVisit notice(out, [] { return 60; });
        notice.show();
        // A double click at 200,150, inside the notice, must hide it.
        QTest::mouseDClick(&notice, Qt::LeftButton, {}, QPoint(200, 150));
        QVERIFY(!notice.isVisible());
    }
}

void TestVisitRecorder::noticeGreetsInKorean_data()
{
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("entry") << true << QStringLiteral("환영합니다");
    QTest::newRow("exit") << false << QStringLiteral("안녕히 가세요");
}

// The greeting is a Korean label over the picture; the picture has no words of its own (it once
// said "WELCOME"): the band above the name is the panel's one colour.
void TestVisitRecorder::noticeGreetsInKorean()
{
    QFETCH(bool, entry);
    QFETCH(QString, greeting);
    FixedClock clock(kNow);
    VisitRecorder::Outcome out;
    out.entry = entry;
    out.nameText = entry ? "김철수님 입장" : "김철수님 퇴장";
    out.timeText = "2024-01-07 10:00";
    out.recorded = true;
    TFrmVisit notice(out, [] { return 60; });
    notice.show();
    auto* welcome = notice.findChild<QLabel*>("dspWelcome");
    QVERIFY(welcome);
    QCOMPARE(welcome->text(), greeting);
    QVERIFY(welcome->isVisible());
    // The greeting lies wholly inside the notice, shows its full text and sits above the name
    // line.
    QVERIFY(notice.rect().contains(welcome->geometry()));
    QVERIFY(welcome->fontMetrics().horizontalAdvance(greeting) <= welcome->width());
    QVERIFY(welcome->geometry().bottom() < notice.findChild<QLabel*>("dspGName")->geometry().top());

    const QImage picture = QImage(":/visit/pic/visit.png").convertToFormat(QImage::Format_RGB32);
    // The fixed size keeps the sampled points below on the same places of the picture.
    QCOMPARE(picture.size(), QSize(469, 303));
    // The panel colour is sampled at 200,45 and must differ from the corner pixel, the colour
    // outline cuts away.
    const QRgb panel = picture.pixel(200, 45);
    QVERIFY(panel != picture.pixel(0, 0));
    int other = 0;
    // Every pixel of the band, x 125 to 439 and y 40 to 134, must be the panel colour, so no drawn
    // words remain.
    for (int y = 40; y < 135; ++y)
        for (int x = 125; x < 440; ++x)
            if (picture.pixel(x, y) != panel) ++other;
    QCOMPARE(other, 0);
}

void TestVisitRecorder::outlineCutsTheCornerColour()
{
    QImage picture(20, 10, QImage::Format_RGB32);
    // The whole picture is the corner colour before an inner rectangle is painted over it.
    picture.fill(qRgb(255, 0, 255));
    for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 17; ++x)
            picture.setPixel(x, y, qRgb(10, 20, 30));
    // outline keeps only the pixels that differ from the corner colour.
    const QRegion r = TFrmVisit::outline(picture);
    QVERIFY(!r.contains(QPoint(0, 0)));
    QVERIFY(!r.contains(QPoint(2, 5)));
    QVERIFY(r.contains(QPoint(3, 2)));
    QVERIFY(r.contains(QPoint(16, 7)));
    // The painted block runs x 3 to 16 and y 2 to 7, so the region's bounds are 14 by 6 from 3,2.
    QCOMPARE(r.boundingRect(), QRect(3, 2, 14, 6));
}

void TestVisitRecorder::noticeShowsThePassStanding_data()
{
    QTest::addColumn<QString>("passText");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("timeText");
    // An empty pass text means passes are off and no pass line is shown.
    QTest::newRow("passes off") << "" << false << false << "2024-01-07 10:00:00";
    QTest::newRow("visits enough") << "잔여 7회" << false << false << "2024-01-07 10:00:00";
    // warn marks a pass line that is drawn in a colour other than white.
    QTest::newRow("few visits left") << "잔여 2회" << true << false << "2024-01-07 10:00:00";
    // A long pass line must still fit its label in full.
    QTest::newRow("a long line") << "만료 2024-02-29 (53일 남음) · 잔여 14회" << true << false << "2024-01-07 10:00:00";
    // A refused check shows the refusal in the time label and no pass line.
    QTest::newRow("refused") << "" << true << true << "이용권이 2024-01-05에 만료되었습니다.";
}

void TestVisitRecorder::noticeShowsThePassStanding()
{
    QFETCH(QString, passText);
    QFETCH(bool, warn);
    QFETCH(bool, refused);
    QFETCH(QString, timeText);
    FixedClock clock(kNow);
    VisitRecorder::Outcome out;
    out.nameText = "김철수님 입장";
    out.timeText = timeText;
    out.recorded = !refused;
    out.refused = refused;
    out.passText = passText;
    out.passWarn = warn;
    out.passRefused = refused;
    TFrmVisit notice(out, [] { return 60; });
    notice.show();
    auto* time = notice.findChild<QLabel*>("dspTime");
    auto* pass = notice.findChild<QLabel*>("dspPass");
    const QColor white(Qt::white);
    const QColor timeColour = time->palette().color(QPalette::WindowText);
    QCOMPARE(time->text(), timeText);
    // Whatever the text, the time label must be wide enough to show it whole.
    QVERIFY(time->fontMetrics().horizontalAdvance(timeText) <= time->width());
    if (passText.isEmpty()) {
        // Without a pass line the notice is the one it always was: the same three labels, as they were.
        QVERIFY(!pass);
        // With no pass line the notice keeps exactly three labels, and the time is white unless
        // refused.
        QCOMPARE(notice.findChildren<QLabel*>().size(), 3);
        QCOMPARE(timeColour == white, !refused);
        // The unrefused time keeps its 24px size from the style sheet.
        if (!refused) QVERIFY(time->styleSheet().contains("font-size: 24px"));
        return;
    }
    QVERIFY(pass);
    QVERIFY(pass->isVisible());
    QCOMPARE(pass->text(), passText);
    // When a pass line is shown the time stays white, even for a refusal with pass text.
    QCOMPARE(timeColour, white);
    // Only the warning changes the pass line's colour away from white.
    QCOMPARE(pass->palette().color(QPalette::WindowText) != white, warn);
    // Under the moment, inside the panel, readable in full.
    QVERIFY(pass->geometry().top() > time->geometry().bottom());
    // The notice is shaped by its mask, so the pass line must lie wholly inside it to be seen.
    QVERIFY(notice.mask().contains(pass->geometry()));
    QVERIFY(pass->fontMetrics().horizontalAdvance(passText) <= pass->width());
}

void TestVisitRecorder::twoDesksCheckingTogetherAreBothCounted()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Repeated entries are allowed, so only the double-read guard can refuse a card.
    setVisitChk(fx.dm(), true);
    fx.addCustomer("00001", "동시");
    constexpr int perDesk = 40;
    // Two desk processes read the same member's card at once, each card twice as a bouncing
    // reader does: every first read is counted, no second read is.
    std::unique_ptr<QProcess> a(fx.startDesk(DESK_PROCESS_HELPER, 0, perDesk, {"00001"}));
    // Both desks read the same member, with indexes 0 and 1, and run at the same time.
    std::unique_ptr<QProcess> b(fx.startDesk(DESK_PROCESS_HELPER, 1, perDesk, {"00001"}));
    for (QProcess* desk : {a.get(), b.get()}) {
        QVERIFY(desk->waitForFinished(120000));
        QVERIFY2(desk->exitStatus() == QProcess::NormalExit && desk->exitCode() == 0,
                 desk->readAllStandardError().constData());
        const QByteArray said = desk->readAllStandardOutput();
        // Each desk prints recorded for every first read and double for every repeated read, 40 of
        // each.
        QCOMPARE(said.count("recorded 00001"), perDesk);
        QCOMPARE(said.count("double 00001"), perDesk);
    }
    fx.dm().DbGomast.refresh();
    // Incount reaching 2 times 40, that is 80, shows no increment was lost between the two
    // processes.
    QCOMPARE(fx.dm().DbGomast.field("Incount").asInteger(), 2 * perDesk);
    // The visit grid holds one row for each recorded card, 80 in all.
    QCOMPARE(fx.dm().DbVisit.recordCount(), 2 * perDesk);
}

void TestVisitRecorder::twoDesksShareTheLastVisitsOfAPass_data()
{
    // visits is the number of entries each member's pass allows.
    QTest::addColumn<int>("visits"); // each member's visit pass
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<int>("perDesk"); // cards of the first desk; the second reads one fewer
    // Each desk reads the members in turn starting from its own, so with two members every card
    // of one desk meets the other member's card at the other desk, and the next one the same.
    QTest::newRow("three visits, five cards") << 3 << QStringList{"00001"} << 3;
    // 5 and 4 cards make 9 for 2 members of 3 visits each, so 6 are recorded and 3 refused.
    QTest::newRow("two members interleaved") << 3 << QStringList{"00001", "00002"} << 5;
    // 26 and 25 cards make 51 against 30 visits, so 21 are refused.
    QTest::newRow("many cards at once") << 30 << QStringList{"00001"} << 26;
}

void TestVisitRecorder::twoDesksShareTheLastVisitsOfAPass()
{
    QFETCH(int, visits);
    QFETCH(QStringList, members);
    QFETCH(int, perDesk);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    Table& setup = fx.dm().DbSetUp;
    setup.edit();
    setup.field("VisitChk").setAsBoolean(true); // repeated entries allowed: only the pass stops them
    // PassOn and PassRefuse make a used-up pass refuse the card.
    setup.field("PassOn").setAsBoolean(true);
    setup.field("PassRefuse").setAsBoolean(true);
    QVERIFY(setup.post());
    for (const QString& gono : members) {
        fx.addCustomer(gono, "동시" + gono);
        // Each member gets a pass with VisitsLeft equal to Visits, the count these checks use up.
        QVERIFY(fx.dm().database.exec("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                                      "SaleDate) VALUES (:gono, '회수권', '2026-03-01', '', :n, :n, 0, '2026-03-01')",
                                      {{"gono", gono}, {"n", visits}}));
    }
    // Two desk processes, started together once both have their data open; every card is read
    // after the double-scan guard of the one before, so only the pass can refuse it.
    std::unique_ptr<QProcess> a(fx.startDesk(DESK_PROCESS_HELPER, 0, perDesk, members, false, "passes"));
    // The second desk reads one card fewer than the first, so the total is always odd.
    std::unique_ptr<QProcess> b(fx.startDesk(DESK_PROCESS_HELPER, 1, perDesk - 1, members, false, "passes"));
    QByteArray said[2];
    for (int i = 0; i < 2; ++i) {
        QProcess* desk = i == 0 ? a.get() : b.get();
        // Output is gathered until the desk says ready or has ended, waiting up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((said[i] += desk->readAllStandardOutput()).contains("ready") ||
                                     desk->state() == QProcess::NotRunning,
                                 60000);
        // A desk that ended without saying ready fails with its error output.
        QVERIFY2(said[i].contains("ready"), desk->readAllStandardError().constData());
    }
    // Both desks wait for a go line, so their reads start together.
    a->write("go\n");
    b->write("go\n");
    int recorded = 0, refused = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess* desk = i == 0 ? a.get() : b.get();
        QVERIFY(desk->waitForFinished(120000));
        QVERIFY2(desk->exitStatus() == QProcess::NormalExit && desk->exitCode() == 0,
                 desk->readAllStandardError().constData());
        said[i] += desk->readAllStandardOutput();
        // Output is split into lines so that each recorded or refused line counts once.
        for (const QByteArray& line : said[i].split('\n')) {
            if (line.startsWith("recorded ")) ++recorded;
            if (line.startsWith("refused ")) {
                ++refused;
                // "refused " is 8 characters, so searching from index 9 skips the first space and
                // finds the one after the member number; the rest must be the used-up text.
                QCOMPARE(QString::fromUtf8(line.mid(line.indexOf(' ', 9) + 1)), PassRules::usedUpText());
            }
        }
    }
    // First desk perDesk cards and the second one fewer, for example 3 and 2 giving 5.
    const int cards = 2 * perDesk - 1;
    const int admitted = visits * int(members.size());
    // Guards the data: there must be more cards than admissions or nothing would be refused.
    QVERIFY(cards > admitted);
    QCOMPARE(recorded, admitted);
    QCOMPARE(refused, cards - admitted);
    // Each member ends with exactly as many visits as the pass allowed, nothing left on it, and
    // Incount equal to the visits.
    for (const QString& gono : members) {
        QCOMPARE(fx.visitCount(gono), visits);
        QSqlQuery q;
        QVERIFY(fx.dm().database.exec("SELECT VisitsLeft FROM Pass WHERE Gono = :gono", {{"gono", gono}}, nullptr, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(fx.dm().database.exec("SELECT Incount FROM Gomast WHERE Gono = :gono", {{"gono", gono}}, nullptr, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), visits);
    }
}

void TestVisitRecorder::aCheckSurvivesAKill()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "강제종료");
    // The desk records one card and waits; it is killed after saying so.
    std::unique_ptr<QProcess> victim(fx.startDesk(DESK_PROCESS_HELPER, 0, 1, {"00001"}, true));
    QVERIFY(victim->waitForStarted());
    QByteArray said;
    // Waits up to 20 seconds for the repeated read to be reported, or for the desk to stop.
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += victim->readAllStandardOutput()).contains("double 00001") || victim->state() != QProcess::Running,
        20000);
    // A desk that ended early fails, with its exit code and error output in the message.
    QVERIFY2(victim->state() == QProcess::Running,
             qPrintable(QString("desk ended with %1: %2").arg(victim->exitCode()).arg(QString(victim->readAllStandardError()))));
    QVERIFY(said.contains("recorded 00001"));
    // The kill comes while the desk is waiting after its record.
    victim->kill();
    QVERIFY(victim->waitForFinished(5000));

    fx.dm().DbGomast.refresh();
    // Incount 1 and one visit row show the check was stored before the kill.
    QCOMPARE(fx.dm().DbGomast.field("Incount").asInteger(), 1);
    QCOMPARE(fx.dm().DbVisit.recordCount(), 1);
    if (fx.dm().database.isServer()) return; // the file's own check
    QSqlQuery q(fx.dm().database.connection());
    // SQLite's integrity_check returns a single row "ok" when the file is whole.
    QVERIFY(q.exec("PRAGMA main.integrity_check"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
}

QTEST_MAIN(TestVisitRecorder)
#include "TestVisitRecorder.moc"
