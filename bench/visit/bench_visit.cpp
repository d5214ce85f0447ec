// One card check on the bench data folder (100,000 members, 5,000,000 visits), from the carriage
// return to the committed visit row through the check-in desk: cut, lookup, recording, the grid's
// cursor. Measured with the durable commit and without it (the program's own work), resident
// memory over 10,000 checks in a row, and how long a card written to a serial line waits while
// visit notices are up. Last, on a copy of the folder where every member holds 20 passes, the
// card check's own work with passes on against the same check with them off.
#include "AppPaths.h"
#include "BenchData.h"
#include "CardReader.h"
#include "CheckInDesk.h"
#include "DataFolder.h"
#include "Database.h"
#include "DeskPrompts.h"
#include "IniFile.h"
#include "LoginState.h"
#include "PassRules.h"
#include "TDm.h"
#include "TFrmVisit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Nobody needs to be logged in for cards; the desk reads the state for its delete rights only.
const LoginState login;

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Answers nothing and shows nothing: only the desk's own work is timed.
class SilentPrompts : public DeskPrompts
{
public:
    bool ask(const QString&) override { return false; }
    bool askText(const QString&, const QString&, QString*) override { return false; }
    void tell(const QString& error) override { qFatal("%s", qPrintable(error)); }
    void showNotice(const VisitRecorder::Outcome& outcome) override
    {
        if (!outcome.recorded) qFatal("not recorded: %s", qPrintable(outcome.error + outcome.timeText));
    }
    bool editCustomer() override { return false; }
    bool registerCustomer(const QString&, const QString&) override { return false; }
    void bringToFront() override {}
};

std::unique_ptr<TDm> openModule(bool durable)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(DataFolder::path(), &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q(dm->database.connection());
    q.exec(QStringLiteral("UPDATE Setup SET VisitChk = 1, ReadStart = 1, ReadEnd = 6, EventChk = 1"));
    if (!durable) {
        // Every attached table file, not only the two the check writes: a commit touching any of
        // them would otherwise still wait for the disk.
        QStringList schemas;
        q.exec(QStringLiteral("PRAGMA database_list"));
        while (q.next())
            schemas << q.value(1).toString();
        for (const QString& schema : schemas)
            q.exec(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(schema));
    }
    dm->DbGomast.setIndexFieldNames(QStringLiteral("Gono"));
    return dm;
}

void removeBenchVisits(TDm& dm)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    dm.database.exec(QStringLiteral("DELETE FROM InOut WHERE GDate = :d"), {{QStringLiteral("d"), today}});
}

// What the reader delivers: the number and a carriage return, then the event loop's turn.
void cardOnce(CheckInDesk& desk, QRandomGenerator& r)
{
    desk.serialReceived((BenchData::gono(1 + r.bounded(100000)) + QChar(13)).toLatin1());
    QCoreApplication::processEvents();
}

void BM_CardCheck(benchmark::State& state)
{
    const bool durable = state.range(0) != 0;
    auto dm = openModule(durable);
    SilentPrompts prompts;
    CheckInDesk desk(dm.get(), &login, &prompts);
    desk.setDoubleScanSeconds(0); // random members may come twice
    QRandomGenerator r(7);
    for (auto _ : state)
        cardOnce(desk, r);
    removeBenchVisits(*dm);
    state.SetLabel(durable ? "with the durable commit" : "program's own work (commit not synced)");
}
BENCHMARK(BM_CardCheck)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_MemoryOver10000Checks(benchmark::State& state)
{
    auto dm = openModule(false);
    SilentPrompts prompts;
    CheckInDesk desk(dm.get(), &login, &prompts);
    desk.setDoubleScanSeconds(0);
    QRandomGenerator r(11);
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i)
            cardOnce(desk, r); // warm caches first
        const long before = residentKb();
        for (int i = 0; i < 10000; ++i)
            cardOnce(desk, r);
        state.counters["rss_before_kb"] = double(before);
        state.counters["rss_growth_kb"] = double(residentKb() - before);
    }
    removeBenchVisits(*dm);
}
BENCHMARK(BM_MemoryOver10000Checks)->Unit(benchmark::kSecond)->Iterations(1);

// Shows the real notice, modally, as the program does; the notice closes after a second.
class NoticePrompts : public SilentPrompts
{
public:
    int depth = 0;
    int deepest = 0;
    void showNotice(const VisitRecorder::Outcome& outcome) override
    {
        SilentPrompts::showNotice(outcome);
        TFrmVisit notice(outcome, [] { return 1; });
        deepest = std::max(deepest, ++depth);
        notice.exec();
        --depth;
    }
};

