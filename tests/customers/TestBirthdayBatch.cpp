/*
 * Tests BirthdayBatch, which fills each Gomast row's YbirthDay, YMarryDay and Nai for the current
 * year, with TSolarLunar converting lunar dates. It also tests BirthdayJob, which runs the batch
 * as a job, and the TFrmBirthDayCalcu window, which starts such a run from a button. Each test
 * fixes the clock with FixedClock, builds a store with StoreFixture, inserts members with
 * insertMember, runs the batch and reads rows back with storedOf. Failures are forced with
 * refuseUpdates on the row whose Gono is "FAIL". The tests then check that earlier rows are
 * written and later ones untouched, that no transaction is left open and that the table's controls
 * are enabled again. Dialogs are captured by ScriptedDialogs.
 */
#include "BirthdayBatch.h"
#include "DataFolder.h"
#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "SolarLunar.h"
#include "StoreFixture.h"
#include "TFrmBirthDayCalcu.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {
// The only message the window may show after a successful run, checked for an empty table too.
const QString kDone = QStringLiteral("완료 되었습니다.");
// Text the failure tests expect inside the error reported for the refused row.
const QString kLockMessage = QStringLiteral("customer row is locked");

// One member as stored before the run, and what the run must leave. An invalid QVariant is an empty (NULL) value.
struct Member
{
    QString gono;
    QString birthDay;
    QString birthKind;
    QString marryDay;
    QString marryKind;
    QVariant yBirthDay;
    QVariant yMarryDay;
    QVariant age;
    QVariant expectedYBirthDay;
    QVariant expectedYMarryDay;
    QVariant expectedAge;
};

// Binds every Member field to its own column under a fixed name; returns false and fills error
// when the insert fails.
bool insertMember(TDm& dm, const Member& m, QString* error)
{
    return dm.database.exec(QStringLiteral("INSERT INTO Gomast (Gono, gName, BirthDay, BEm, MarryDay, MEm, YbirthDay, "
                                           "YMarryDay, Nai) VALUES (:gono, :name, :birth, :bem, :marry, :mem, "
                                           ":ybirth, :ymarry, :nai)"),
                            {{"gono", m.gono},
                             {"name", QStringLiteral("회원")},
                             {"birth", m.birthDay},
                             {"bem", m.birthKind},
                             {"marry", m.marryDay},
                             {"mem", m.marryKind},
                             {"ybirth", m.yBirthDay},
                             {"ymarry", m.yMarryDay},
                             {"nai", m.age}},
                            error);
}

struct Stored
{
    QVariant yBirthDay;
    QVariant yMarryDay;
    QVariant age;
};

// Reads the three computed columns with plain SQL by Gono rather than through the Table's cursor,
// so checks see what the database holds. A missing Gono gives a Stored whose values are all
// invalid.
Stored storedOf(TDm& dm, const QString& gono)
{
    QSqlQuery q;
    dm.database.exec(QStringLiteral("SELECT YbirthDay, YMarryDay, Nai FROM Gomast WHERE Gono = :gono"),
                     {{"gono", gono}}, nullptr, &q);
    if (!q.next()) return {};
    return {q.value(0), q.value(1), q.value(2)};
}

