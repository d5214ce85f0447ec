// Data store figures on the large bench folder (100,000 members, 5,000,000 visits by default):
// keyed lookup with the visit detail, opening the member grid, and a durable visit append; then the
// desk's look-up of a card beside its floor (SQLite's own interface, statements prepared once).
#include "BenchData.h"
#include "DataFolder.h"
#include "DataSetModel.h"
#include "TDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// Defaults, replaced from the environment in main before the data is ensured; every benchmark
// draws members 1 to g_customers.
int g_customers = 100000;
qint64 g_visits = 5000000;

// The second field of /proc/self/statm is resident pages, times 4 for 4 KiB pages; an unreadable
// or short file gives 0.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Opening failure ends the process through qFatal, so callers always receive an open module.
std::unique_ptr<TDm> openModule()
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(DataFolder::path(), &error)) qFatal("%s", qPrintable(error));
    return dm;
}

void BM_LookupWithNewestVisit(benchmark::State& state)
{
    auto dm = openModule();
    // Lookups go through the IGono index so findKey searches by member number; seed 1 repeats the
    // same member sequence each repetition.
    dm->DbGomast.setIndexName(QStringLiteral("IGono"));
    QRandomGenerator r(1);
    for (auto _ : state) {
        const QString gono = BenchData::gono(1 + r.bounded(g_customers));
        if (!dm->DbGomast.findKey({gono})) state.SkipWithError("customer not found");
        // The detail follows the master and stands on the newest visit.
        benchmark::DoNotOptimize(dm->DbVisit.field(QStringLiteral("GDate")).asString());
    }
}
BENCHMARK(BM_LookupWithNewestVisit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenCustomerGridFirstScreen(benchmark::State& state)
{
    // -1 marks growth as not yet measured, so only the first iteration's memory growth is kept.
    long growth = -1;
    for (auto _ : state) {
        const long before = residentKb();
        auto dm = openModule();
        dm->DbGomast.setIndexName(QStringLiteral("IGono"));
        DataSetModel model(&dm->DbGomast);
        // One screen of a maximized grid.
        for (int row = 0; row < 40; ++row)
            for (int col = 0; col < model.columnCount(); ++col)
                benchmark::DoNotOptimize(model.data(model.index(row, col)));
        // The first opening is the one that could load the table.
        if (growth < 0) growth = residentKb() - before;
    }
    // Reports the first opening's growth, or -1 if the loop never ran.
    state.counters["rss_growth_kb"] = double(growth);
}
BENCHMARK(BM_OpenCustomerGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AppendVisitDurable(benchmark::State& state)
{
    auto dm = openModule();
    dm->DbGomast.setIndexName(QStringLiteral("IGono"));
    // The master is placed on the middle member before appending, so the appended visits go to
    // that member.
    dm->DbGomast.findKey({BenchData::gono(g_customers / 2)});
    QList<int> added;
    for (auto _ : state) {
        dm->DbVisit.append();
        dm->DbVisit.field(QStringLiteral("GDate")).setAsString(QStringLiteral("2026-12-15"));
        dm->DbVisit.field(QStringLiteral("GWeek")).setAsString(QStringLiteral("화"));
        dm->DbVisit.field(QStringLiteral("INTime")).setAsString(QStringLiteral("09:00:00"));
        if (!dm->DbVisit.post()) state.SkipWithError(qPrintable(dm->DbVisit.lastError()));
        // The row key read after post is kept so the rows can be deleted once timing ends.
        added << dm->DbVisit.field(QStringLiteral("Num")).asInteger();
    }
    // The loop is over: cleaning up is not timed.
    for (int num : added)
        dm->database.exec(QStringLiteral("DELETE FROM InOut WHERE Num = :n"), {{QStringLiteral("n"), num}});
}
BENCHMARK(BM_AppendVisitDurable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The desk's look-up of a card: the member by number, then its newest visit, as the check-in desk
// and the visit recorder spell them.
const char* const kMember =
    "SELECT Num, Gono FROM Gomast WHERE Gono COLLATE NOCASE = :gono ORDER BY Gono COLLATE NOCASE, "
    "Num LIMIT 1";
// Descending GDate then Num, with LIMIT 1, returns the member's newest visit.
const char* const kNewestVisit = "SELECT Num, GDate, OUTTime FROM InOut WHERE Gono COLLATE NOCASE = :gono "
                                 "ORDER BY Gono COLLATE NOCASE, GDate COLLATE NOCASE DESC, Num DESC LIMIT 1";

// Times each lookup on its own in microseconds; a missing member aborts, while a member with no
// visit is accepted and only yields an empty row.
QList<double> deskLookups(Database& db, int count, quint32 seed)
{
    QRandomGenerator r(seed);
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        const QString gono = BenchData::gono(1 + int(r.bounded(g_customers)));
        QElapsedTimer t;
        t.start();
        QVariantList member, newest;
        if (!db.readRow(QLatin1String(kMember), {{QStringLiteral("gono"), gono}}, &member) || member.isEmpty())
            qFatal("member %s missing", qPrintable(gono));
        db.readRow(QLatin1String(kNewestVisit), {{QStringLiteral("gono"), gono}}, &newest);
        // Nanoseconds divided by 1,000 give microseconds, the unit the report prints.
        times << t.nsecsElapsed() / 1000.0;
    }
    return times;
}

// The floor: SQLite's own interface on the same two files, each statement prepared once.
struct FloorLookup
{
    // Raw SQLite handles owned by this object and released in the destructor.
    sqlite3* db = nullptr;
    sqlite3_stmt* member = nullptr;
    sqlite3_stmt* newest = nullptr;
    explicit FloorLookup(const QString& folder)
    {
        const auto file = [&](const char* name) { return (folder + QLatin1Char('/') + QLatin1String(name)).toUtf8(); };
        // Opens Gomast.DB and attaches InOut.DB as schema InOut, so both statements run on one
        // connection; any failing step aborts with SQLite's message.
        if (sqlite3_open_v2(file("Gomast.DB").constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, ("ATTACH DATABASE '" + file("InOut.DB") + "' AS InOut").constData(), nullptr, nullptr,
                         nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kMember, -1, &member, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kNewestVisit, -1, &newest, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db));
    }
    ~FloorLookup()
    {
        sqlite3_finalize(member);
        sqlite3_finalize(newest);
        sqlite3_close(db);
    }
    QList<double> run(int count, quint32 seed)
    {
        QRandomGenerator r(seed);
        QList<double> times;
        for (int i = 0; i < count; ++i) {
            const QByteArray gono = BenchData::gono(1 + int(r.bounded(g_customers))).toUtf8();
            QElapsedTimer t;
            t.start();
            // SQLITE_STATIC is used because gono outlives the step and reset; the statements'
            // single named parameter is index 1.
            sqlite3_bind_text(member, 1, gono.constData(), int(gono.size()), SQLITE_STATIC);
            if (sqlite3_step(member) != SQLITE_ROW) qFatal("floor: member %s missing", gono.constData());
            benchmark::DoNotOptimize(sqlite3_column_int64(member, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(member, 1));
            // Reset lets the statement run again for the next member.
            sqlite3_reset(member);
            sqlite3_bind_text(newest, 1, gono.constData(), int(gono.size()), SQLITE_STATIC);
            // A member without visits gives no row, which is not treated as an error.
            if (sqlite3_step(newest) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(newest, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(newest, 1));
                benchmark::DoNotOptimize(sqlite3_column_text(newest, 2));
            }
            sqlite3_reset(newest);
            times << t.nsecsElapsed() / 1000.0;
        }
        return times;
    }
};

// Takes a copy so the caller's list stays unsorted; even sizes give the upper middle value and an
// empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The desk's look-up and its floor, taking turns in one run.
void lookupBesideFloor()
{
    auto dm = openModule();
    FloorLookup floor(DataFolder::path());
    QList<double> desk, plain;
    // Seven rounds of 2,000 take turns, and both sides use the same seed per round, 10 to 16, so
    // they look up the same members.
    for (int round = 0; round < 7; ++round) {
        desk << deskLookups(dm->database, 2000, 10 + round);
        plain << floor.run(2000, 10 + round);
    }
    printf("\nlook-up with newest visit (the desk's statements), median of 7 rounds taking turns:\n"
           "  program %.1f us   floor (SQLite, prepared once) %.1f us   ratio %.2f\n",
           median(desk), median(plain), median(desk) / median(plain));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QByteArray c = qgetenv("ENTRYLOGIX_BENCH_CUSTOMERS"); !c.isEmpty()) g_customers = c.toInt();
    if (const QByteArray v = qgetenv("ENTRYLOGIX_BENCH_VISITS"); !v.isEmpty()) g_visits = v.toLongLong();
    // The data is ensured before Google Benchmark starts; failure exits with 1.
    if (BenchData::ensureOrSay(BenchData::defaultFolder(), g_customers, g_visits).isEmpty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the registered benchmarks and prints outside their report.
    lookupBesideFloor();
    return 0;
}