// Cards written to a pseudo-terminal every 150 ms, each while the notices of the earlier ones
// are still up: the time from the write to the recorded check. A card kept waiting for a notice
// to close would take a second or more.
void BM_SerialCardWhileANoticeIsUp(benchmark::State& state)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) qFatal("no pseudo-terminal");
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    IniFile(AppPaths::configFile(QStringLiteral("System.ini")))
        .writeString(QStringLiteral("System"), QStringLiteral("SerialCOM1"), QString::fromLocal8Bit(name));
    auto dm = openModule(true);
    QElapsedTimer clock;
    clock.start();
    constexpr int cards = 20;
    QList<qint64> written;
    QList<double> waits;
    NoticePrompts prompts;
    CheckInDesk desk(dm.get(), &login, &prompts);
    desk.setDoubleScanSeconds(0);
    CardReader reader;
    QString error;
    if (!reader.open(QStringLiteral("WMR-100"), QStringLiteral("COM1"), &error)) qFatal("%s", qPrintable(error));
    QObject::connect(&reader, &CardReader::received, &desk, &CheckInDesk::serialReceived);
    // The check is committed when the desk reports it; cards are handled in the order written.
    QObject::connect(&desk, &CheckInDesk::checked,
                     [&] { waits << (clock.nsecsElapsed() - written.value(waits.size())) / 1e6; });
    QRandomGenerator r(13);
    for (auto _ : state) {
        written.clear();
        waits.clear();
        prompts.deepest = 0;
        // Written from a timer, which keeps ticking inside the notices' own event loops.
        QTimer feeder;
        feeder.setInterval(150);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            if (written.size() == cards) {
                feeder.stop();
                return;
            }
            const QByteArray card = (BenchData::gono(1 + r.bounded(100000)) + QChar(13)).toLatin1();
            written << clock.nsecsElapsed();
            if (::write(master, card.constData(), card.size()) != card.size()) qFatal("write failed");
        });
        QEventLoop done;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (waits.size() == cards && prompts.depth == 0) done.quit();
        });
        feeder.start();
        poll.start();
        done.exec();
    }
    std::sort(waits.begin(), waits.end());
    state.counters["cards"] = waits.size();
    state.counters["nested_notices"] = prompts.deepest;
    state.counters["median_wait_ms"] = waits.isEmpty() ? -1 : waits[waits.size() / 2];
    state.counters["max_wait_ms"] = waits.isEmpty() ? -1 : waits.last();
    removeBenchVisits(*dm);
    ::close(master);
    ::close(slave);
}
BENCHMARK(BM_SerialCardWhileANoticeIsUp)->Unit(benchmark::kSecond)->Iterations(1);

// The bench folder's copy with passes: ENTRYLOGIX_BENCH_PASS_DATA, else beside the bench folder.
// The bench folder itself is left as it is.
QString passFolder()
{
    const QString env = qEnvironmentVariable("ENTRYLOGIX_BENCH_PASS_DATA");
    return env.isEmpty() ? BenchData::defaultFolder() + QStringLiteral("-passes") : env;
}

constexpr int kPassesEach = 20;

// Odd members hold a pass of both kinds (a year with 9,999 visits), which every entry takes a
// visit from; even members a monthly pass, which is only read.
bool holdsVisitPass(int member)
{
    return member % 2 == 1;
}