// Ten members whose run in 2024 changes every one of them; "FAIL" takes the place of one in the failure tests.
QList<Member> plainMembers(const QString& failingGono, int failingIndex)
{
    QList<Member> members;
    for (int i = 0; i < 10; ++i) {
        // Gono is i + 1 padded to six digits, e.g. "000001" for i 0; a failingIndex of -1 matches
        // no i, so no row is replaced.
        const QString gono = i == failingIndex ? failingGono : QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        // Birth date 1980-03-(i+1), solar, with no marriage date: the run must set YbirthDay to
        // 2024-03-(i+1) and Nai to 2024 - 1980 + 1 = 45, and leave YMarryDay at 2020-01-01.
        members.append({gono, QStringLiteral("1980-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("양"),
                        QString(), QString(), QStringLiteral("2020-01-01"), QStringLiteral("2020-01-01"), 1,
                        QStringLiteral("2024-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("2020-01-01"),
                        45});
    }
    return members;
}

// Empty values only match empty values; the engine's kind of an empty value does not matter.
bool sameValue(const QVariant& stored, const QVariant& expected)
{
    // A NULL equals only a NULL; otherwise values compare as text, so a stored integer 40 matches
    // an expected 40 whatever type the engine returns.
    if (stored.isNull() || expected.isNull()) return stored.isNull() == expected.isNull();
    return stored.toString() == expected.toString();
}

QDateTime inYear2024()
{
    return QDateTime(QDate(2024, 3, 15), QTime(10, 0));
}
} // namespace

class TestBirthdayBatch : public QObject
{
    Q_OBJECT
private slots:
    void everyMemberGetsThisYearsDatesAndAge();
    void lunarDatesInMonthsThatMoved();
    void progressRunsFromZeroToTheEnd_data();
    void progressRunsFromZeroToTheEnd();
    void failingRowEndsTheRunAndKeepsEveryEarlierRow_data();
    void failingRowEndsTheRunAndKeepsEveryEarlierRow();
    void windowRunsAndSaysItIsDone_data();
    void windowRunsAndSaysItIsDone();
    void windowShowsTheEngineError();
    void jobEndsDoneCancelledOrFailed_data();
    void jobEndsDoneCancelledOrFailed();
};

void TestBirthdayBatch::everyMemberGetsThisYearsDatesAndAge()
{
    FixedClock clock(inYear2024());
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));

    // In the list below, Nai is the year minus the birth year plus one, e.g. 2024 - 1985 + 1 = 40.
    // A row without a usable birth kind keeps its old YbirthDay but still gets its age, as "no
    // kind" and "other kind" show. A lunar 02-30, a partial date or a blank box leaves every value
    // as it was. NULL columns stay NULL when there is nothing to compute, and are filled when
    // there is.
    const QString solar = QStringLiteral("양");
    const QString lunar = QStringLiteral("음");
    const QString before = QStringLiteral("2019-09-09");
    // Lunar members sit between the others, so a value left over from one row would show on the next.
    const QList<Member> members = {
        {"solar", "1985-07-10", solar, "", "", before, before, 7, "2024-07-10", before, 40},
        {"lunar late", "1990-12-20", lunar, "", "", before, before, 7, "2024-01-30", before, 35},
        {"solar 02-29", "2000-02-29", solar, "", "", before, before, 7, "2024-02-29", before, 25},
        {"lunar anniv", "", solar, "2010-05-05", lunar, before, before, 7, before, "2024-06-10", 7},
        {"both", "1970-01-05", solar, "1995-10-03", solar, before, before, 7, "2024-01-05", "2024-10-03", 55},
        {"no kind", "1985-07-10", "", "1995-10-03", "", before, before, 7, before, before, 40},
        {"other kind", "1985-07-10", "X", "1995-10-03", "Y", before, before, 7, before, before, 40},
        {"lunar 02-30", "1980-02-30", lunar, "1980-02-30", lunar, before, before, 7, before, before, 7},
        {"partial", "1980-05", solar, "2010-1", solar, before, before, 7, before, before, 7},
        {"blank box", "    -  -  ", solar, "    -  -  ", lunar, before, before, 7, before, before, 7},
        {"nulls kept", "", "", "", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"null filled", "1985-07-10", solar, "2010-05-05", lunar, QVariant(), QVariant(), QVariant(), "2024-07-10",
         "2024-06-10", 40},
    };
    QString error;
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    // The cursor stands on the first row before the run; the spy counts dataModified so the test
    // can see that the table was told to refetch.
    Table& customers = fx.dm().DbGomast;
    QVERIFY(customers.first());
    QSignalSpy refetch(&customers, &DataSet::dataModified);

    TSolarLunar converter;
    BirthdayBatch batch(customers, converter);
    // Five rows a chunk over twelve members gives chunks of 5, 5 and 2, so the rows run across
    // chunk borders.
    batch.setChunkSize(5);
    QVERIFY2(batch.run(&error), qPrintable(error));

    for (const Member& m : members) {
        const Stored s = storedOf(fx.dm(), m.gono);
        QVERIFY2(sameValue(s.yBirthDay, m.expectedYBirthDay),
                 qPrintable(m.gono + ": YbirthDay " + s.yBirthDay.toString() + ", expected " +
                            m.expectedYBirthDay.toString()));
        QVERIFY2(sameValue(s.yMarryDay, m.expectedYMarryDay),
                 qPrintable(m.gono + ": YMarryDay " + s.yMarryDay.toString() + ", expected " +
                            m.expectedYMarryDay.toString()));
        QVERIFY2(sameValue(s.age, m.expectedAge),
                 qPrintable(m.gono + ": Nai " + s.age.toString() + ", expected " + m.expectedAge.toString()));
    }
    // Grids on the customer table read the new values; the cursor stands past the last row.
    QVERIFY(refetch.count() > 0);
    QVERIFY(customers.eof());
    QVERIFY(!customers.controlsDisabled());
}

