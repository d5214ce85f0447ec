// Data store figures on the large bench folder (100,000 members, 5,000,000 visits by default):
// keyed lookup with the visit detail, opening the member grid, and a durable visit append.
#include "BenchData.h"
#include "DataFolder.h"
#include "DataSetModel.h"
#include "TDm.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

int g_customers = 100000;
qint64 g_visits = 5000000;

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

std::unique_ptr<TDm> openModule()
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(DataFolder::path(), &error))
        qFatal("%s", qPrintable(error));
    return dm;
}

void BM_LookupWithNewestVisit(benchmark::State& state)
{
    auto dm = openModule();
    dm->DbGomast.setIndexName(QStringLiteral("IGono"));
    QRandomGenerator r(1);
    for (auto _ : state) {
        const QString gono = BenchData::gono(1 + r.bounded(g_customers));
        if (!dm->DbGomast.findKey({gono}))
            state.SkipWithError("customer not found");
        // The detail follows the master and stands on the newest visit.
        benchmark::DoNotOptimize(dm->DbVisit.field(QStringLiteral("GDate")).asString());
    }
}
BENCHMARK(BM_LookupWithNewestVisit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenCustomerGridFirstScreen(benchmark::State& state)
{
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
        if (growth < 0)
            growth = residentKb() - before;
    }
    state.counters["rss_growth_kb"] = double(growth);
}
BENCHMARK(BM_OpenCustomerGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AppendVisitDurable(benchmark::State& state)
{
    auto dm = openModule();
    dm->DbGomast.setIndexName(QStringLiteral("IGono"));
    dm->DbGomast.findKey({BenchData::gono(g_customers / 2)});
    QList<int> added;
    for (auto _ : state) {
        dm->DbVisit.append();
        dm->DbVisit.field(QStringLiteral("GDate")).setAsString(QStringLiteral("2026-12-15"));
        dm->DbVisit.field(QStringLiteral("GWeek")).setAsString(QStringLiteral("화"));
        dm->DbVisit.field(QStringLiteral("INTime")).setAsString(QStringLiteral("09:00:00"));
        if (!dm->DbVisit.post())
            state.SkipWithError(qPrintable(dm->DbVisit.lastError()));
        added << dm->DbVisit.field(QStringLiteral("Num")).asInteger();
    }
    // The loop is over: cleaning up is not timed.
    for (int num : added)
        dm->database.exec(QStringLiteral("DELETE FROM InOut WHERE Num = :n"), {{QStringLiteral("n"), num}});
}
BENCHMARK(BM_AppendVisitDurable)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QByteArray c = qgetenv("ENTRYLOGIX_BENCH_CUSTOMERS"); !c.isEmpty())
        g_customers = c.toInt();
    if (const QByteArray v = qgetenv("ENTRYLOGIX_BENCH_VISITS"); !v.isEmpty())
        g_visits = v.toLongLong();
    if (BenchData::ensureOrSay(BenchData::defaultFolder(), g_customers, g_visits).isEmpty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