// Copies the bench folder's program and data files, then gives every member a history of passes:
// 19 that ended (monthly, every other one with 10 visits, all used) and one in force. One
// transaction, one prepared insert.
void ensurePassFolder(const QString& base, const QString& target)
{
    const QString marker =
        QStringLiteral("100000 customers, 5000000 visits, %1 passes each, every other on visits").arg(kPassesEach);
    IniFile info(target + QStringLiteral("/bench.ini"));
    QString error;
    if (info.readString(QStringLiteral("Bench"), QStringLiteral("Passes")) == marker) {
        if (!BenchData::useProgramFolder(target, &error)) qFatal("%s", qPrintable(error));
        return;
    }
    std::fprintf(stderr, "copying the bench folder to %s and adding the passes\n", qPrintable(target));
    QDir(target).removeRecursively();
    QDir().mkpath(target + QStringLiteral("/Data"));
    for (const QString& f : {QStringLiteral("Entrylogix.ini"), QStringLiteral("bench.ini")})
        QFile::copy(base + QLatin1Char('/') + f, target + QLatin1Char('/') + f);
    QDir data(base + QStringLiteral("/Data"));
    for (const QString& f : data.entryList(QDir::Files)) {
        if (f.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive)) continue;
        if (!QFile::copy(data.filePath(f), target + QStringLiteral("/Data/") + f))
            qFatal("cannot copy %s", qPrintable(f));
    }
    if (!BenchData::useProgramFolder(target, &error)) qFatal("%s", qPrintable(error));
    Database db;
    if (!db.open(DataFolder::path(), &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("PRAGMA Pass.synchronous=OFF"));
    q.exec(QStringLiteral("DELETE FROM Pass"));
    if (!db.begin(&error)) qFatal("%s", qPrintable(error));
    QSqlQuery ins(db.connection());
    db.prepare(ins, QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                                   "SaleDate, Staff, Memo) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    const QDate today = QDate::currentDate();
    const auto text = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    for (int i = 1; i <= 100000; ++i) {
        const QString gono = BenchData::gono(i);
        for (int k = 0; k < kPassesEach; ++k) {
            const bool current = k == kPassesEach - 1;
            const bool visitPass = current ? holdsVisitPass(i) : k % 2 == 1;
            const QDate start = current ? today.addDays(-10) : today.addDays(-30 * (kPassesEach - k) - 11);
            const QDate end = current ? start.addDays(holdsVisitPass(i) ? 3650 : 29) : start.addDays(29);
            const int visits = !visitPass ? 0 : current ? PassRules::MaxVisits : 10;
            ins.addBindValue(gono);
            ins.addBindValue(!visitPass ? QStringLiteral("1개월")
                             : current  ? QStringLiteral("10년 회수권")
                                        : QStringLiteral("1개월 10회"));
            ins.addBindValue(text(start));
            ins.addBindValue(text(end));
            ins.addBindValue(visits);
            ins.addBindValue(current ? visits : 0);
            ins.addBindValue(100000);
            ins.addBindValue(text(start));
            ins.addBindValue(QStringLiteral("관리자"));
            ins.addBindValue(QString());
            if (!ins.exec()) qFatal("%s", qPrintable(ins.lastError().text()));
        }
    }
    if (!db.commit(&error)) qFatal("%s", qPrintable(error));
    db.close();
    info.writeString(QStringLiteral("Bench"), QStringLiteral("Passes"), marker);
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

// The card check's own work (commit not synced) with passes off and on, card by card in turn so
// that both meet the same caches and machine load; each card timed on its own, apart for members
// whose pass loses a visit and members whose pass is only read.
void BM_CardCheckWithPasses(benchmark::State& state)
{
    ensurePassFolder(BenchData::defaultFolder(), passFolder());
    // The pass file read through once, as the other files are by the desk's day of work: the
    // check's own work, not the disk's, is what is compared.
    QFile passes(DataFolder::path() + QStringLiteral("/Pass.DB"));
    if (passes.open(QIODevice::ReadOnly))
        while (!passes.read(1 << 20).isEmpty()) {
        }
    passes.close();
    auto dm = openModule(false);
    SilentPrompts prompts;
    CheckInDesk desk(dm.get(), &login, &prompts);
    desk.setDoubleScanSeconds(0);
    QRandomGenerator r(17);
    QList<double> off, on, onVisit, onPeriod;
    const auto setPasses = [&](bool enabled) {
        if (!dm->database.exec(QStringLiteral("UPDATE Setup SET PassOn = :on, PassRefuse = 0"),
                               {{QStringLiteral("on"), enabled}}))
            qFatal("cannot switch passes");
    };
    int withLine = 0;
    QObject::connect(&desk, &CheckInDesk::checked, [&](const VisitRecorder::Outcome& out) {
        if (!out.passText.isEmpty()) ++withLine;
    });
    for (auto _ : state) {
        for (int warm = 0; warm < 200; ++warm)
            cardOnce(desk, r);
        withLine = 0;
        QElapsedTimer t;
        // Switched before every card, untimed: the machine's load, which changes from moment to
        // moment on a shared computer, meets both alike.
        for (int i = 0; i < 4000; ++i) {
            const bool passes = i % 2 == 1;
            setPasses(passes);
            const int member = 1 + r.bounded(100000);
            t.start();
            desk.serialReceived((BenchData::gono(member) + QChar(13)).toLatin1());
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            (passes ? on : off) << ms;
            if (passes) (holdsVisitPass(member) ? onVisit : onPeriod) << ms;
        }
    }
    setPasses(false);
    if (withLine != on.size())
        qFatal("%d of %lld checks with passes on showed no pass", int(on.size()) - withLine,
               static_cast<long long>(on.size()));
    const double medianOff = medianOf(off), medianOn = medianOf(on);
    state.counters["median_passes_off_ms"] = medianOff;
    state.counters["median_passes_on_ms"] = medianOn;
    state.counters["difference_ms"] = medianOn - medianOff;
    state.counters["median_visit_pass_ms"] = medianOf(onVisit);
    state.counters["median_period_pass_ms"] = medianOf(onPeriod);
    std::printf("card check, own work, medians of %lld checks each way: passes off %.3f ms, passes on %.3f ms, "
                "difference %.3f ms (a visit taken %.3f ms, a period pass read %.3f ms)\n",
                static_cast<long long>(off.size()), medianOff, medianOn, medianOn - medianOff, medianOf(onVisit),
                medianOf(onPeriod));
    std::fflush(stdout);
    removeBenchVisits(*dm);
    dm.reset();
    QString error;
    BenchData::useProgramFolder(BenchData::defaultFolder(), &error);
}
BENCHMARK(BM_CardCheckWithPasses)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (BenchData::ensureOrSay(BenchData::defaultFolder(), 100000, 5000000).isEmpty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