void TestBirthdayBatch::lunarDatesInMonthsThatMoved()
{
    // In 2033 the leap month follows the eleventh month; a calendar with a leap seventh month puts the eighth to the
    // twelfth month a month late, and the eleventh month's days past the end of the year.
    FixedClock clock(QDateTime(QDate(2033, 3, 1), QTime(9, 0)));
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    const QString lunar = QStringLiteral("음");
    const QString before = QStringLiteral("2019-09-09");
    const QList<Member> members = {
        {"harvest", "1990-08-15", lunar, "2000-09-10", lunar, before, before, 7, "2033-09-08", "2033-10-02", 44},
        {"eleventh", "1961-11-15", lunar, "1985-10-30", lunar, before, before, 7, "2033-12-06", "2033-11-21", 73},
    };
    QString error;
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    QVERIFY(fx.dm().DbGomast.first());

    TSolarLunar converter;
    BirthdayBatch batch(fx.dm().DbGomast, converter);
    QVERIFY2(batch.run(&error), qPrintable(error));

    for (const Member& m : members) {
        const Stored s = storedOf(fx.dm(), m.gono);
        // These rows compare exact stored values; the age is compared as an integer, e.g. 2033 -
        // 1990 + 1 = 44.
        QCOMPARE(s.yBirthDay, m.expectedYBirthDay);
        QCOMPARE(s.yMarryDay, m.expectedYMarryDay);
        QCOMPARE(s.age.toInt(), m.expectedAge.toInt());
    }
}

void TestBirthdayBatch::progressRunsFromZeroToTheEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chunk");
    QTest::newRow("empty table") << 0 << 4;
    QTest::newRow("last chunk short") << 10 << 4;
    QTest::newRow("chunks fill the table") << 8 << 4;
    QTest::newRow("one chunk") << 10 << 500;
}

void TestBirthdayBatch::progressRunsFromZeroToTheEnd()
{
    QFETCH(int, rows);
    QFETCH(int, chunk);
    FixedClock clock(inYear2024());
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    const QList<Member> members = plainMembers(QString(), -1).mid(0, rows);
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    // Refresh so the table sees the rows inserted by SQL before the batch walks it.
    QVERIFY(fx.dm().DbGomast.refresh());

    TSolarLunar converter;
    BirthdayBatch batch(fx.dm().DbGomast, converter);
    batch.setChunkSize(chunk);
    QSignalSpy progress(&batch, &BirthdayBatch::progress);
    QVERIFY2(batch.run(&error), qPrintable(error));

    QCOMPARE(batch.rowsDone(), rows);
    if (rows == 0) {
        QCOMPARE(progress.count(), 0);
        return;
    }
    // The first report is 0 before any row is written; every later report must be larger, always
    // carry the row count as total, and the last must equal it. With 10 rows in chunks of 4, that
    // ends at 10 after a short last chunk.
    QCOMPARE(progress.first().at(0).toInt(), 0);
    int last = -1;
    for (const QList<QVariant>& step : progress) {
        QVERIFY(step.at(0).toInt() > last);
        QCOMPARE(step.at(1).toInt(), rows);
        last = step.at(0).toInt();
    }
    QCOMPARE(last, rows);
    for (const Member& m : members)
        QCOMPARE(storedOf(fx.dm(), m.gono).yBirthDay, m.expectedYBirthDay);
}

