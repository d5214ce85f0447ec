// One card check on the bench data folder (100,000 members, 5,000,000 visits), from the carriage
// return to the committed visit row through the check-in desk: cut, lookup, recording, the grid's
// cursor. Measured with the durable commit and without it (the program's own work), resident
// memory over 10,000 checks in a row, and how long a card written to a serial line waits while
// visit notices are up.
#include "AppPaths.h"
#include "BenchData.h"
#include "CardReader.h"
#include "CheckInDesk.h"
#include "DataFolder.h"
#include "DeskPrompts.h"
#include "IniFile.h"
#include "LoginState.h"
#include "TDm.h"
#include "TFrmVisit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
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