void TestBirthdayBatch::failingRowEndsTheRunAndKeepsEveryEarlierRow_data()
{
    QTest::addColumn<QString>("raise");
    QTest::addColumn<int>("failingIndex");
    QTest::addColumn<int>("chunk");
    // ABORT undoes the statement, FAIL stops it, ROLLBACK takes the whole open transaction with it.
    QTest::newRow("abort inside the second chunk") << "ABORT" << 5 << 4;
    QTest::newRow("rollback inside the second chunk") << "ROLLBACK" << 6 << 4;
    QTest::newRow("fail inside the second chunk") << "FAIL" << 6 << 4;
    // Index 4 with chunks of 4 is the first row of the second chunk, and index 7 is its last, so a
    // failure exactly on a chunk border is covered.
    QTest::newRow("rollback on the first row of a chunk") << "ROLLBACK" << 4 << 4;
    QTest::newRow("rollback on the last row of a chunk") << "ROLLBACK" << 7 << 4;
    QTest::newRow("abort on the very first row") << "ABORT" << 0 << 4;
    QTest::newRow("rollback on the very last row") << "ROLLBACK" << 9 << 4;
    // With one row a chunk, every row is a chunk of its own.
    QTest::newRow("rollback with one row a chunk") << "ROLLBACK" << 3 << 1;
}

void TestBirthdayBatch::failingRowEndsTheRunAndKeepsEveryEarlierRow()
{
    QFETCH(QString, raise);
    QFETCH(int, failingIndex);
    QFETCH(int, chunk);
    FixedClock clock(inYear2024());
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    const QList<Member> members = plainMembers(QStringLiteral("FAIL"), failingIndex);
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    // Stands for a row the engine refuses to write, like one another desk holds locked.
    QVERIFY2(refuseUpdates(fx.dm().database, "Gomast", "OLD.Gono = 'FAIL'", raise, &error), qPrintable(error));
    QVERIFY(fx.dm().DbGomast.refresh());

    TSolarLunar converter;
    BirthdayBatch batch(fx.dm().DbGomast, converter);
    batch.setChunkSize(chunk);
    QSignalSpy progress(&batch, &BirthdayBatch::progress);
    error.clear();
    // A run that hits the refused row returns false. Exactly the rows before it count as done,
    // even those in the same chunk. With index 6 and chunks of 4, rows 4 and 5 of the second chunk
    // must stay saved even under ROLLBACK.
    QVERIFY(!batch.run(&error));
    QVERIFY2(error.contains(kLockMessage), qPrintable(error));
    QCOMPARE(batch.rowsDone(), failingIndex);
    QCOMPARE(progress.last().at(0).toInt(), failingIndex);
    QVERIFY(!fx.dm().database.inTransaction());
    QVERIFY(!fx.dm().DbGomast.controlsDisabled());

    // What is saved is on disk: a second connection sees it.
    fx.dm().closeAll();
    fx.dm().closeDatabase();
    QVERIFY2(fx.dm().open(DataFolder::path(), &error), qPrintable(error));
    for (int i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const Stored s = storedOf(fx.dm(), m.gono);
        // Rows before the failing one carry the new values; the failing row and all later ones
        // keep what was inserted.
        if (i < failingIndex) {
            QCOMPARE(s.yBirthDay, m.expectedYBirthDay);
            QCOMPARE(s.age.toInt(), m.expectedAge.toInt());
        } else {
            QCOMPARE(s.yBirthDay, m.yBirthDay);
            QCOMPARE(s.age.toInt(), m.age.toInt());
        }
    }
}

void TestBirthdayBatch::windowRunsAndSaysItIsDone_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("members") << 10;
    QTest::newRow("empty table") << 0;
}

void TestBirthdayBatch::windowRunsAndSaysItIsDone()
{
    QFETCH(int, rows);
    FixedClock clock(inYear2024());
    ScriptedDialogs dialogs;
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    const QList<Member> members = plainMembers(QString(), -1).mid(0, rows);
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    QVERIFY(fx.dm().DbGomast.refresh());

    TFrmBirthDayCalcu window(fx.dm().DbGomast);
    window.show();
    auto* run = window.findChild<QPushButton*>(QStringLiteral("btnRun"));
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(run && bar);
    // The click must return with the run still going and the button disabled; QTRY_VERIFY then
    // spins the event loop until the job ends.
    QTest::mouseClick(run, Qt::LeftButton);
    // The run is a job: the click only starts it.
    QVERIFY(window.isRunning());
    QVERIFY(!run->isEnabled());
    QTRY_VERIFY(!window.isRunning());

    QCOMPARE(dialogs.messages(), QStringList{kDone});
    QCOMPARE(dialogs.shown().first().kind, QStringLiteral("information"));
    if (rows > 0) {
        // The bar's range and final value both equal the row count; for an empty table they are
        // not checked.
        QCOMPARE(bar->maximum(), rows);
        QCOMPARE(bar->value(), rows);
    }
    for (const Member& m : members)
        QCOMPARE(storedOf(fx.dm(), m.gono).yBirthDay, m.expectedYBirthDay);
    QVERIFY(run->isEnabled());
}

void TestBirthdayBatch::windowShowsTheEngineError()
{
    FixedClock clock(inYear2024());
    ScriptedDialogs dialogs;
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    for (const Member& m : plainMembers(QStringLiteral("FAIL"), 3))
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    QVERIFY2(refuseUpdates(fx.dm().database, "Gomast", "OLD.Gono = 'FAIL'", "ABORT", &error), qPrintable(error));
    QVERIFY(fx.dm().DbGomast.refresh());

    TFrmBirthDayCalcu window(fx.dm().DbGomast);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnRun")), Qt::LeftButton);
    QTRY_VERIFY(!window.isRunning());

    // Exactly one dialog, of the error kind, carrying the engine's message; the bar stops at 3,
    // the rows written before the refused row at index 3.
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().first().kind, QStringLiteral("error"));
    QVERIFY2(dialogs.shown().first().text.contains(kLockMessage), qPrintable(dialogs.shown().first().text));
    QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 3);
}

void TestBirthdayBatch::jobEndsDoneCancelledOrFailed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("saved");
    // Chunks of 3 over 10 members; the cancel comes with the report of the first chunk.
    QTest::newRow("to the end") << "" << int(Job::Outcome::Succeeded) << 10;
    QTest::newRow("cancelled after the first chunk") << "cancel" << int(Job::Outcome::Cancelled) << 3;
    QTest::newRow("a row the engine refuses") << "fail" << int(Job::Outcome::Failed) << 4;
}

void TestBirthdayBatch::jobEndsDoneCancelledOrFailed()
{
    QFETCH(QString, how);
    QFETCH(int, outcome);
    QFETCH(int, saved);
    FixedClock clock(inYear2024());
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    QString error;
    const QList<Member> members = plainMembers(QStringLiteral("FAIL"), how == QLatin1String("fail") ? 4 : -1);
    for (const Member& m : members)
        QVERIFY2(insertMember(fx.dm(), m, &error), qPrintable(error));
    if (how == QLatin1String("fail"))
        QVERIFY2(refuseUpdates(fx.dm().database, "Gomast", "OLD.Gono = 'FAIL'", "ABORT", &error), qPrintable(error));
    QVERIFY(fx.dm().DbGomast.refresh());

    TSolarLunar converter;
    BirthdayJob job(fx.dm().DbGomast, converter);
    job.batch().setChunkSize(3);
    QList<qint64> done;
    connect(&job, &Job::progress, this, [&](qint64 d, qint64 total) {
        QCOMPARE(total, 10);
        done << d;
        // Cancelling from inside the first chunk's report must keep exactly those 3 rows and write
        // nothing more.
        if (how == QLatin1String("cancel") && d == 3) job.cancel();
    });
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    // A job in steps: nothing is written inside start().
    QVERIFY(done.isEmpty());
    QVERIFY(finished.wait(10000));

    QCOMPARE(int(job.outcome()), outcome);
    QCOMPARE(job.batch().rowsDone(), saved);
    // However the job ends, the reports start at 0 and the last one equals the number of rows
    // saved.
    QCOMPARE(done.first(), 0);
    QCOMPARE(done.last(), qint64(saved));
    if (how == QLatin1String("fail"))
        QVERIFY2(job.failure().contains(kLockMessage), qPrintable(job.failure()));
    else
        QVERIFY(job.failure().isEmpty());
    // However it ended, the table's grids follow it again and no transaction is left open.
    QVERIFY(!fx.dm().DbGomast.controlsDisabled());
    QVERIFY(!fx.dm().database.inTransaction());
    // Rows below the saved count hold this year's birthday, and the rest keep the inserted value.
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(storedOf(fx.dm(), members[i].gono).yBirthDay,
                 i < saved ? members[i].expectedYBirthDay : members[i].yBirthDay);
}

QTEST_MAIN(TestBirthdayBatch)
#include "TestBirthdayBatch.moc"
